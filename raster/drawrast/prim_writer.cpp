#include "raster/drawrast/prim_writer.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "platform/kernel/crt.h"
#include "toolframe/geometry/plane.h"

namespace {

constexpr size_t kStreamBuffer = size_t(1) << 20;
constexpr double kInt32Max = 2147483647.0;

bool Fits(double value, long* out) {
  if (!std::isfinite(value)) return false;
  const double rounded = static_cast<double>(Math_RoundHalfAway(value));
  if (rounded > kInt32Max || rounded < -kInt32Max - 1) return false;
  *out = static_cast<long>(rounded);
  return true;
}

// Into the element's held records, else the stream.
void Out(DrawRastWriter* w, const char* data, size_t n) {
  if (w->held.on) {
    w->held.records.append(data, n);
    return;
  }
  if (std::fwrite(data, 1, n, w->file) != n) w->failed = true;
}

using PxBox = DrawRastBox;

bool Meets(const DrawRastWriter* w, const PxBox& b) {
  return b.any && b.max_x >= 0 && b.min_x <= double(w->band_w - 1) && b.max_y >= 0 && b.min_y <= double(w->band_h - 1);
}

// An arc through three points as the rasteriser draws it (whole pixels):
// its ends, its middle and the extremes of its circle that it passes.
void AddArc(PxBox* box, const long x[3], const long y[3], double reach) {
  MathPt p[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = {double(Math_RoundHalfAway(x[i] / 100.0)), double(Math_RoundHalfAway(y[i] / 100.0))};
    box->Add(p[i].x * 100, p[i].y * 100, reach);
  }
  MathPt c{0, 0};
  int ccw = 0;
  if (!Math_CircleBy3Points(&p[0], &p[1], &p[2], &c, &ccw)) return;  // drawn straight through the three
  const double r = std::hypot(p[0].x - c.x, p[0].y - c.y);
  const auto sweep = [](double from, double to) {
    double d = std::fmod(to - from, 2 * M_PI);
    return d < 0 ? d + 2 * M_PI : d;
  };
  const double a0 = std::atan2(p[0].y - c.y, p[0].x - c.x), am = std::atan2(p[1].y - c.y, p[1].x - c.x),
               a1 = std::atan2(p[2].y - c.y, p[2].x - c.x);
  const bool up = sweep(a0, am) <= sweep(a0, a1);
  const double from = up ? a0 : a1, span = up ? sweep(a0, a1) : sweep(a1, a0);
  for (int q = 0; q < 4; ++q) {
    const double a = q * M_PI / 2;
    if (sweep(from, a) <= span) box->Add((c.x + r * std::cos(a)) * 100, (c.y + r * std::sin(a)) * 100, reach);
  }
}

// How far the current pen inks beyond a figure: pixels are whole after
// rounding half away, a wide pen reaches half its width (its dots a pixel
// more), a thin one a pixel.
double PenReach(const DrawRastWriter* w) { return double(w->pen_px) / 2 + 2; }

// Whether a drawing record of the held element goes out: one that misses
// the target is left out when the rasteriser draws it on its own (not an
// edge of a filled outline, not a dotted line whose dots run on from the
// last one); the rest count toward the element's box.
bool Keep(DrawRastWriter* w, const PxBox& box) {
  DrawRastHeld& h = w->held;
  if (!h.on) return true;
  if (!Meets(w, box) && !w->filling && !w->dotted) {
    h.left_out = true;
    return false;
  }
  if (box.any) {
    h.box.Add(box.min_x * 100, box.min_y * 100);
    h.box.Add(box.max_x * 100, box.max_y * 100);
  }
  return true;
}

// One record line built in a small buffer and handed to the stream whole.
class Line {
 public:
  void Number(long v) {
    Gap();
    end_ = std::to_chars(end_, Stop(), v).ptr;
  }
  void Fixed(double v) {
    Gap();
    // "%lf": six decimals.
    auto r = std::to_chars(end_, Stop(), v, std::chars_format::fixed, 6);
    end_ = r.ec == std::errc() ? r.ptr : end_;
  }
  // Text fields are free: they are appended after the numbers.
  void Word(std::string_view word) {
    Gap();
    tail_.append(word);
  }
  void Bracketed(std::string_view text) {
    Gap();
    tail_ += '[';
    // A line break inside a text would end the record early and could
    // start a record of its own: blanks instead. "%s" ends at a zero byte.
    for (char c : text) {
      if (c == '\0') break;
      tail_ += (c == '\r' || c == '\n') ? ' ' : c;
    }
    tail_ += ']';
  }
  void Put(DrawRastWriter* w) {
    if (!w->file) return;
    if (tail_.empty()) {
      *end_++ = '\r';
      *end_++ = '\n';
      Out(w, head_, size_t(end_ - head_));
      return;
    }
    Out(w, head_, size_t(end_ - head_));
    Out(w, tail_.data(), tail_.size());
    Out(w, "\r\n", 2);
  }
  std::string_view Text() const { return {head_, size_t(end_ - head_)}; }

 private:
  char* Stop() { return head_ + sizeof head_ - 2; }
  void Gap() {
    if (!tail_.empty()) {
      tail_ += ' ';
      return;
    }
    if (end_ != head_) *end_++ = ' ';
  }
  char head_[200];
  char* end_ = head_;
  std::string tail_;
};

void Skipped(DrawRastWriter* w, const char* record) {
  ++w->skipped;
  std::printf("DraftRast  %s record of element %d left out: a coordinate is not finite or beyond 32 bits\n", record,
              static_cast<int>(w->element));
}

// A record of a code and points, with radius or other lengths after them.
void PointsRecord(DrawRastWriter* w, long code, const char* name, std::initializer_list<MathPt> points,
                  std::initializer_list<double> lengths, const char* word = nullptr) {
  Line line;
  line.Number(code);
  long x[3] = {0, 0, 0}, y[3] = {0, 0, 0}, v[1] = {0};
  int n = 0, m = 0;
  for (const MathPt& p : points) {
    if (!DrawRast_Point(w, p, &x[n], &y[n])) return Skipped(w, name);
    line.Number(x[n]);
    line.Number(y[n]);
    ++n;
  }
  for (double length : lengths) {
    if (!DrawRast_Length(w, length, &v[m])) return Skipped(w, name);
    line.Number(v[m]);
    ++m;
  }
  if (word) line.Word(word);
  // What the record inks: a fill's start record nothing (its own point is
  // not on the outline); it and the fill's end always go out.
  PxBox box;
  const double reach = PenReach(w);
  if (code == 3) AddArc(&box, x, y, reach);
  else if (code == 4) box.Add(double(x[0]), double(y[0]), std::fabs(double(v[0])) / 100 + 1 + reach);
  else if (code != 16)
    for (int i = 0; i < n; ++i) box.Add(double(x[i]), double(y[i]), reach);
  if (code != 16 && !Keep(w, box)) return;
  line.Put(w);
}

}  // namespace

void DrawRastBox::Add(double x, double y, double reach) {
  x /= 100, y /= 100;
  if (!any) {
    any = true;
    min_x = max_x = x;
    min_y = max_y = y;
  }
  min_x = std::min(min_x, x - reach), max_x = std::max(max_x, x + reach);
  min_y = std::min(min_y, y - reach), max_y = std::max(max_y, y + reach);
}

bool DrawRast_Open(DrawRastWriter* w, const char* path) {
  w->file = crt_fopen(path, "wb");
  if (!w->file) return false;
  w->buffer.reset(new char[kStreamBuffer]);
  std::setvbuf(w->file, w->buffer.get(), _IOFBF, kStreamBuffer);
  w->failed = false;
  return true;
}

bool DrawRast_Close(DrawRastWriter* w) {
  if (!w->file) return false;
  bool ok = !w->failed && std::fflush(w->file) == 0 && !std::ferror(w->file);
  if (std::fclose(w->file) != 0) ok = false;
  w->file = nullptr;
  w->buffer.reset();
  return ok;
}

void DrawRast_HeadLine(DrawRastWriter* w, std::string_view text) {
  if (!w->file) return;
  std::string line(text);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  line += "\r\n";
  if (std::fwrite(line.data(), 1, line.size(), w->file) != line.size()) w->failed = true;
}

bool DrawRast_Point(const DrawRastWriter* w, MathPt p, long* x, long* y) {
  const double k = 100.0 * w->ppm / 1000.0;
  return Fits((p.x + w->dx) * k, x) && Fits((p.y + w->dy) * k, y);
}

bool DrawRast_Length(const DrawRastWriter* w, double mm, long* out) { return Fits(mm * 100.0 * w->ppm / 1000.0, out); }

long DrawRast_PenPixels(const DrawRastWriter* w, double mm) {
  long px = 0;
  if (!Fits(mm * w->ppm / 1000.0, &px) || px < 1) px = 1;
  return px;
}

void DrawRast_PenLine(DrawRastWriter* w, int red, int green, int blue, long width) {
  Line line;
  for (long v : {0L, long(red), long(green), long(blue), width < 1 ? 1L : width}) line.Number(v);
  w->pen_px = width < 1 ? 1 : width;
  if (w->held.on) {
    w->held.pen.append(line.Text());
    w->held.pen += "\r\n";
  }
  line.Put(w);
}

void DrawRast_SetLineAttr(DrawRastWriter* w, const RenderAttr* attr) {
  w->line_type = 0;
  w->pitch[0] = w->pitch[1] = w->pitch[2] = 0;
  w->dash = DraftDash{};
  if (attr && attr->kind == kRenderAttrLine && attr->line_kind >= 0 && attr->line_kind <= 4) {
    w->line_type = attr->line_kind;
    if (w->line_type != 0)
      for (int i = 0; i < 3; ++i) w->pitch[i] = attr->line_values[i];
  }
}

void DraftRast_LineTypeRecord(DrawRastWriter* w, const RenderAttr* attr) {
  DrawRast_SetLineAttr(w, attr);
  long p[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    if (!DrawRast_Length(w, w->pitch[i], &p[i])) p[i] = 0;
  Line line;
  for (long v : {-2L, long(w->line_type), p[0], p[1], p[2]}) line.Number(v);
  line.Put(w);
  w->dotted = w->line_type == 1;
}

void DrawRast_SolidRecord(DrawRastWriter* w) {
  Line line;
  for (long v : {-2L, 0L, 0L, 0L, 0L}) line.Number(v);
  line.Put(w);
  w->dotted = false;
}

void DrawRast_DashStart(DrawRastWriter* w) {
  w->dash = DraftDash{};
  if (w->line_type >= 2 && w->line_type <= 4)
    DraftRast_DashSet(&w->dash, w->line_type, w->pitch[0], w->pitch[1], w->pitch[2]);
}

void DrawRast_DashPhase(DrawRastWriter* w, double length) {
  if (w->dash.count > 0) DraftRast_DashPhase(&w->dash, length);
}

void DraftRast_EmitPoint(DrawRastWriter* w, MathPt p) { PointsRecord(w, 1, "point", {p}, {}); }

void DraftRast_EmitLine(DrawRastWriter* w, MathPt p1, MathPt p2) { PointsRecord(w, 2, "line", {p1, p2}, {}); }

void DraftRast_EmitArc3(DrawRastWriter* w, MathPt start, MathPt middle, MathPt end) {
  PointsRecord(w, 3, "arc", {start, middle, end}, {});
}

void DraftRast_EmitCircle(DrawRastWriter* w, MathPt centre, double radius) {
  PointsRecord(w, 4, "circle", {centre}, {radius});
}

void DraftRast_EmitFillStart(DrawRastWriter* w, MathPt p, double radius) {
  PointsRecord(w, 16, "fill start", {p}, {radius}, "ST");
  w->filling = true;
}

void DrawRast_EmitFillEnd(DrawRastWriter* w) {
  Line line;
  for (long v : {16L, 0L, 0L, 0L}) line.Number(v);
  line.Word("ED");
  line.Put(w);
  w->filling = false;
}

void DraftRast_EmitTtText(DrawRastWriter* w, const DrawRastTtPiece& piece) {
  long x1, y1, x2, y2, width, height;
  if (!DrawRast_Point(w, piece.start, &x1, &y1) || !DrawRast_Point(w, piece.end, &x2, &y2) ||
      !DrawRast_Length(w, piece.width, &width) || !DrawRast_Length(w, piece.height, &height) ||
      !std::isfinite(piece.angle))
    return Skipped(w, "text");
  // The characters hang a cell above the base line, may lean over its ends,
  // and are spread between them by their widths: when these add up to more
  // than the line, the first ones start before it (each character is at
  // most a cell's width and height wide, counted by bytes).
  const double cell = (std::fabs(double(width)) + std::fabs(double(height))) / 100;
  const double line_px = std::hypot(double(x2 - x1), double(y2 - y1)) / 100;
  const double reach = std::max(0.0, cell * double(piece.text.size()) - line_px) + 2 * cell + 2;
  PxBox box;
  box.Add(double(x1), double(y1), reach);
  box.Add(double(x2), double(y2), reach);
  if (!Keep(w, box)) return;
  if (!w->face_written || w->face != piece.face) {
    Line line;
    line.Number(-10);
    line.Bracketed(piece.face);
    line.Put(w);
    w->face.assign(piece.face);
    w->face_written = true;
  }
  {
    Line line;
    for (long v : {-4L, width, height}) line.Number(v);
    line.Put(w);
  }
  {
    Line line;
    line.Number(-41);
    line.Number(piece.style);
    line.Put(w);
  }
  if (piece.mode != w->mode) {
    Line line;
    line.Number(-42);
    line.Number(piece.mode);
    line.Put(w);
    w->mode = piece.mode;
  }
  Line line;
  for (long v : {7L, x1, y1, x2, y2}) line.Number(v);
  line.Fixed(piece.angle);
  line.Bracketed(piece.text);
  line.Put(w);
}

void DrawRast_SetBand(DrawRastWriter* w, const uint8_t head[54]) {
  int32_t width = 0, height = 0;
  uint16_t bits = 0;
  std::memcpy(&width, head + 18, 4);
  std::memcpy(&height, head + 22, 4);
  std::memcpy(&bits, head + 28, 2);
  w->band_w = width > 0 && height > 0 ? width : 0;
  w->band_h = width > 0 && height > 0 ? height : 0;
  w->pens_of_held_back = bits <= 8;
}

void DrawRast_Hold(DrawRastWriter* w) {
  if (w->band_w <= 0 || w->band_h <= 0 || !w->file) return;
  DrawRastHeld& h = w->held;
  h.on = true;
  h.records.clear();
  h.pen.clear();
  h.box = PxBox{};
  h.left_out = false;
  h.face = w->face;
  h.face_written = w->face_written;
  h.mode = w->mode;
  h.filling = w->filling;
  h.dotted = w->dotted;
}

void DrawRast_Release(DrawRastWriter* w) {
  DrawRastHeld& h = w->held;
  if (!h.on) return;
  h.on = false;
  // An element that draws nothing (its pen and line type alone) is cheap
  // and goes out whole, as one that meets the band does.
  if (Meets(w, h.box) || (!h.box.any && !h.left_out)) {
    Out(w, h.records.data(), h.records.size());
    return;
  }
  w->face = h.face;
  w->face_written = h.face_written;
  w->mode = h.mode;
  w->filling = h.filling;
  w->dotted = h.dotted;
  if (w->pens_of_held_back && !h.pen.empty()) Out(w, h.pen.data(), h.pen.size());
}

void DrawRast_MoveTo(DrawRastWriter* w, MathPt p) { w->current = p; }

namespace {

void LinePiece(const DraftSeg* piece, void* user) {
  DraftRast_EmitLine(static_cast<DrawRastWriter*>(user), piece->p1, piece->p2);
}

}  // namespace

void DrawRast_LineTo(DrawRastWriter* w, MathPt p) {
  const MathPt from = w->current;
  w->current = p;
  if (w->line_type < 2) {
    DraftRast_EmitLine(w, from, p);
    return;
  }
  DrawRast_SolidRecord(w);
  DraftSeg piece{from, p};
  DraftDashRepeat repeat;
  DraftRast_DashRepeatInit(&repeat, &piece, w->line_type, w->pitch[0], w->pitch[1], w->pitch[2]);
  // The last call leaves what follows the last whole repeat in `dash`.
  DraftSeg dash{};
  int element = 0;
  while (DraftRast_DashRepeatNext(&repeat, &dash, &element)) DraftRast_EmitLine(w, dash.p1, dash.p2);
  DrawRast_DashStart(w);
  DraftRast_EmitLineTypePx(w, dash.p1, dash.p2);
}

void DraftRast_EmitLineTypePx(DrawRastWriter* w, MathPt p1, MathPt p2) {
  if (w->dash.count == 0) {
    DraftRast_EmitLine(w, p1, p2);
    return;
  }
  const DraftSeg segment{p1, p2};
  DraftRast_DashLine(&w->dash, &segment, LinePiece, w);
}
