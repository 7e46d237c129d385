/*
 * Holds at most one developed plot mark in a process-wide slot. MarkDevelopDef builds the mark's
 * frame with Mark_MakeFrame and resets the step. MarkDevelopNext walks the mark's stroke codes by
 * step until code 0. MarkDevelopPrim turns a code into a primitive from the frame. MarkDevelopAll
 * runs the whole sequence and releases the mark.
 */
#include "exprn/manual/mark_shape.h"

#include <cstring>
#include <memory>

#include "drawlib/symbols.h"
#include "toolframe/msg_box.h"

namespace {

std::unique_ptr<MarkShape>& MarkSlot() {
  static std::unique_ptr<MarkShape> held;
  return held;
}

MarkFrame MarkFrameOf(const MarkShape& m) {
  MarkFrame f{};
  f.x = m.x;
  f.y = m.y;
  f.r = m.r;
  f.r2 = m.r2;
  f.left = m.left;
  f.right = m.right;
  f.top = m.top;
  f.bottom = m.bottom;
  return f;
}

}  // namespace

void MarkDevelopDef(int kind, double size, double x, double y) {
  auto& slot = MarkSlot();
  // A mark still held is reported, then overwritten in place.
  if (slot) {
    Msg_PrintError(0, "メモリを解放しとらん!(MarkDevelopDef)");
  } else {
    slot.reset(new (std::nothrow) MarkShape{});
    if (!slot) {
      // On allocation failure nothing is developed, and later calls find an empty slot.
      Msg_PrintError(0, "メモリが確保できません。終了します。");
      return;
    }
  }
  MarkFrame f;
  Mark_MakeFrame(kind, size, x, y, &f);
  MarkShape& m = *slot;
  // Resetting the step makes MarkDevelopNext start again from the first stroke.
  m.step = 0;
  m.kind = static_cast<int16_t>(kind);
  m.r = f.r;
  m.r2 = f.r2;
  m.x = f.x;
  m.left = f.left;
  m.right = f.right;
  m.y = f.y;
  m.top = f.top;
  m.bottom = f.bottom;
}

void MarkDevelopPrim(int code, MarkPrimitive* out) {
  // The output is cleared first, so the type stays 0 when no mark is held.
  std::memset(out, 0, sizeof *out);
  const MarkShape* m = MarkSlot().get();
  if (!m) return;
  MarkStroke s = Mark_StrokeOf(MarkFrameOf(*m), code);
  out->type = s.kind;
  out->v[0] = s.x1;
  out->v[1] = s.y1;
  out->v[2] = s.x2;
  // Only lines use a fourth value; points and circles keep v[3] at 0.
  out->v[3] = s.kind == 2 ? s.y2 : 0;
}

int MarkDevelopNext(MarkPrimitive* out) {
  std::memset(out, 0, sizeof *out);
  MarkShape* m = MarkSlot().get();
  if (!m) return 0;
  int code = Mark_StrokeCode(m->kind, m->step);
  // The step stops at UINT16_MAX, so it never wraps back to the first stroke.
  if (m->step < UINT16_MAX) ++m->step;
  if (code == 0) return 0;
  MarkDevelopPrim(code, out);
  return 1;
}

void MarkDevelopRelease() { MarkSlot().reset(); }

const MarkShape* MarkDevelop_Held() { return MarkSlot().get(); }

std::vector<MarkPrimitive> MarkDevelopAll(int kind, double size, double x, double y) {
  MarkDevelopDef(kind, size, x, y);
  std::vector<MarkPrimitive> out;
  MarkPrimitive p;
  while (MarkDevelopNext(&p)) out.push_back(p);
  // Releasing the mark lets the next MarkDevelopDef start without the still-held report.
  MarkDevelopRelease();
  return out;
}
