#include "raster/drawrast/prim_writer.h"

#include <charconv>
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
    if (!tail_.empty()) {
      if (std::fwrite(head_, 1, size_t(end_ - head_), w->file) != size_t(end_ - head_)) w->failed = true;
      if (std::fwrite(tail_.data(), 1, tail_.size(), w->file) != tail_.size()) w->failed = true;
      if (std::fwrite("\r\n", 1, 2, w->file) != 2) w->failed = true;
      return;
    }
    *end_++ = '\r';
    *end_++ = '\n';
    if (std::fwrite(head_, 1, size_t(end_ - head_), w->file) != size_t(end_ - head_)) w->failed = true;
  }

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
  for (const MathPt& p : points) {
    long x, y;
    if (!DrawRast_Point(w, p, &x, &y)) return Skipped(w, name);
    line.Number(x);
    line.Number(y);
  }
  for (double length : lengths) {
    long v;
    if (!DrawRast_Length(w, length, &v)) return Skipped(w, name);
    line.Number(v);
  }
  if (word) line.Word(word);
  line.Put(w);
}

}  // namespace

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
}

void DrawRast_SolidRecord(DrawRastWriter* w) {
  Line line;
  for (long v : {-2L, 0L, 0L, 0L, 0L}) line.Number(v);
  line.Put(w);
}

void DrawRast_DashStart(DrawRastWriter* w) {
  w->dash = DraftDash{};
  if (w->line_type >= 2 && w->line_type <= 4) DraftRast_DashSet(&w->dash, w->line_type, w->pitch[0], w->pitch[1], w->pitch[2]);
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
}

void DrawRast_EmitFillEnd(DrawRastWriter* w) {
  Line line;
  for (long v : {16L, 0L, 0L, 0L}) line.Number(v);
  line.Word("ED");
  line.Put(w);
}

void DraftRast_EmitTtText(DrawRastWriter* w, const DrawRastTtPiece& piece) {
  long x1, y1, x2, y2, width, height;
  if (!DrawRast_Point(w, piece.start, &x1, &y1) || !DrawRast_Point(w, piece.end, &x2, &y2) ||
      !DrawRast_Length(w, piece.width, &width) || !DrawRast_Length(w, piece.height, &height) ||
      !std::isfinite(piece.angle))
    return Skipped(w, "text");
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
