/*
 * Builds the joining marks as device elements and either sends them to the device or writes them
 * into the monitor drawing. Both paths share PinMark_DeviceElements, which builds each mark in the
 * scaled sheet frame and then moves every element through the device matrix. Execute and Preview
 * both reject a size that is too small before anything is built.
 */
#include "exprn/join/pin_mark_draw.h"

#include <cstring>

#include "drawlib/prog_dlg.h"
#include "tools/controls/dlg_helpers.h"
#include "exprn/manual/manual_session.h"
#include "exprn/manual_orders.h"
#include "tools/devlink/devlink.h"
#include "tools/monitor/wnd_mon.h"
#include "toolframe/dbcal.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/sheet_record.h"

namespace {

constexpr double kSmallestSize = 0.1;

// NaN compares false both ways: only a size of at least 0.1 draws.
bool LargeEnough(double size) { return size >= kSmallestSize; }

ManualElement Element(int16_t kind, int16_t attribute, double a, double b, double c, double d) {
  ManualElement e{};
  e.kind = kind;
  e.layer = kManualDrawnLayer;
  e.word = 0;
  e.attribute = attribute;
  e.v[0] = a;
  e.v[1] = b;
  e.v[2] = c;
  e.v[3] = d;
  return e;
}

// Keeps the progress box open for exactly its scope and closes it on every return after it, the
// offline one included.
struct Progress {
  explicit Progress(HWND dialog) { ProgDlg_Open(dialog, 2, "描画中"); }
  ~Progress() { ProgDlg_Close(); }
};

// Switch 1, element, execute, switch 0; false when the device refused the
// element or its execution.
bool SendOne(HWND dialog, const ManualElement& e, const ManualAttrBlock& block) {
  static const char kText[kManualTextBufferSize] = " ";
  DevOrder_ManualSwitch(dialog, 1);
  bool ok = DevOrder_SendManualDraw(dialog, &e, &block, kText) == 0;
  ok = ok && DevOrder_SendManualExec(dialog, 1) == 0;
  DevOrder_ManualSwitch(dialog, 0);
  return ok;
}

}  // namespace

PinMarkAttributes PinMark_RegisterAttributes(DBCB* monitor) {
  PinMarkAttributes a;
  if (!monitor) return a;
  const int32_t zero[6] = {};
  a.line = DB_PUT_ATT_LINE(monitor, 1, 0, zero);
  a.point = DB_PUT_ATT_POINT(monitor, 1);
  return a;
}

bool PinMark_DeviceElements(const VekSheetRecord* record, const PinMarkSettings& s, const PinMarkFrame& frame,
                            const PinMarkAttributes& attributes, PinMarkElements* out) {
  Mtx device;
  // A placement the matrix cannot take, or a side outside 1..4, fails before out is cleared.
  if (PinMark_DeviceMatrix(record, &device) != 0) return false;
  PinMarkPoint p[2];
  if (!PinMark_Points(PinMark_ScaleFrame(frame, record), s.side, s.distance, p)) return false;
  *out = {};
  // Type 1 thus yields 8 strokes, 2 circles and 2 dots, and type 2 yields 4 strokes. Transforming
  // only after everything is collected keeps the shapes in sheet units while they are built.
  PinMarkShape shapes[2] = {PinMark_Shape(s.type, s.size, p[0]), PinMark_Shape(s.type, s.size, p[1])};
  for (const PinMarkShape& shape : shapes)
    for (int i = 0; i < shape.stroke_count; ++i) {
      const PinMarkStroke& k = shape.strokes[i];
      out->strokes[out->stroke_count++] = Element(kManualLine, attributes.line, k.x1, k.y1, k.x2, k.y2);
    }
  if (s.type != kPinMarkPlus) {
    for (const PinMarkShape& shape : shapes) {
      out->circles[out->circle_count++] = Element(kManualCircle, attributes.line, shape.cx, shape.cy, shape.r, 0);
      out->points[out->point_count++] = Element(kManualPoint, attributes.point, shape.cx, shape.cy, 0, 0);
    }
  }
  for (int i = 0; i < out->circle_count; ++i) Manual_TransformElement(&device, &out->circles[i]);
  for (int i = 0; i < out->stroke_count; ++i) Manual_TransformElement(&device, &out->strokes[i]);
  for (int i = 0; i < out->point_count; ++i) Manual_TransformElement(&device, &out->points[i]);
  return true;
}

int PinMark_Execute(HWND dialog, const VekSheetRecord* record, const PinMarkSettings& s, const PinMarkFrame& frame,
                    DBCB* monitor) {
  // A NaN or tiny size returns here, before any box or session opens.
  if (!LargeEnough(s.size)) return kPinMarkTooSmall;
  PinMarkElements marks;
  if (!PinMark_DeviceElements(record, s, frame, PinMark_RegisterAttributes(monitor), &marks)) return kPinMarkTooSmall;
  ManualAttrBlock block{};
  block.kind = 2;
  // One attribute block serves every element. It takes the first stroke's line attribute, or 0
  // when there are no strokes.
  block.attribute = marks.stroke_count ? marks.strokes[0].attribute : 0;
  block.one = 1;
  block.type = 0;

  Progress progress(dialog);
  if (DevOrder_ManualOpen(dialog, &record->print) != 0) {
    Msg_PrintError(dialog, "ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､実行できません");
    return kPinMarkOffline;
  }
  // SendOne runs before refused is read, so every element is still sent after one was refused.
  bool refused = false;
  if (DevOrder_SendManualPen(dialog, static_cast<uint16_t>(s.mark_stocker)) == 0) {
    for (int i = 0; i < marks.circle_count; ++i) refused = !SendOne(dialog, marks.circles[i], block) || refused;
    for (int i = 0; i < marks.stroke_count; ++i) refused = !SendOne(dialog, marks.strokes[i], block) || refused;
  } else {
    refused = true;
  }
  if (marks.point_count && s.dot_stocker != 0) {
    if (DevOrder_SendManualPen(dialog, static_cast<uint16_t>(s.dot_stocker)) == 0) {
      for (int i = 0; i < marks.point_count; ++i) refused = !SendOne(dialog, marks.points[i], block) || refused;
    } else {
      refused = true;
    }
  }
  // Reached whenever the session opened. The result is kPinMarkDrawn even after a refusal, which
  // only the box reports.
  Manual_CloseSession(dialog);
  if (refused) Msg_PrintInfo(dialog, "装置が描画指令を受け付けませんでした");
  return kPinMarkDrawn;
}

int PinMark_Preview(DBCB* monitor, const VekSheetRecord* record, const PinMarkSettings& s, const PinMarkFrame& frame,
                    int32_t slots[kPinMarkSlots]) {
  if (!LargeEnough(s.size) || !monitor) return kPinMarkTooSmall;
  const PinMarkAttributes attributes = PinMark_RegisterAttributes(monitor);
  PinMarkElements marks;
  if (!PinMark_DeviceElements(record, s, frame, attributes, &marks)) return kPinMarkTooSmall;
  if (s.type == kPinMarkPlus) {
    // The circles and dots a type 1 left in the slots go far out of view.
    Mtx device;
    PinMark_DeviceMatrix(record, &device);
    // The parked circles rewrite slots 0-1 and the doubled strokes fill all eight stroke slots
    // 2-9, so no element of a type 1 preview keeps its place.
    const PinMarkPoint park = PinMark_ParkPoint(frame);
    for (int i = 0; i < 2; ++i) {
      marks.circles[i] = Element(kManualCircle, attributes.line, park.x, park.y, s.size / 8, 0);
      marks.points[i] = Element(kManualPoint, attributes.point, park.x, park.y, 0, 0);
      Manual_TransformElement(&device, &marks.circles[i]);
      Manual_TransformElement(&device, &marks.points[i]);
    }
    marks.circle_count = marks.point_count = 2;
    // Runs downward so no stroke is overwritten before it is copied: i = 3 fills 6 and 7 from
    // stroke 3, i = 2 fills 4 and 5 from stroke 2, i = 1 fills 2 and 3 from stroke 1, and i = 0
    // leaves 0 and 1 as stroke 0.
    for (int i = 3; i >= 0; --i) marks.strokes[2 * i] = marks.strokes[2 * i + 1] = marks.strokes[i];
    marks.stroke_count = 8;
  }
  // Dots have no drawing form: their commit writes nothing and their slots
  // stay -1.
  bool failed = false;
  // Each commit is tried even after an earlier one failed. The slot goes by address so that its
  // element number can be updated.
  for (int i = 0; i < marks.circle_count; ++i)
    failed = Manual_CommitElement(monitor, &slots[i], &marks.circles[i], nullptr, record) < 0 || failed;
  for (int i = 0; i < marks.stroke_count; ++i)
    failed = Manual_CommitElement(monitor, &slots[2 + i], &marks.strokes[i], nullptr, record) < 0 || failed;
  for (int i = 0; i < marks.point_count; ++i)
    failed = Manual_CommitElement(monitor, &slots[10 + i], &marks.points[i], nullptr, record) < 0 || failed;
  WndMon_Redraw();
  return failed ? kPinMarkNotWritten : kPinMarkDrawn;
}
