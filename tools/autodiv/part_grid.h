// The grid of equal parts that the automatic division lays over a placed
// drawing: how many columns and rows a part size gives, where part i lies,
// and the names of its files. The division tool and the division library
// count alike through these, so the monitor's grid is the grid divided.
#pragma once

#include <cstdint>
#include <string>

// Parts per direction and in all.
constexpr int kADivMaxPerDirection = 10;
constexpr int kADivMaxParts = 25;
// A part size not above this is no size.
constexpr double kADivMinSize = 0.00001;
// What a count that is no number reads as: above every limit.
constexpr int64_t kADivCountOver = INT64_MAX;

// nx = the whole part of width / X, plus 1 when width - nx X exceeds
// 0.00001; ny likewise. Counted in 64 bits; a quotient that is no finite
// number, or too large for 64 bits, counts as kADivCountOver.
void VekADiv_CountParts(double width, double height, double x, double y, int64_t* nx, int64_t* ny);
// nx x ny without overflow: kADivCountOver when either factor is.
int64_t VekADiv_TotalParts(int64_t nx, int64_t ny);

// A part's rectangle on the placed drawing (mm).
struct ADivRect {
  double x0, y0, x1, y1;
};
// Part i (row by row from the bottom left: row i / nx, column i mod nx).
// On the back face (face 2) columns run from the right edge, as the device
// mirrors the sheet.
ADivRect VekADiv_PartRect(int i, int nx, double width, double height, double x, double y, int face);

// "<folder>\<base>.<letter>nn" for part i (nn = i + 1, two digits).
std::string VekADiv_PartPath(const std::string& folder, const std::string& base, char letter, int i);
// The drawing's file name without its extension (the last "." after the
// last separator; a trail byte 0x5C of a double-byte character is no
// separator).
std::string VekADiv_BaseName(const char* drawing_path);
