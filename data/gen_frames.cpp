// The demonstration machines' frame drawings: FC<mid>.TUF (cut sheets) and
// FR<mid>.TUF (rolls) in the sheet folder, under the names their device
// records give (common +124 / +137), so that the sheet tools that lay a
// drawing on the machine's frame find one. Each is the paper's outline, a
// drawing frame 10 mm inside it and a title block in its lower right corner
// naming the machine, the paper and its size, written with the drawing
// writer. Elements lie on layer 32767 in coordinate system 1, as the
// suite's own frame overlays do, in millimetres from the paper's lower left.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/datagen.h"
#include "data/machine_table.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"

namespace {

constexpr int16_t kLayer = 32767;
constexpr int16_t kCoord = 1;
constexpr int16_t kPen = 1;
constexpr double kMargin = 10.0;       // paper edge to drawing frame
constexpr double kBlockWidth = 120.0;  // title block
constexpr double kRowHeight = 10.0;
constexpr double kTextHeight = 4.0;

struct Point {
  double x, y;
};

class FrameWriter {
 public:
  FrameWriter() {
    DrawDb_InitNewDefaults(&d_);
    line_ = DrawDb_RegisterAttr(&d_, kAttrLine, kPen, 1, nullptr);
    face_ = DrawDb_RegisterAttr(&d_, kAttrFace, 0, 0, nullptr);
    const double height[3] = {kTextHeight, 0, 0};
    text_ = DrawDb_RegisterAttr(&d_, kAttrText, kPen, 2, reinterpret_cast<const uint8_t*>(height));
  }

  void Rectangle(double x1, double y1, double x2, double y2) {
    DrawDbRecordBuilder r(6, kLayer, kCoord, line_);
    r.I16(face_);
    for (Point p : {Point{x1, y1}, Point{x2, y1}, Point{x2, y2}, Point{x1, y2}, Point{x1, y1}}) r.F64(p.x).F64(p.y);
    DrawDb_Append(&d_, r.Bytes());
  }

  void Line(double x1, double y1, double x2, double y2) {
    DrawDb_Append(&d_, DrawDbRecordBuilder(2, kLayer, kCoord, line_).F64(x1).F64(y1).F64(x2).F64(y2).Bytes());
  }

  // A text from (x, y) along the x axis; its baseline ends where a
  // half-width character per byte would.
  void Text(double x, double y, const std::string& text) {
    const double end = x + kTextHeight * 0.5 * static_cast<double>(text.size());
    DrawDb_Append(&d_, DrawDbRecordBuilder(7, kLayer, kCoord, text_).F64(x).F64(y).F64(end).F64(y).F64(0).Text(text).Bytes());
  }

  DrawDbDrawing& Drawing() { return d_; }

 private:
  DrawDbDrawing d_;
  int16_t line_ = 0, face_ = 0, text_ = 0;
};

std::string Millimetres(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The frame drawing of one paper of the machine: `paper` names it in the
// title block ("カット紙" or "ロール紙").
bool WriteFrame(const DataGenMachine& m, const char* paper, const std::string& path, std::string* error) {
  const double w = m.width_mm, h = m.height_mm;
  FrameWriter f;
  f.Rectangle(0, 0, w, h);
  f.Rectangle(kMargin, kMargin, w - kMargin, h - kMargin);
  // Title block: three rows, a label column and the values.
  const double x2 = w - kMargin, x1 = x2 - kBlockWidth, y1 = kMargin, y2 = y1 + 3 * kRowHeight;
  const double label = x1 + 25.0;
  f.Rectangle(x1, y1, x2, y2);
  f.Line(x1, y1 + kRowHeight, x2, y1 + kRowHeight);
  f.Line(x1, y1 + 2 * kRowHeight, x2, y1 + 2 * kRowHeight);
  f.Line(label, y1, label, y2);
  const std::string rows[3][2] = {
      {"寸法", Millimetres(w) + " x " + Millimetres(h) + " mm"},
      {"用紙", std::string(paper) + "の枠"},
      {"出力機", m.name},
  };
  for (int row = 0; row < 3; ++row) {
    const double base = y1 + row * kRowHeight + (kRowHeight - kTextHeight) / 2;
    f.Text(x1 + 3.0, base, rows[row][0]);
    f.Text(label + 3.0, base, rows[row][1]);
  }

  DrawDbDrawing& d = f.Drawing();
  DrawDb_SetFrame(&d, 0, 0, w, h);
  const double rect[4] = {0, 0, w, h};
  std::memcpy(d.items.rect_b, rect, sizeof rect);
  if (!DrawDb_SetHeadItem(&d, 'A', m.short_name)) {
    *error = "machine " + std::to_string(m.mid) + ": the short name does not fit header item A";
    return false;
  }
  std::string why;
  if (!DrawDb_Save(path, d, &why)) {
    *error = "cannot write " + path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace

bool DataGen_Frames(const std::string& sheets_dir, std::string* error) {
  for (const DataGenMachine& m : DataGen_MachineTable()) {
    if (!WriteFrame(m, "カット紙", sheets_dir + "/" + m.cut_frame, error) ||
        !WriteFrame(m, "ロール紙", sheets_dir + "/" + m.roll_frame, error))
      return false;
  }
  return true;
}
