// The placement of the next part of a long sheet, computed from the two
// joining marks of the previous part: the block the panel builds for the
// joining dialog, the computation and the write into the sheet record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/user/user_types.h"
#include "toolframe/geometry/mtx.h"

struct VekSheetRecord;

#pragma pack(push, 1)
struct LongJoinParam {
  VekSheetRecord* sheet;  // 0
  double origin_x;        // 8    record 1720
  double origin_y;        // 16   record 1728
  double scale_x;         // 24   record 1744
  double scale_y;         // 32   record 1752
  double rotation;        // 40   record 1736, radians
  Mtx matrix;             // 48   record 1763
  int32_t confirmed;      // 176  0 when built, 1 after 設定
};
#pragma pack(pop)
static_assert(offsetof(LongJoinParam, origin_x) == 8);
static_assert(offsetof(LongJoinParam, scale_x) == 24);
static_assert(offsetof(LongJoinParam, rotation) == 40);
static_assert(offsetof(LongJoinParam, matrix) == 48);
static_assert(offsetof(LongJoinParam, confirmed) == 176);
static_assert(sizeof(LongJoinParam) == 180);

// The panel's maker and freer: the block of the current sheet (0 without
// one: no joining without a sheet), freed by the freer (0 is fine).
LPARAM LongJoin_MakeParam(VekSheetRecord* current);
void LongJoin_FreeParam(LPARAM param);

// The point fields that hold a number: bit 0 origin X, 1 origin Y, 2
// direction X, 3 direction Y.
constexpr unsigned kLongJoinAllPoints = 0xf;

struct LongJoinInput {
  unsigned mask;
  double distance;         // the marks' distance from the frame
  double px, py;           // the origin mark
  double qx, qy;           // the direction mark
  bool along_vertical;     // 図郭縦軸: the marks run along the frame's y axis
  double scale_x, scale_y;
};
struct LongJoinResult {
  double origin_x, origin_y;
  double rotation;  // as computed: below 0 for a direction under 90 degrees
  Mtx matrix;
};
enum LongJoinOutcome : int {
  kLongJoinNotComputed = 0,  // a point field is empty, or a value is not finite
  kLongJoinComputed = 1,
  kLongJoinSamePoint = 2,    // the two marks coincide: no direction
};

// The new origin lies the distance from the origin mark towards the
// direction mark; the rotation is that direction, less 90 degrees when the
// marks run along the frame's vertical axis; the matrix is
// Scale(scales) x Rotate(rotation) x Translate(origin). out is written only
// for kLongJoinComputed. A value that is not finite (or a result that is
// not) computes nothing: it would reach the frame file and the spooler.
int LongJoin_Solve(const LongJoinInput& in, LongJoinResult* out);

// "未入力項目があります [%#x]" for the mask: 0 gives "[0]", 3 "[0x3]".
void LongJoin_MissingText(unsigned mask, char* out, size_t size);

// 設定: the result into the block (confirmed 1) and into the sheet record:
// origin, rotation, scales and matrix at 1720..1752 and 1763, the same in
// the print sheet's joining fields 1185..1217 and 1227, and 5 at 1355. No
// other byte of the record changes.
void LongJoin_Confirm(LongJoinParam* param, const LongJoinResult& result);
