/*
 * ManualPlot_Draw opens a manual session and turns the mark's primitives and the text into device
 * elements through the print transform. It checks all of them against the device's drawable area
 * before anything is sent. It then sends each one with its pen, wrapped in switch 1 and switch 0,
 * and commits to the monitor drawing the lines, circles and text the device accepted. Points use
 * the dot stocker; lines, circles and the text use the mark stocker. After a successful open,
 * every return path closes the session.
 */
#include "exprn/manual/manual_plot_draw.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "drawlib/pen_attr.h"
#include "tools/controls/dlg_helpers.h"
#include "exprn/manual/manual_checks.h"
#include "exprn/manual/manual_core.h"
#include "exprn/manual/manual_draw.h"
#include "exprn/manual/manual_session.h"
#include "exprn/manual/mark_shape.h"
#include "exprn/manual_orders.h"
#include "tools/devlink/devlink.h"
#include "tools/monitor/wnd_mon.h"
#include "toolframe/dbcal.h"

namespace {

// A primitive as an element in device coordinates.
ManualElement PrimitiveElement(const MarkPrimitive& p, const Mtx& m, int16_t attribute) {
  ManualElement e{};
  // Type 1 becomes a point and 2 a line; any other type becomes a circle, whose v holds centre and
  // radius.
  e.kind = p.type == 1 ? kManualPoint : p.type == 2 ? kManualLine : kManualCircle;
  e.layer = kManualDrawnLayer;
  e.attribute = attribute;
  std::memcpy(e.v, p.v, sizeof p.v);
  Manual_TransformElement(&m, &e);
  return e;
}

// Every point the element reaches on the device: a circle's centre moved
// by its radius along both axes.
int CheckElement(HWND dialog, const VekDeviceDef* def, const ManualElement& e) {
  switch (e.kind) {
    case kManualPoint: return Manual_CheckPoint(dialog, def, e.v[0], e.v[1]);
    case kManualLine: return Manual_CheckLine(dialog, def, e.v[0], e.v[1], e.v[2], e.v[3]);
    default: {
      const double x = e.v[0], y = e.v[1], r = e.v[2];
      // The four checks stop at the first failure. For a centre of (100, 50) with radius 5, the
      // points tried are (105,50), (100,55), (95,50) and (100,45).
      return Manual_CheckPoint(dialog, def, x + r, y) && Manual_CheckPoint(dialog, def, x, y + r) &&
             Manual_CheckPoint(dialog, def, x - r, y) && Manual_CheckPoint(dialog, def, x, y - r);
    }
  }
}

// Draw and execute of a selected pen inside switch 1 and switch 0; true
// when both were answered 0.
bool DrawSwitched(HWND dialog, const ManualElement& e, const ManualAttrBlock& block, const char* text) {
  // Switch 0 is sent even when the draw fails. The execute is skipped when the draw is not
  // answered 0.
  DevOrder_ManualSwitch(dialog, 1);
  const bool drawn = DevOrder_SendManualDraw(dialog, &e, &block, text) == 0 && DevOrder_SendManualExec(dialog, 1) == 0;
  DevOrder_ManualSwitch(dialog, 0);
  return drawn;
}

}  // namespace

int ManualPlot_Draw(HWND dialog, ManualCore* c, const ManualPlotSettings& s) {
  const VekSheetRecord* record = &c->record;
  // If the session fails to open, the function returns kManualNoSession without closing anything.
  if (DevOrder_ManualOpen(dialog, &record->print) != 0) {
    Msg_PrintInfo(dialog, "ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､実行できません");
    return kManualNoSession;
  }
  const Mtx m = Manual_PrintTransform(record);
  const VekDeviceDef* def = &record->device;
  // The text pitch is the sheet text size scaled by the transform's mean scale.
  const double pitch = Mtx_MeanScale(&m, s.text_size);
  const bool back = record->print.mirror == 2;
  const double sx = c->points[0].sheet_x, sy = c->points[0].sheet_y;
  ManualPlotBaseline base = ManualPlot_PlaceText(sx, sy, s.text_size, s.mark_size, s.position, s.text, back);
  // On a back side the ends are swapped, so the baseline runs from the second computed end to the
  // first.
  if (back) {
    std::swap(base.x1, base.x2);
    std::swap(base.y1, base.y2);
  }
  // A stocker outside the device's pen range silently drops its part. Without the dot pen, no dots
  // are drawn. Without the mark pen, no lines, circles or text are drawn. The text also needs a
  // non-empty string.
  const bool dot_fits = VekDev_PenNoInRange(def, s.dot_stocker);
  const bool mark_fits = VekDev_PenNoInRange(def, s.mark_stocker);
  const bool with_text = mark_fits && s.text[0];

  int16_t line_attribute = 0, point_attribute = 0, text_attribute = 0;
  // Attributes are made only when there is a drawing to commit to; otherwise they stay 0 and
  // commit does nothing.
  if (c->drawing) {
    const double solid[3] = {0, 0, 0};
    line_attribute = ManualCore_LineAttribute(&c->drawn, 1, 0, solid);
    point_attribute = DB_PUT_ATT_POINT(&c->drawn, 1);
    if (with_text) text_attribute = ManualCore_TextAttribute(&c->drawn, 1, 0, s.text_size);
  }
  std::vector<ManualElement> elements;
  for (const MarkPrimitive& p : MarkDevelopAll(s.mark, s.mark_size, sx, sy))
    elements.push_back(PrimitiveElement(p, m, p.type == 1 ? point_attribute : line_attribute));
  ManualElement text = ManualElement_Text(text_attribute, base.x1, base.y1, base.x2, base.y2, 0, s.text);
  Manual_TransformElement(&m, &text);

  // Every primitive and the text checked where the device draws them.
  bool inside = true;
  // Each element is checked until the first one outside; the text box is checked only if every
  // primitive fits.
  for (const ManualElement& e : elements) inside = inside && CheckElement(dialog, def, e);
  if (inside && with_text) {
    const double angle = std::atan2(text.v[3] - text.v[1], text.v[2] - text.v[0]);
    inside = Manual_CheckTextBox(dialog, def, angle, pitch, text.v[0], text.v[1], text.v[2], text.v[3]);
  }
  // Anything outside the area ends the plot before any element is sent.
  if (!inside) {
    Manual_CloseSession(dialog);
    return kManualOutside;
  }

  char buffer[kManualTextBufferSize] = {};
  // All draw calls share one buffer holding a copy of the text, kManualTextRoom bytes long.
  std::memcpy(buffer, s.text, kManualTextRoom);
  const ManualAttrBlock solid_block{2, 0, 1, 0, {0, 0, 0}, {}};
  bool refused = false;
  // The element number is not kept. A commit failure is reported through ManualCore_MonitorFailed,
  // and drawing goes on.
  auto commit = [&](const ManualElement& e) {
    int32_t number = -1;
    if (c->drawing && Manual_CommitElement(&c->drawn, &number, &e, buffer, record) < 0) ManualCore_MonitorFailed(c);
  };
  for (const ManualElement& e : elements) {
    // A point is dotted with the dot stocker only when that pen fits. A refused dot marks the
    // whole plot as refused.
    if (e.kind == kManualPoint) {
      if (dot_fits) {
        DevOrder_ManualSwitch(dialog, 1);
        bool drawn = DevOrder_SendManualPen(dialog, static_cast<uint16_t>(s.dot_stocker)) == 0 &&
                     DevOrder_SendManualDraw(dialog, &e, &solid_block, buffer) == 0 &&
                     DevOrder_SendManualExec(dialog, 1) == 0;
        DevOrder_ManualSwitch(dialog, 0);
        refused = refused || !drawn;
      }
      // The mark pen is reselected after every point, whether or not it fits, and the result is
      // ignored.
      DevOrder_SendManualPen(dialog, static_cast<uint16_t>(s.mark_stocker));
      continue;
    }
    if (!mark_fits) continue;
    // A line or circle whose pen selection fails is skipped and counts as refused.
    if (DevOrder_SendManualPen(dialog, static_cast<uint16_t>(s.mark_stocker)) != 0) {
      refused = true;
      continue;
    }
    if (DrawSwitched(dialog, e, solid_block, buffer)) commit(e);
    else refused = true;
  }
  if (with_text) {
    // The text uses attribute block kind 4 with the pitch. Unlike the lines, its pen is selected
    // inside the switch.
    const ManualAttrBlock block{4, 0, 1, 0, {pitch, 0, 0}, {}};
    DevOrder_ManualSwitch(dialog, 1);
    bool drawn = DevOrder_SendManualPen(dialog, static_cast<uint16_t>(s.mark_stocker)) == 0 &&
                 DevOrder_SendManualDraw(dialog, &text, &block, buffer) == 0 && DevOrder_SendManualExec(dialog, 1) == 0;
    DevOrder_ManualSwitch(dialog, 0);
    if (drawn) commit(text);
    else refused = true;
  }
  WndMon_Redraw();
  Manual_CloseSession(dialog);
  // A single refusal returns kManualRefused even though the other elements were drawn and
  // committed.
  return refused ? kManualRefused : kManualDrawn;
}
