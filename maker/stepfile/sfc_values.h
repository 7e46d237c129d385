// Checked values of feature parameters: every number is finite and within
// the range its field allows, every list as long as its count says.
#pragma once

#include <string>
#include <vector>

#include "maker/stepfile/sfc_syntax.h"

// Coordinates beyond a kilometre from the paper's corner are no drawing's.
inline constexpr double kSfcMaxCoordinate = 1.0e6;
// Points of one polyline.
inline constexpr int kSfcMaxPoints = 1000000;

// A number within [lo, hi].
bool Sfc_Number(const SfcParam& param, double lo, double hi, double* out);
// A whole number within [lo, hi] ("3" and "3.0" alike).
bool Sfc_Integer(const SfcParam& param, int lo, int hi, int* out);
// A list "(v1,v2,...)" of exactly `count` numbers within [lo, hi].
bool Sfc_NumberList(const SfcParam& param, int count, double lo, double hi, std::vector<double>* out);
