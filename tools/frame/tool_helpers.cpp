/*
 * Turns doubles into rounded values, powers of ten, radians and point-to-line distances, moves
 * whole numbers in and out of dialog fields as decimal text, and measures streams, rebuilds paths
 * and deletes files. Each helper is independent: failures come back as 0 rather than as errors.
 */
#include "tools/frame/tool_helpers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/files.h"
#include "platform/user/dialog.h"
#include "toolframe/geometry/plane.h"
#include "platform/kernel/path_split.h"

// Scales by 10^n, rounds the magnitude with floor(x + 0.5) and puts the sign back: 1.125 at n 2
// gives 112.5, then 113, then 1.13. A null value does nothing.
void Math_RoundDecimals(double* value, int n) {
  if (!value) return;
  const double scale = static_cast<double>(Math_Pow10(n));
  const double scaled = *value * scale;
  *value = (scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5)) / scale;
}

// Adding 0.5 before floor puts a pow result that is slightly off, such as 999999.9999, onto the
// whole number.
int64_t Math_Pow10(int n) { return static_cast<int64_t>(std::floor(std::pow(10.0, n) + 0.5)); }

double Math_DegToRad(double degrees) { return degrees * M_PI / 180.0; }

// The vector from the first point to P is rotated by the direction angle of the line from
// Math_DirAngle, and the size of its y part is returned as the distance.
double Math_PointLineDistance(double x1, double y1, double x2, double y2, double px, double py) {
  const double angle = Math_DirAngle(x1, y1, x2, y2);
  double vx = px - x1, vy = py - y1;
  Math_RotateVector(&vx, &vy, angle, 2);
  return std::fabs(vy);
}

// The buffer starts empty, so a failed read parses as no number. Only the leading digits count:
// "12ab" reads as 12.
long DlgEdit_ReadLong(HWND dialog, int id) {
  char text[80] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  char* end = nullptr;
  // When strtol consumes nothing, end stays at text, and the function returns 0.
  const long value = std::strtol(text, &end, 10);
  return end == text ? 0 : value;
}

// 16 bytes hold any int as "%d", at most 11 characters plus the terminator.
void DlgEdit_WriteInt(HWND dialog, int id, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetDlgItemTextA(dialog, id, text);
}

// A null stream gives -1 here, so it returns 0 without seeking. Otherwise the position is saved,
// the end is measured, and the saved position is restored.
long VekDos_OpenFileSize(FILE* stream) {
  const long at = stream ? std::ftell(stream) : -1;
  if (at < 0 || std::fseek(stream, 0, SEEK_END) != 0) {
    DbgPrt_Printf("VekDos_OpenFileSize Error\n");
    return 0;
  }
  const long size = std::ftell(stream);
  std::fseek(stream, at, SEEK_SET);
  if (size < 0) {
    DbgPrt_Printf("VekDos_OpenFileSize Error\n");
    return 0;
  }
  return size;
}

int Path_ReplaceName(const char* full_path, const char* new_name, char* out, size_t size) {
  if (!full_path || !new_name || !out || size == 0) return 0;
  const PathParts parts = Path_Split(full_path);
  const std::string text = parts.drive + parts.dir + new_name;
  // The size must leave one byte for the terminator, so a text of exactly size characters is
  // refused. The memcpy below copies that terminator too.
  if (text.size() >= size) return 0;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return 1;
}

// A null path returns 0 without calling DeleteFile.
int VekDos_DeleteFile(const char* path) { return path && DeleteFile(path) ? 1 : 0; }
