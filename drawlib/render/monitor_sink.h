// The monitor's sink: drawing units to the pixels of a 24-bit bitmap.
// x = (X - ox) s and y = h - (Y - oy) s - 1, rounded half away from zero;
// lines are clipped to the bitmap widened by one pixel, arcs drawn piece by
// piece where they cross it, element lines of kinds 2 and 6 cut into their
// dash pattern, filled areas made into regions with their holes cut out and
// filled with brushes that tile from the device origin.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "drawlib/geometry/dash_split.h"
#include "drawlib/render/prim_sink.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_ext.h"

// RGB of the fixed colour indexes (red in the low byte): 0..9, -1 white, -2 grey.
int32_t MonDraw_IndexColour(int index);

// The colour an element is drawn in, before invert-equal: the colour table's
// entry (override 0 only), the pen record's colour, else the index of its
// override or pen number.
int32_t MonDraw_ElementColour(const ElementView& view, const int32_t* table_colour);

class MonitorSink : public PrimitiveSink {
 public:
  // The transform of a window origin (ox, oy) at s pixels per drawing unit
  // into a bitmap `height` pixels high; the clip rectangle is the bitmap.
  MonitorSink(HDC dc, double ox, double oy, double s, int width, int height);
  ~MonitorSink() override;

  void SetClip(int width, int height);
  // Background colour (red in the low byte) and the invert-equal switch.
  void SetBackground(int32_t colour, int invert_equal);
  // The element colour table: true with the colour of an element number.
  void SetColourTable(std::function<bool(int32_t, int32_t*)> lookup) { table_ = std::move(lookup); }
  SinkDetail& mutableDetail() { return detail_; }

  // Device point of a drawing point (not rounded).
  MathPt ToDevice(MathPt p) const;

  const SinkDetail& detail() const override { return detail_; }
  void beginElement(const ElementView& view) override;
  void endElement() override;
  void moveTo(MathPt p) override;
  void lineTo(MathPt p) override;
  void point(MathPt p) override;
  void circle(MathPt centre, double radius) override;
  void arc3(MathPt start, MathPt middle, MathPt end) override;
  void polyline(const MathPt* points, int count, StrokeRole role) override;
  void fillBegin(FillKind kind, const RenderAttr* face, const double* values) override;
  void fillLine(MathPt start, MathPt end) override;
  void fillArc3(MathPt start, MathPt middle, MathPt end) override;
  void fillCircle(MathPt centre, double radius) override;
  void fillFigureEnd() override;
  void holeBegin() override;
  void holeEnd() override;
  void fillEnd() override;
  void trueTypeText(const TrueTypeRun& run) override;
  void image(const uint8_t* record, int length, int background) override;

  // Draws the device segment a-b clipped to the widened rectangle.
  void DeviceLine(MathPt a, MathPt b);
  // The same for ends already rounded to pixels.
  void PixelLine(POINT a, POINT b);

 private:
  void SetUpPen(const ElementView& view);
  void SetStyle(int style);
  void SetUpBrush(const ElementView& view, const RenderAttr* face);
  int32_t InvertEqual(int32_t colour) const;
  void FigurePoint(MathPt device);
  // The DC's pen or background changed: lines resolve it again.
  void PenChanged() { lines_ready_ = false; }

  HDC dc_;
  double ox_, oy_, s_, h_;
  int clip_w_, clip_h_;
  SinkDetail detail_;
  int32_t background_ = 0;
  int invert_equal_ = 1;
  std::function<bool(int32_t, int32_t*)> table_;
  MathPt current_{0, 0};  // device
  const ElementView* view_ = nullptr;
  int32_t pen_colour_ = 0xFFFFFF;
  bool pen_set_ = false;  // the DC's pen and text colour are pen_colour_
  int style_ = -1;        // the DC's pen style, -1 unknown
  std::vector<DashPair> dash_;  // device units; empty: solid
  std::vector<MathPt> device_;  // a polyline's points, kept: no allocation an element
  // Lines go straight to the bitmap with the pen resolved once per change
  // of pen, not at each segment; through LineTo where the DC refuses.
  gdi::CosmeticLines lines_;
  bool lines_ready_ = false;
  // The fill being built: figures of the outline, then each hole's.
  FillKind fill_kind_ = FillKind::kFace;
  HBRUSH brush_ = 0;
  std::vector<std::vector<POINT>> figures_;
  std::vector<POINT> figure_;
  std::vector<std::vector<std::vector<POINT>>> holes_;
  bool in_hole_ = false;
};
