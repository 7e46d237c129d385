/*
 * Builds and frees the panel's LongJoinParam block, solves the joining placement, and writes a
 * confirmed result back into the sheet record. LongJoin_MakeParam copies the current print
 * condition into a new block. LongJoin_Solve works only on its input struct and touches no window.
 * LongJoin_Confirm copies a solved result into the block and into the record's current and
 * committed placement fields alike.
 */
#include "exprn/join/long_join_param.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "toolframe/geometry/angles.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

// An empty list counts as finite; a single NaN or infinity fails the whole list.
bool Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

// The block points at the record rather than copying it, so the record must outlive the dialog.
LPARAM LongJoin_MakeParam(VekSheetRecord* current) {
  if (!current) return 0;
  auto* p = new (std::nothrow) LongJoinParam{};
  if (!p) return 0;
  const VekPrintCondition& print = current->print;
  p->sheet = current;
  p->origin_x = print.x_offset;
  p->origin_y = print.y_offset;
  p->scale_x = print.x_scale;
  p->scale_y = print.y_scale;
  p->rotation = print.angle;
  Mtx matrix;
  VekPrn_GetTransform(&print, matrix.m);
  p->matrix = matrix;
  p->confirmed = 0;
  return reinterpret_cast<LPARAM>(p);
}

void LongJoin_FreeParam(LPARAM param) { delete reinterpret_cast<LongJoinParam*>(param); }

int LongJoin_Solve(const LongJoinInput& in, LongJoinResult* out) {
  // All four bits of 0xf must be set: a mask of 0x7 fails.
  if ((in.mask & kLongJoinAllPoints) != kLongJoinAllPoints) return kLongJoinNotComputed;
  if (!Finite({in.distance, in.px, in.py, in.qx, in.qy, in.scale_x, in.scale_y})) return kLongJoinNotComputed;
  // Marks nearly equal in both coordinates give no direction.
  if (Math_NearlyEqual(in.px, in.qx) && Math_NearlyEqual(in.py, in.qy)) return kLongJoinSamePoint;
  double theta = Math_SegmentAngle(in.px, in.py, in.qx, in.qy);
  LongJoinResult r{};
  r.origin_x = in.px + in.distance * std::cos(theta);
  r.origin_y = in.py + in.distance * std::sin(theta);
  // Vertical joining takes off a quarter turn: a theta of one quarter turn gives a rotation of 0.
  if (in.along_vertical) theta -= kQuarterTurn;
  r.rotation = theta;
  // A nonzero return from Mtx_Compose computes nothing, and out is left untouched.
  if (Mtx_Compose(&r.matrix, r.origin_x, r.origin_y, theta, in.scale_x, in.scale_y) != 0)
    return kLongJoinNotComputed;
  *out = r;
  return kLongJoinComputed;
}

void LongJoin_MissingText(unsigned mask, char* out, size_t size) {
  std::snprintf(out, size, "未入力項目があります [%#x]", mask);
}

void LongJoin_Confirm(LongJoinParam* param, const LongJoinResult& r) {
  param->origin_x = r.origin_x;
  param->origin_y = r.origin_y;
  param->rotation = r.rotation;
  param->matrix = r.matrix;
  param->confirmed = 1;
  VekPrintCondition& print = param->sheet->print;
  // Each chained assignment gives the current field and its committed field the same value.
  print.x_offset = print.committed_x_offset = r.origin_x;
  print.y_offset = print.committed_y_offset = r.origin_y;
  print.angle = print.committed_angle = r.rotation;
  // The scales come from the block as it was built, not from the result; solving never changes
  // them.
  print.x_scale = print.committed_x_scale = param->scale_x;
  print.y_scale = print.committed_y_scale = param->scale_y;
  VekPrn_SetTransform(&print, r.matrix.m);
  VekPrn_SetCommittedTransform(&print, r.matrix.m);
  print.placement_kind = 5;
}
