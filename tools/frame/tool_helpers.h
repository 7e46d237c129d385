// Small helpers of the division and placement tools: numbers (rounding,
// powers of ten, angles, the distance of a point from a line), whole
// numbers in dialog fields, and paths and files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/user/user_types.h"

// Rounds *value to n decimals in place, halves away from zero (1.125 ->
// 1.13, -1.125 -> -1.13).
void Math_RoundDecimals(double* value, int n);
// 10 to the power n as a whole number: floor(10^n + 0.5).
int64_t Math_Pow10(int n);
double Math_DegToRad(double degrees);
// The distance of P from the line through the two points; |py - y1| when
// they coincide.
double Math_PointLineDistance(double x1, double y1, double x2, double y2, double px, double py);

// The field's whole number ("%ld" of at most its first 79 characters); 0 for
// an empty field or one that holds no number.
long DlgEdit_ReadLong(HWND dialog, int id);
void DlgEdit_WriteInt(HWND dialog, int id, int value);

// The size of an open stream in bytes (its position kept); 0 with a trace
// line when it cannot be measured.
long VekDos_OpenFileSize(FILE* stream);
// The drive and folder of the full path followed by the new name, into out
// (size bytes, the caller's buffer last). 1, or 0 when it does not fit.
int Path_ReplaceName(const char* full_path, const char* new_name, char* out, size_t size);
// Deletes the file: 1 when deleted, else 0.
int VekDos_DeleteFile(const char* path);
