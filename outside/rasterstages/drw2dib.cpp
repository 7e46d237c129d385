/*
 * Draws a primitive text file into an existing BMP in place. Drw2Dib_DrawStream reads four head
 * lines, the first naming the target. OpenTarget checks that BMP, reopens it read-write and builds
 * a DIB section over a mapping of the file, so GDI drawing lands directly in the file's pixel
 * bytes. Each later line goes to Record, which splits it with Split and passes it to a Painter.
 * The Painter carries pen, brush, dot pattern, open fill path and text state from one record to
 * the next. The Target must exist before the Painter and outlive it, which the declaration order
 * in DrawStream ensures.
 */
#include "outside/rasterstages/drw2dib.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/common/bmp_mapped.h"
#include "drawlib/gdi_draw.h"
#include "drawlib/render/text_truetype.h"
#include "outside/rasterstages/stage_arguments.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_text.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/file_reason.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "toolframe/geometry/plane.h"

namespace {

const KernelProgram kDrw2DibProgram = {
    "drw2dib",
    "usage: drw2dib PRIMITIVE-FILE\n"
    "  Draws the records of a primitive text file (written by drawrast) into the\n"
    "  bottom-up 1-, 8- or 24-bit BMP its first line names; only its pixels change.\n"
    "  Exit 0 drawn; 1 arguments; 2 the file or the target cannot be read or is not\n"
    "  supported; 3 a record cannot be read (file and line named); 4 the target\n"
    "  cannot be written.\n"};

// Lines of the file, read a block at a time: the file may be far larger than
// the stage's memory.
class LineReader {
 public:
  explicit LineReader(std::FILE* f) : f_(f), buffer_(1 << 16) {}
  // Returns each line without its newline or a trailing carriage return, and a last line that has
  // no newline. It returns false only when the data ends with nothing gathered; Failed tells a
  // read error from the end of the file.
  bool Next(std::string* line) {
    line->clear();
    for (;;) {
      if (at_ == end_) {
        end_ = std::fread(buffer_.data(), 1, buffer_.size(), f_);
        at_ = 0;
        if (end_ == 0) return !line->empty();
      }
      const char* start = buffer_.data() + at_;
      const void* nl = std::memchr(start, '\n', end_ - at_);
      // A line that runs past the block keeps its part, and the next block is read to continue it.
      if (!nl) {
        line->append(start, end_ - at_);
        at_ = end_;
        continue;
      }
      const size_t n = static_cast<const char*>(nl) - start;
      line->append(start, n);
      at_ += n + 1;
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return true;
    }
  }
  bool Failed() const { return std::ferror(f_) != 0; }

 private:
  std::FILE* f_;
  std::vector<char> buffer_;
  size_t at_ = 0, end_ = 0;
};

// Numbers of a record, then an optional tail (a word or a bracketed text).
struct Fields {
  std::vector<double> numbers;
  std::string tail;
};

// Whole numbers separated by one or more blanks; `real_at` may be a decimal
// (the text angle). The tail starts at the first field that is no number.
bool Split(const std::string& line, Fields* out, int real_at = -1) {
  // For example, "2 100 200 300 400" gives five numbers and no tail, and "16 0 0 0 ST" gives four
  // numbers and the tail "ST".
  out->numbers.clear();
  out->tail.clear();
  const char* p = line.c_str();
  for (;;) {
    while (*p == ' ') ++p;
    if (!*p) return true;
    // Everything from a bracket or capital letter to the end becomes the tail, blanks included.
    if (*p == '[' || (*p >= 'A' && *p <= 'Z')) {
      out->tail = p;
      return true;
    }
    char* end = nullptr;
    errno = 0;
    double v;
    // Only the field at position real_at is read as a decimal; every other field is a whole
    // number.
    if (static_cast<int>(out->numbers.size()) == real_at) {
      v = std::strtod(p, &end);
    } else {
      const long long n = std::strtoll(p, &end, 10);
      v = static_cast<double>(n);
    }
    // A field with trailing characters, such as "12x", or one out of range fails the whole line.
    if (end == p || errno == ERANGE || (*end && *end != ' ')) return false;
    out->numbers.push_back(v);
    p = end;
  }
}

// A bracketed tail "[...]": its inside.
bool Bracketed(const std::string& tail, std::string* inside) {
  // "[]" is accepted and yields an empty inside.
  if (tail.size() < 2 || tail.front() != '[' || tail.back() != ']') return false;
  *inside = tail.substr(1, tail.size() - 2);
  return true;
}

struct Target {
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE section = 0;
  HBITMAP bitmap = 0;
  HDC dc = 0;
  HGDIOBJ old = 0;
  int width = 0, height = 0, bits = 0;
  std::vector<RGBQUAD> palette;
  ~Target() {
    // The original object goes back into the DC first, so the bitmap is no longer selected when
    // the DC and the bitmap are deleted.
    if (dc) {
      SelectObject(dc, old);
      DeleteDC(dc);
    }
    if (bitmap) DeleteObject(bitmap);
    if (section) CloseHandle(section);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

int OpenTarget(const std::string& path, Target* t, std::string* why) {
  BmpMapped mapped;
  if (BmpMapped_Open(path.c_str(), false, &mapped) != 0) {
    *why = "cannot read the target bitmap " + path + " (a kind-101 BMP)";
    return kDrw2DibUnreadable;
  }
  const BmpLayout& l = mapped.layout;
  const int bits = l.header.biBitCount;
  // An offset above 32 bits is refused because the DIB section takes the pixel offset as a DWORD.
  if (l.topDown || (bits != 1 && bits != 8 && bits != 24) || l.pixelOffset > 0xFFFFFFFFu) {
    *why = "the target bitmap " + path + " is not a bottom-up BMP of 1, 8 or 24 bits";
    return kDrw2DibUnreadable;
  }
  t->width = l.header.biWidth;
  t->height = l.header.biHeight;
  t->bits = bits;
  t->palette = l.palette;
  const DWORD offset = static_cast<DWORD>(l.pixelOffset);
  // The reading side's file is dropped before the path is opened again with write access; the new
  // handle lets others only read.
  mapped.file.reset();
  t->file = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  if (t->file == INVALID_HANDLE_VALUE) {
    *why = "cannot open the target bitmap " + path + " for writing";
    return kDrw2DibNotWritten;
  }
  t->section = CreateFileMappingA(t->file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  // The header is followed by room for 256 entries. Setting biSize to the plain header size puts
  // the palette right after it.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
  bmi->bmiHeader = l.header;
  bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  const size_t colours = std::min<size_t>(t->palette.size(), 256);
  bmi->bmiHeader.biClrUsed = static_cast<DWORD>(colours);
  if (colours) std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), t->palette.data(), colours * sizeof(RGBQUAD));
  void* pixels = nullptr;
  // The section's pixels are the mapped file bytes from the pixel offset on. If the mapping
  // failed, no bitmap is made and the error below is returned.
  if (t->section) t->bitmap = CreateDIBSection(0, bmi, DIB_RGB_COLORS, &pixels, t->section, offset);
  if (!t->bitmap) {
    *why = "cannot map the target bitmap " + path + " for drawing";
    return kDrw2DibNotWritten;
  }
  t->dc = CreateCompatibleDC(0);
  t->old = SelectObject(t->dc, t->bitmap);
  SetBkMode(t->dc, TRANSPARENT);
  // Transparent text leaves the background pixels untouched, and FillPath fills with the winding
  // rule.
  SetPolyFillMode(t->dc, WINDING);
  return kDrw2DibDone;
}

// The drawing state of the records.
class Painter {
 public:
  explicit Painter(Target* t) : t_(t) { Pen(0, 0, 0, 1); }
  ~Painter() {
    SelectObject(t_->dc, GetStockObject(BLACK_PEN));
    SelectObject(t_->dc, GetStockObject(WHITE_BRUSH));
    if (pen_) DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
  }

  // Hundredths of a pixel, y up from the bottom row, to device pixels.
  MathPt At(double x, double y) const {
    // With height 1000, (12345, 240) gives x 123 and y 999 - 2 = 997.
    return {double(Math_RoundHalfAway(x / 100)), double(t_->height - 1 - Math_RoundHalfAway(y / 100))};
  }
  double Px(double v) const { return double(Math_RoundHalfAway(v / 100)); }

  void Pen(int r, int g, int b, long width) {
    colour_ = Nearest(r, g, b);
    width_ = width < 1 ? 1 : width;
    HPEN pen;
    if (width_ == 1) {
      pen = CreatePen(PS_SOLID, 1, colour_);
    } else {
      LOGBRUSH lb{BS_SOLID, colour_, 0};
      // Wider pens are geometric, with round ends and joins.
      pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, DWORD(width_), &lb, 0, nullptr);
    }
    HBRUSH brush = CreateSolidBrush(colour_);
    // The new pen and brush are selected before the old ones are deleted, so an object selected in
    // the DC is never deleted.
    SelectObject(t_->dc, pen);
    SelectObject(t_->dc, brush);
    if (pen_) DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
    pen_ = pen;
    brush_ = brush;
    SetTextColor(t_->dc, colour_);
  }
  void LineType(int type, double pitch) {
    // Only type 1 draws dots; the other types draw solid lines. The pitch is at least 2 pixels.
    dotted_ = type == 1;
    pitch_ = std::max(2.0, Px(pitch));
    phase_ = 0;
  }
  void Dot(MathPt p) {
    if (width_ == 1) {
      SetPixel(t_->dc, int(p.x), int(p.y), colour_);
      return;
    }
    // A round dot of the pen's width, filled in its colour.
    HGDIOBJ old = SelectObject(t_->dc, GetStockObject(NULL_PEN));
    const double r = width_ / 2.0;
    // Ellipse leaves out the right and bottom edges, hence the +1. Width 4 at (10, 10) gives the
    // box 8,8 to 13,13.
    Ellipse(t_->dc, int(std::lround(p.x - r)), int(std::lround(p.y - r)), int(std::lround(p.x + r)) + 1,
            int(std::lround(p.y + r)) + 1);
    SelectObject(t_->dc, old);
  }
  void Line(MathPt a, MathPt b) {
    if (in_path_) {
      // Inside a fill, a segment that continues from the last end extends the same figure; only a
      // jump moves the pen.
      if (!have_end_ || a.x != end_.x || a.y != end_.y) MoveToEx(t_->dc, int(a.x), int(a.y), nullptr);
      LineTo(t_->dc, int(b.x), int(b.y));
      end_ = b;
      have_end_ = true;
      return;
    }
    if (!dotted_) {
      Gdi_DrawLine(t_->dc, &a, &b);
      return;
    }
    // Dots every pitch; the phase runs on when the piece starts where the
    // last one ended.
    if (!have_end_ || a.x != end_.x || a.y != end_.y) phase_ = 0;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    double at = phase_;
    for (; at <= length; at += pitch_) {
      const double f = length > 0 ? at / length : 0;
      Dot({std::round(a.x + (b.x - a.x) * f), std::round(a.y + (b.y - a.y) * f)});
    }
    phase_ = at - length;
    end_ = b;
    have_end_ = true;
  }
  void Arc(MathPt a, MathPt m, MathPt b) {
    Gdi_DrawArc3P(t_->dc, &a, &m, &b);
    // Arcs and circles break the chain: the next dotted line restarts its phase, and the next path
    // line moves the pen first.
    have_end_ = false;
  }
  void Circle(MathPt c, double r) {
    Gdi_DrawCircle(t_->dc, &c, r);
    have_end_ = false;
  }
  void FillStart() {
    // A fill started while another is open drops the unfinished path.
    if (in_path_) AbortPath(t_->dc);
    BeginPath(t_->dc);
    in_path_ = true;
    have_end_ = false;
  }
  void FillEnd() {
    if (!in_path_) return;
    in_path_ = false;
    have_end_ = false;
    EndPath(t_->dc);
    // The path is filled with the current brush and not outlined.
    FillPath(t_->dc);
  }
  // A TrueType text as the monitor sets it (Text_OutTrueType): the
  // characters spread between the ends of the base line, each hanging from
  // its top-left corner one cell height above it.
  void Text(const std::string& face, double width, double height, bool italic, MathPt start, MathPt end,
            const std::string& text) {
    // Texts under one pixel high or with no characters draw nothing.
    if (height < 1 || text.empty()) return;
    Text_OutTrueType(t_->dc, face.c_str(), italic ? 1 : 0, text.data(), int(text.size()), start, end, height, width);
  }

 private:
  // Palette targets draw in their nearest entry (squared distance, the
  // first of equals). A pen that is not white never takes a white entry
  // while there is another: on a target of few colours (a one-bit band of
  // white and one ink) a light pen would vanish.
  COLORREF Nearest(int r, int g, int b) const {
    // Targets above 8 bits, or with no palette, take the exact colour.
    if (t_->bits > 8 || t_->palette.empty()) return RGB(r, g, b);
    const auto white = [](int red, int green, int blue) { return red == 255 && green == 255 && blue == 255; };
    const bool ink = !white(r, g, b);
    long best = -1;
    COLORREF pick = RGB(255, 255, 255);
    for (const RGBQUAD& q : t_->palette) {
      // For example, with a palette of black and white, a pen of (250, 250, 250) becomes black. If
      // every entry is white, the pick stays white.
      if (ink && white(q.rgbRed, q.rgbGreen, q.rgbBlue)) continue;
      const long d = long(q.rgbRed - r) * (q.rgbRed - r) + long(q.rgbGreen - g) * (q.rgbGreen - g) +
                     long(q.rgbBlue - b) * (q.rgbBlue - b);
      if (best < 0 || d < best) best = d, pick = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    return pick;
  }

  Target* t_;
  HPEN pen_ = 0;
  HBRUSH brush_ = 0;
  COLORREF colour_ = 0;
  long width_ = 1;
  bool dotted_ = false;
  double pitch_ = 2, phase_ = 0;
  MathPt end_{0, 0};
  bool have_end_ = false;
  bool in_path_ = false;
};

// True only for exactly n numbers and no tail.
bool Count(const Fields& f, size_t n) { return f.numbers.size() == n && f.tail.empty(); }

// One record; false when it cannot be read.
bool Record(const std::string& line, Painter* p, std::string* face, double cell[2], bool* italic) {
  Fields f;
  // Position 5 is read as a decimal, and a line with no numbers is rejected.
  if (!Split(line, &f, 5) || f.numbers.empty()) return false;
  const auto& n = f.numbers;
  // The first number selects the record kind; each case checks its field count and ranges before
  // drawing or changing state.
  switch (static_cast<long>(n[0])) {
    case 0:
      if (!Count(f, 5)) return false;
      for (int i = 1; i <= 3; ++i)
        if (n[i] < 0 || n[i] > 255) return false;
      if (n[4] < 1) return false;
      p->Pen(int(n[1]), int(n[2]), int(n[3]), long(n[4]));
      return true;
    case -2:
      if (!Count(f, 5) || n[1] < 0 || n[1] > 4) return false;
      p->LineType(int(n[1]), n[2]);
      return true;
    case 1:
      if (!Count(f, 3)) return false;
      p->Dot(p->At(n[1], n[2]));
      return true;
    case 2:
      if (!Count(f, 5)) return false;
      p->Line(p->At(n[1], n[2]), p->At(n[3], n[4]));
      return true;
    case 3:
      if (!Count(f, 7)) return false;
      p->Arc(p->At(n[1], n[2]), p->At(n[3], n[4]), p->At(n[5], n[6]));
      return true;
    case 4:
      if (!Count(f, 4)) return false;
      p->Circle(p->At(n[1], n[2]), p->Px(n[3]));
      return true;
    case 16:
      // A fill record has four numbers and the tail ST or ED.
      if (n.size() != 4) return false;
      if (f.tail == "ST") p->FillStart();
      else if (f.tail == "ED") p->FillEnd();
      else return false;
      return true;
    case -10:
      // The face name is stored for later text records.
      return n.size() == 1 && Bracketed(f.tail, face);
    case -4:
      if (!Count(f, 3)) return false;
      // The text cell is width then height, converted to pixels and used by later text records.
      cell[0] = p->Px(n[1]);
      cell[1] = p->Px(n[2]);
      return true;
    case -41:
      if (!Count(f, 2)) return false;
      *italic = n[1] == 2;
      return true;
    case -42:
      // Accepted when well formed, with no effect.
      return Count(f, 2);
    case 7: {
      std::string text;
      // Six numbers, the last read as a decimal, and a bracketed text.
      if (n.size() != 6 || !Bracketed(f.tail, &text)) return false;
      p->Text(*face, cell[0], cell[1], *italic, p->At(n[1], n[2]), p->At(n[3], n[4]), text);
      return true;
    }
  }
  // Any record kind not listed is malformed.
  return false;
}

}  // namespace

int Drw2Dib_Draw(const char* primitive_file, std::string* why) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(crt_fopen(primitive_file, "rb"), std::fclose);
  if (!f) {
    *why = std::string("cannot read the primitive file ") + primitive_file + ": " + Kernel_WhyNotRead(primitive_file);
    return kDrw2DibUnreadable;
  }
  return Drw2Dib_DrawStream(f.get(), primitive_file, why);
}

int Drw2Dib_DrawStream(std::FILE* f, const char* primitive_file, std::string* why) {
  LineReader lines(f);
  // Only the first head line is used here, as the target's path; all four must be present.
  std::string head[4];
  for (int i = 0; i < 4; ++i)
    if (!lines.Next(&head[i])) {
      *why = std::string(primitive_file) + ":" + std::to_string(i + 1) + ": the file ends within its four head lines";
      return kDrw2DibMalformed;
    }
  // The Painter is declared after the Target, so it is destroyed first and puts stock objects back
  // while the DC still exists.
  Target target;
  const int rc = OpenTarget(head[0], &target, why);
  if (rc != kDrw2DibDone) return rc;
  Painter painter(&target);
  std::string line, face;
  double cell[2] = {0, 0};
  bool italic = false;
  for (long number = 5; lines.Next(&line); ++number) {
    if (!Record(line, &painter, &face, cell, &italic)) {
      *why = std::string(primitive_file) + ":" + std::to_string(number) + ": malformed record: " + line;
      return kDrw2DibMalformed;
    }
  }
  // Next returns false both at the end and on an error, so the error is checked here.
  if (lines.Failed()) {
    *why = std::string("cannot read the primitive file ") + primitive_file;
    return kDrw2DibUnreadable;
  }
  // A fill left open at the end of the file is still drawn.
  painter.FillEnd();
  return kDrw2DibDone;
}

int Drw2Dib_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  int rc = 0;
  if (!RastStage_OneFileArgument(argc, argv, kDrw2DibProgram, "one primitive file is needed", kDrw2DibArguments, &rc))
    return rc;
  std::string why;
  return RastStage_Report(kDrw2DibProgram, Drw2Dib_Draw(argv[1], &why), why);
}
