// vekdev sheet OUT.png: one picture of the root's drawing data (the three
// stroke-font kinds side by side, symbols, line symbols, marks, fill patterns
// and the paint palette), so a reviewer sees at a glance that the generated
// data draws as intended. Labels are TrueType; everything else is drawn from
// the data files themselves.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drawlib/paint.h"
#include "drawlib/str_font.h"
#include "drawlib/symbols.h"
#include "tools/machines/vekdev/vekdev_commands.h"
#include "maker/settings/settings.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/gdi_text.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

constexpr int kWidth = 2400;
constexpr int kHeight = 1800;
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kLabel = RGB(40, 40, 120);
constexpr COLORREF kFrame = RGB(190, 190, 190);
constexpr double kPi = 3.14159265358979323846;

// A white 24-bit DIB selected into a memory DC.
class Canvas {
 public:
  // A negative biHeight makes the DIB top-down, so row 0 is the top of the picture as drawn.
  Canvas(int width, int height) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(0);
    void* bits = nullptr;
    if (dc_) bitmap_ = CreateDIBSection(dc_, &bmi, DIB_RGB_COLORS, &bits, 0, 0);
    // If the DC or DIB section cannot be made, nothing is selected or filled and ok() reports
    // false; the destructor releases whatever was made.
    if (!bitmap_) return;
    old_bitmap_ = SelectObject(dc_, bitmap_);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT all{0, 0, width, height};
    FillRect(dc_, &all, white);
    DeleteObject(white);
    // Text is drawn without a background box, so labels over frames or swatches do not blank them.
    SetBkMode(dc_, TRANSPARENT);
  }
  ~Canvas() {
    // The old bitmap is selected back before the DC and the DIB are deleted, so the DIB is no
    // longer held by the DC when it goes.
    if (old_bitmap_) SelectObject(dc_, old_bitmap_);
    if (dc_) DeleteDC(dc_);
    if (bitmap_) DeleteObject(bitmap_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  bool ok() const { return bitmap_ != 0; }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }

 private:
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
  HGDIOBJ old_bitmap_ = 0;
};

// Selects a new object for the scope and deletes it afterwards.
class Selected {
 public:
  // Owns object: it is selected in for the scope and deleted at the end; a null object is neither
  // selected nor deleted.
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object) {
    if (object_) old_ = SelectObject(dc_, object_);
  }
  ~Selected() {
    if (old_) SelectObject(dc_, old_);
    if (object_) DeleteObject(object_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_ = 0;
};

HFONT LabelFont(int pixels, bool bold) {
  // A negative height asks for a character height of that many pixels; the Shift-JIS character set
  // lets the CP932 labels render.
  return CreateFontA(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                     "ＭＳ ゴシック");
}

// A CP932 label with its top left at (x, y).
void Label(HDC dc, int x, int y, const std::string& text, int pixels = 16, bool bold = false,
           COLORREF color = kLabel) {
  Selected font(dc, LabelFont(pixels, bold));
  SetTextColor(dc, color);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

void Heading(HDC dc, int x, int y, const std::string& text) { Label(dc, x, y, text, 22, true, kInk); }

void Frame(HDC dc, int left, int top, int right, int bottom) {
  // A width-0 pen draws one pixel wide; the null brush leaves the inside of the rectangle
  // unpainted.
  Selected pen(dc, CreatePen(PS_SOLID, 0, kFrame));
  Selected brush(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, left, top, right, bottom);
}

POINT Pt(double x, double y) { return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))}; }

// Drawing in a unit space: device = origin + unit * (x, -y) (y up).
struct Place {
  double x0, y0, unit;
  // With x0 100, y0 200 and unit 50, At(1, 1) gives (150, 150): a positive y moves up the screen.
  POINT At(double x, double y) const { return Pt(x0 + x * unit, y0 - y * unit); }
};

void Segment(HDC dc, POINT a, POINT b) {
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
}

void Dot(HDC dc, POINT p) {
  Ellipse(dc, p.x - 2, p.y - 2, p.x + 3, p.y + 3);
}

void Circle(HDC dc, double cx, double cy, double r) {
  std::vector<POINT> points;
  // One segment per pixel of radius, clamped to 24..96: a radius-10 circle gets 24 segments, a
  // radius-200 one 96; steps + 1 points close it.
  const int steps = std::clamp(static_cast<int>(r), 24, 96);
  for (int i = 0; i <= steps; ++i) {
    const double a = 2 * kPi * i / steps;
    points.push_back(Pt(cx + r * std::cos(a), cy + r * std::sin(a)));
  }
  Polyline(dc, points.data(), static_cast<int>(points.size()));
}

// The arc from p1 through p2 to p3 (device points); three points in a row
// give the two lines.
void ArcThrough(HDC dc, double x1, double y1, double x2, double y2, double x3, double y3) {
  // d is zero exactly when the three points are collinear; below 1e-9 they are drawn as two lines.
  const double d = 2 * (x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2));
  if (std::fabs(d) < 1e-9) {
    Segment(dc, Pt(x1, y1), Pt(x2, y2));
    Segment(dc, Pt(x2, y2), Pt(x3, y3));
    return;
  }
  const double s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2, s3 = x3 * x3 + y3 * y3;
  const double cx = (s1 * (y2 - y3) + s2 * (y3 - y1) + s3 * (y1 - y2)) / d;
  const double cy = (s1 * (x3 - x2) + s2 * (x1 - x3) + s3 * (x2 - x1)) / d;
  const double r = std::hypot(x1 - cx, y1 - cy);
  auto angle = [&](double x, double y) { return std::atan2(y - cy, x - cx); };
  auto ccw = [](double from, double to) {
    // ccw gives the sweep from one angle to another in the direction of increasing angle,
    // normalised into 0..2π.
    double sweep = std::fmod(to - from, 2 * kPi);
    return sweep < 0 ? sweep + 2 * kPi : sweep;
  };
  const double a1 = angle(x1, y1);
  double sweep = ccw(a1, angle(x3, y3));
  // For a1 0 and p3 at π/2 the sweep is π/2; if p2 lies at π, its sweep π exceeds that, so the arc
  // runs the other way with sweep −3π/2 and still passes p2.
  if (ccw(a1, angle(x2, y2)) > sweep) sweep -= 2 * kPi;  // p2 lies the other way round
  std::vector<POINT> points;
  const int steps = 48;
  for (int i = 0; i <= steps; ++i) {
    const double a = a1 + sweep * i / steps;
    points.push_back(Pt(cx + r * std::cos(a), cy + r * std::sin(a)));
  }
  Polyline(dc, points.data(), static_cast<int>(points.size()));
}

// One stroke of a symbol; `to_device` takes symbol units to a device point
// and `unit` is the device length of one unit (a circle's radius).
template <typename ToDevice>
void DrawSymbStroke(HDC dc, const SymbStroke& s, ToDevice to_device, double unit) {
  const POINT p1 = to_device(s.x1, s.y1), p2 = to_device(s.x2, s.y2), p3 = to_device(s.x3, s.y3);
  switch (s.kind) {
    // Kind 1 is a dot, 2 a segment, 3 an arc through three points, 4 a circle whose radius is x2
    // units; any other kind draws nothing.
    case 1: Dot(dc, p1); break;
    case 2: Segment(dc, p1, p2); break;
    case 3: ArcThrough(dc, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y); break;
    case 4: Circle(dc, p1.x, p1.y, s.x2 * unit); break;
    default: break;
  }
}

void DrawSymbStroke(HDC dc, const Place& at, const SymbStroke& s) {
  DrawSymbStroke(dc, s, [&](double x, double y) { return at.At(x, y); }, at.unit);
}

// ---- stroke fonts ----------------------------------------------------------

// One character of each kind in a cell of `cell` pixels, `per_row` to a
// row; returns the number of rows used.
int DrawStrokeText(HDC dc, int kind, int x, int y, int cell, int per_row, int row_height, const std::string& text) {
  int column = 0, row = 0;
  for (size_t i = 0; i < text.size();) {
    // A CP932 lead byte with a byte after it makes a two-byte character; a lead byte at the very
    // end is taken alone.
    const size_t length = Kernel_IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    // Wrapping happens before a character is drawn, so row ends as the index of the last row used,
    // and an empty text still counts as one row.
    if (column == per_row) column = 0, ++row;
    // Cells are cell + 2 pixels apart; the origin sits at the bottom of the cell and one glyph
    // unit is cell pixels.
    const Place at{x + column * (cell + 2.0), y + row * row_height + static_cast<double>(cell), double(cell)};
    StrFont_DrawGlyph(kind, text.c_str() + i);
    int pen = 0;
    double gx = 0, gy = 0;
    // Strokes come until the reader returns false or the end pen; a draw pen lines to the point,
    // any other pen moves there.
    while (StrFont_NextStroke(&pen, &gx, &gy) && pen != kStrFontPenEnd) {
      const POINT p = at.At(gx, gy);
      if (pen == kStrFontPenDraw)
        LineTo(dc, p.x, p.y);
      else
        MoveToEx(dc, p.x, p.y, nullptr);
    }
    ++column;
    i += length;
  }
  return row + 1;
}

void StrokeFonts(HDC dc, int top) {
  Heading(dc, 20, top, "ストローク文字 (stroke fonts): 種類 0 KANJI.  種類 1 JIS.KEY/DAT  種類 2 KANGI.KEY/DAT");
  std::string ascii;
  // The 95 printable ASCII characters, 32..126; at 29 per row they take four rows.
  for (int c = 32; c < 127; ++c) ascii.push_back(static_cast<char>(c));
  const std::vector<std::pair<const char*, std::string>> lines = {
      {"ASCII", ascii},
      {"数字", "0123456789 +-.,:/() -20.5"},
      {"ひらがな", "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわゐゑをん"},
      {"", "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょゎ゛゜ー。、"},
      {"カタカナ", "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヰヱヲン"},
      {"", "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポァィゥェォッャュョヮ"},
      {"漢字, 未登録", "日円年大国人東中本京出時上者十一二三四五六七八九 測"},
  };
  // Each font kind gets a column 770 pixels wide starting at 96, so kinds 0, 1 and 2 start at x
  // 96, 866 and 1636.
  constexpr int kCell = 24, kPerRow = 29, kRowHeight = 30, kColumn = 770, kLeft = 96;
  Selected pen(dc, CreatePen(PS_SOLID, 0, kInk));
  for (int kind = 0; kind < kStrFontKinds; ++kind) {
    const int x = kLeft + kind * kColumn;
    static const char* const kNames[] = {"0: KANJI.", "1: JIS", "2: KANGI"};
    Label(dc, x, top + 32, std::string("種類 ") + kNames[kind], 18, true, kInk);
    int y = top + 58;
    for (const auto& [name, text] : lines) {
      if (kind == 0 && *name) Label(dc, 8, y + 6, name, 14);
      // y moves down by the rows that text actually used, so the next line starts below it in each
      // column.
      y += kRowHeight * DrawStrokeText(dc, kind, x, y, kCell, kPerRow, kRowHeight, text);
    }
    if (kind > 0) {
      Selected rule(dc, CreatePen(PS_SOLID, 0, kFrame));
      Segment(dc, POINT{x - 10, top + 32}, POINT{x - 10, y});
    }
  }
}

// ---- symbols, marks, line symbols ------------------------------------------

std::string HeaderName(const SymbTable& table) {
  // The name is read from the header record at the current index position; it may fill its field
  // with no terminating NUL, so strnlen bounds the copy.
  const int header = table.index[table.index_position].first_record;
  const char* name = table.data[header].header.name;
  return std::string(name, strnlen(name, sizeof table.data[header].header.name));
}

bool Symbols(HDC dc, const std::string& folder, int top) {
  Heading(dc, 20, top, "記号 SYMBSEAT (番号と名前)");
  SymbTable table;
  // A symbol table that cannot be opened gives a red note in place of the row and false for the
  // sheet's result.
  if (Symb_Open(&table, (folder + "\\SYMBSEAT").c_str()) != 0) {
    Label(dc, 40, top + 40, "SYMBSEAT を読めません", 18, false, RGB(200, 0, 0));
    return false;
  }
  constexpr int kCell = 86, kUnit = 50;
  int column = 0;
  Selected pen(dc, CreatePen(PS_SOLID, 0, kInk));
  // Numbers 1..999 are tried; a number Symb_Find does not find (result 0 or less) takes no cell.
  for (int number = 1; number < 1000; ++number) {
    double first = 0, second = 0;
    if (Symb_Find(&table, number, 0, &first, &second) <= 0) continue;
    const std::string name = HeaderName(table);
    const int x = 20 + column * kCell;
    Frame(dc, x + 4, top + 34, x + kCell - 4, top + 34 + kUnit + 20);
    const Place at{x + kCell / 2.0, top + 44 + kUnit / 2.0, double(kUnit)};
    SymbStroke stroke;
    while (Symb_NextStroke(&table, &stroke)) DrawSymbStroke(dc, at, stroke);
    Label(dc, x + 6, top + 34 + kUnit + 24, std::to_string(number), 14, true, kInk);
    Label(dc, x + 6, top + 34 + kUnit + 42, name, 13);
    // Stops when one more cell would pass x 2380 (kWidth - 20): after 27 symbols, 27 × 86 + 86 =
    // 2408, so at most 27 are shown.
    if (++column * kCell + kCell > kWidth - 20) break;
  }
  Symb_Close(&table);
  return true;
}

void Marks(HDC dc, int left, int top) {
  Heading(dc, left, top, "マーク 1..15");
  constexpr int kCell = 78, kSize = 40, kPerRow = 5;
  Selected pen(dc, CreatePen(PS_SOLID, 0, kInk));
  for (int kind = 1; kind <= 15; ++kind) {
    // Five marks to a row: kind 7 is column 1, row 1, at x = left + 78 and y = top + 34 + 86.
    const int x = left + ((kind - 1) % kPerRow) * kCell, y = top + 34 + ((kind - 1) / kPerRow) * (kCell + 8);
    Frame(dc, x, y, x + kCell - 8, y + kCell - 20);
    const Place at{x + (kCell - 8) / 2.0, y + (kCell - 20) / 2.0, 1.0};
    Mark_Begin(kind, kSize, 0, 0);
    MarkStroke m;
    while (Mark_NextStroke(&m)) {
      switch (m.kind) {
        case 1: Dot(dc, at.At(m.x1, m.y1)); break;
        case 2: Segment(dc, at.At(m.x1, m.y1), at.At(m.x2, m.y2)); break;
        case 4: {
          const POINT c = at.At(m.x1, m.y1);
          Circle(dc, c.x, c.y, m.x2);
          break;
        }
        default: break;
      }
    }
    Label(dc, x + 2, y + kCell - 18, std::to_string(kind), 13, true, kInk);
  }
}

// The symbol's unit repeated along each leg of a bent line; `first` of the
// header is the repeat length and `second` the band width, both in mm.
void AlongLine(HDC dc, SymbTable* table, const std::vector<POINT>& path, double px_per_mm, double repeat) {
  std::vector<SymbStroke> unit;
  SymbStroke stroke;
  while (Symb_NextStroke(table, &stroke)) unit.push_back(stroke);
  // A repeat of 0 or less would never advance the loop below, so it becomes 1 mm.
  if (repeat <= 0) repeat = 1;
  for (size_t leg = 0; leg + 1 < path.size(); ++leg) {
    const double dx = path[leg + 1].x - path[leg].x, dy = path[leg + 1].y - path[leg].y;
    const double length = std::hypot(dx, dy) / px_per_mm;
    if (length <= 0) continue;
    const double ux = dx / (length * px_per_mm), uy = dy / (length * px_per_mm);
    // Local y up is the left-hand normal of the direction on screen.
    const double nx = uy, ny = -ux;
    auto map = [&](double along, double x, double y) {
      const double a = (along + x) * px_per_mm, b = y * px_per_mm;
      return Pt(path[leg].x + ux * a + nx * b, path[leg].y + uy * a + ny * b);
    };
    // Only whole repeats that fit are drawn: a 360-pixel leg at 6 px/mm is 60 mm, and with repeat
    // 7 copies start at 0, 7, …, 49, eight in all; the rest of the leg stays empty.
    for (double along = 0; along + repeat <= length + 1e-6; along += repeat) {
      const auto to_device = [&](double x, double y) { return map(along, x, y); };
      for (const SymbStroke& s : unit) DrawSymbStroke(dc, s, to_device, px_per_mm);
    }
  }
}

bool LineSymbols(HDC dc, const std::string& folder, int left, int top) {
  Heading(dc, left, top, "線記号 LSYMSEAT (繰返し長 / 帯幅 mm)");
  SymbTable table;
  if (Symb_Open(&table, (folder + "\\LSYMSEAT").c_str()) != 0) {
    Label(dc, left + 20, top + 40, "LSYMSEAT を読めません", 18, false, RGB(200, 0, 0));
    return false;
  }
  constexpr double kPxPerMm = 6;
  constexpr int kRow = 52;
  int row = 0;
  Selected pen(dc, CreatePen(PS_SOLID, 0, kInk));
  // At most five line symbols, the first five numbers found, in rows 52 pixels apart.
  for (int number = 1; number < 1000 && row < 5; ++number) {
    double repeat = 0, band = 0;
    if (Symb_Find(&table, number, 0, &repeat, &band) <= 0) continue;
    const int y = top + 64 + row * kRow;
    char text[64];
    std::snprintf(text, sizeof text, "%d ", number);
    std::string label(text);
    label.append(HeaderName(table));
    std::snprintf(text, sizeof text, " %g / %g", repeat, band);
    label.append(text);
    Label(dc, left, y - 12, label, 14);
    const int x = left + 230;
    // a straight leg, then a rising one: the unit follows the line's direction
    AlongLine(dc, &table, {POINT{x, y}, POINT{x + 360, y}, POINT{x + 560, y - 30}}, kPxPerMm, repeat);
    ++row;
  }
  Symb_Close(&table);
  return true;
}

// ---- patterns and palette --------------------------------------------------

void DensitySwatch(HDC dc, const RECT& r, int percent) {
  const HBITMAP brush = Paint_DensityBrush(percent);
  uint8_t bits[16] = {};  // eight rows padded to 16 bits
  // Sixteen bytes hold eight pattern rows of two bytes each; only the first byte of a row is used,
  // and a short read draws nothing.
  const bool read = brush && GetBitmapBits(brush, sizeof bits, bits) == sizeof bits;
  if (brush) DeleteObject(brush);
  // Each pixel then tests one pattern bit: at offset (5, 3) from the corner, row 3 / 2 = 1 is byte
  // 2 and column 5 / 2 = 2 is bit 0x20; a set bit is inked, a clear one stays white.
  if (!read) return;
  // two device pixels per pattern bit, so the dots stay visible in the PNG
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (bits[((y - r.top) / 2) % 8 * 2] & (0x80 >> (((x - r.left) / 2) % 8))) SetPixelV(dc, x, y, kInk);
}

void HatchLines(HDC dc, const RECT& r, double angle, double pitch_px) {
  // A pitch under 2 pixels is raised to 2, so the line count stays bounded and a pitch of 0 cannot
  // loop forever.
  if (pitch_px < 2) pitch_px = 2;
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  // reach is the diagonal, so lines at offsets −reach..reach, each 2 × reach long, cover the
  // rectangle at any angle; the caller clips them.
  const double reach = std::hypot(r.right - r.left, r.bottom - r.top);
  const double dx = std::cos(angle), dy = -std::sin(angle);  // y up on paper
  const double nx = -dy, ny = dx;
  for (double off = -reach; off <= reach; off += pitch_px) {
    const double px = cx + nx * off, py = cy + ny * off;
    Segment(dc, Pt(px - dx * reach, py - dy * reach), Pt(px + dx * reach, py + dy * reach));
  }
}

bool Patterns(HDC dc, int top) {
  Heading(dc, 20, top, "塗り模様 PPATTERN.FIL (番号: 濃度 % / 角度 ピッチ mm)");
  if (!PPattern_Load()) {
    Label(dc, 40, top + 40, "PPATTERN.FIL を読めません", 18, false, RGB(200, 0, 0));
    return false;
  }
  constexpr int kCell = 146, kPerRow = 16, kSwatchW = 132, kSwatchH = 64;
  constexpr double kPxPerMm = 6;
  int n = 0;
  Selected pen(dc, CreatePen(PS_SOLID, 0, kInk));
  for (int number = 1; number <= kPPatternMax; ++number) {
    int kind = 0, density = 0;
    double angle = 0, pitch = 0, width = 0;
    PPattern_Get(number, &kind, &density, &angle, &pitch, &width);
    if (kind < 1 || kind > 3) continue;
    // Drawn patterns are packed 16 to a row, 146 pixels apart, rows 94 pixels apart, so a skipped
    // number leaves no gap.
    const int x = 20 + (n % kPerRow) * kCell, y = top + 34 + (n / kPerRow) * (kSwatchH + 30);
    const RECT r{x, y, x + kSwatchW, y + kSwatchH};
    char text[64];
    if (kind == 1) {
      DensitySwatch(dc, r, density);
      std::snprintf(text, sizeof text, "%d: %d%%", number, density);
    } else {
      // The clip is narrowed to the swatch and put back by RestoreDC, so the long hatch lines stay
      // inside it.
      SaveDC(dc);
      IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
      HatchLines(dc, r, angle, pitch * kPxPerMm);
      if (kind == 3) HatchLines(dc, r, angle + kPi / 2, pitch * kPxPerMm);
      RestoreDC(dc, -1);
      // The angle is held in radians and printed in degrees, with an x for kind 3: number 5 with
      // angle π/4 and pitch 2 reads "5: x45° 2mm".
      std::snprintf(text, sizeof text, "%d: %s%g° %gmm", number, kind == 3 ? "x" : "", angle * 180 / kPi,
                    pitch);
    }
    Frame(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    Label(dc, x, y + kSwatchH + 4, text, 13);
    ++n;
  }
  PPattern_Free();
  return n > 0;
}

bool Palette(HDC dc, int top) {
  Heading(dc, 20, top, "塗り色 HPCPAINT (0..255)");
  if (!VekDev_Read_HPCPAINT()) {
    Label(dc, 40, top + 40, "HPCPAINT を読めません", 18, false, RGB(200, 0, 0));
    return false;
  }
  constexpr int kPerRow = 32, kCellW = 73, kCellH = 58;
  // Cells are placed by number, not by count, so a colour whose RGB cannot be read leaves an empty
  // cell: number 40 sits at column 8, row 1, x 604.
  for (int number = 0; number < kPaintColours; ++number) {
    uint8_t red = 0, green = 0, blue = 0;
    if (!VekDev_Read_HPCPAINT_RGB(number, &red, &green, &blue)) continue;
    const int x = 20 + (number % kPerRow) * kCellW, y = top + 34 + (number / kPerRow) * kCellH;
    const RECT r{x, y, x + kCellW - 6, y + kCellH - 20};
    HBRUSH brush = CreateSolidBrush(RGB(red, green, blue));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    Frame(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    Label(dc, x, y + kCellH - 19, std::to_string(number), 13, false, kInk);
  }
  VekDev_Free_HPCPAINT();
  return true;
}

int RunSheet(int argc, char** argv) {
  if (argc != 1)
    return VekDev_BadArguments(argc == 0 ? "sheet needs OUT.png" : std::string("unknown argument '") + argv[1] + "'");
  // The argument is a path as the suite takes it (Windows or native).
  const auto out = Kernel_OutputPath("vekdev sheet", argv[0]);
  if (!out) return 1;
  char fonts[MAX_PATH] = "", symbols[MAX_PATH] = "";
  // Stroke fonts are required: without a font folder or loaded fonts nothing is drawn and the exit
  // code is 1.
  if (!VekIni_GetFontDir(fonts) || !StrFont_LoadAll(fonts)) {
    VekDev_Err(std::string("vekdev sheet: no stroke fonts in ") + fonts + "\n");
    return 1;
  }
  // The symbol folder's result is not checked; an unusable folder shows as the red notes of
  // Symbols and LineSymbols.
  VekIni_GetSymbolDir(symbols);

  Canvas canvas(kWidth, kHeight);
  if (!canvas.ok()) {
    StrFont_Close();
    VekDev_Err("vekdev sheet: cannot make the picture\n");
    return 1;
  }
  HDC dc = canvas.dc();
  // Sections are placed top to bottom at fixed y values (10, 500, 676, 980, 1210), with marks and
  // line symbols side by side; a taller section means moving the ones below.
  StrokeFonts(dc, 10);
  bool complete = Symbols(dc, symbols, 500);
  Marks(dc, 20, 676);
  // The section call comes before && complete, so an earlier failure does not short-circuit the
  // later sections away.
  complete = LineSymbols(dc, symbols, 470, 676) && complete;
  complete = Patterns(dc, 980) && complete;
  complete = Palette(dc, 1210) && complete;
  StrFont_Close();

  errno = 0;
  if (!gdi::WritePng(canvas.bitmap(), *out)) return Kernel_PrintWriteError("vekdev sheet", argv[0], errno);
  if (!complete) {
    // The picture is written for a look, but a missing table is a failure.
    VekDev_Err("vekdev sheet: some data of the root is missing (see the sheet)\n");
    return 1;
  }
  return 0;
}

const VekDevCommandRegistrar kSheet({"sheet", "OUT.png", RunSheet});

}  // namespace
