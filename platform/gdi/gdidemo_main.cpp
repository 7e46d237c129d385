// gdidemo: one test picture (figures, pens, hatches, blits, text) drawn
// into a DIB (--png) and onto an A4 page through the vector backend
// (--pdf), so both backends can be looked at side by side.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/vector_dc.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

// The picture is laid out in 0.1 mm on a 210 x 297 mm sheet.
constexpr int kSheetW = 2100, kSheetH = 2970;

// Owns a memory DC with a DIB section selected into it. bits points at the pixels when creation
// succeeded and stays null otherwise, so callers test bits or bmp before drawing.
struct MemDib {
  HDC dc = 0;
  HBITMAP bmp = 0;
  HGDIOBJ old = 0;
  void* bits = nullptr;
  MemDib(int w, int h, int bpp) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[2];
    } bmi{};
    bmi.h.biSize = sizeof(BITMAPINFOHEADER);
    bmi.h.biWidth = w;
    // A negative height makes the DIB top-down, so row y starts at bits + y * stride, which Blits
    // relies on.
    bmi.h.biHeight = -h;
    bmi.h.biPlanes = 1;
    bmi.h.biBitCount = static_cast<WORD>(bpp);
    // Entry 0 stays zero (black) and entry 1 is white; the table is declared used only for 1 bit
    // per pixel.
    bmi.colors[1] = RGBQUAD{255, 255, 255, 0};
    if (bpp == 1) bmi.h.biClrUsed = 2;
    dc = CreateCompatibleDC(0);
    bmp = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS, &bits, 0, 0);
    if (bmp) old = SelectObject(dc, bmp);
  }
  // The bitmap selected at construction is put back before the DC goes, so the DIB section is no
  // longer selected when it is deleted.
  ~MemDib() {
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    if (bmp) DeleteObject(bmp);
  }
};

// Takes ownership of pen and brush. Either may be null (creation failed), and is then neither
// selected nor deleted. Both are deselected before deletion, so the DC never holds a deleted
// object. The lambdas passed in capture nothing, which lets them convert to the plain function
// pointer.
void WithObjects(HDC dc, HGDIOBJ pen, HGDIOBJ brush, void (*draw)(HDC)) {
  HGDIOBJ op = pen ? SelectObject(dc, pen) : 0, ob = brush ? SelectObject(dc, brush) : 0;
  draw(dc);
  if (op) SelectObject(dc, op);
  if (ob) SelectObject(dc, ob);
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
}

void Figures(HDC dc) {
  WithObjects(dc, CreatePen(PS_SOLID, 0, RGB(0, 0, 0)), CreateSolidBrush(RGB(230, 40, 40)),
              [](HDC d) { Rectangle(d, 150, 400, 550, 700); });
  WithObjects(dc, CreatePen(PS_SOLID, 12, RGB(0, 0, 160)), CreateSolidBrush(RGB(120, 180, 255)),
              [](HDC d) { Ellipse(d, 650, 400, 1050, 700); });
  WithObjects(dc, CreatePen(PS_SOLID, 0, RGB(0, 100, 0)), CreateSolidBrush(RGB(140, 220, 140)), [](HDC d) {
    RoundRect(d, 1150, 400, 1450, 700, 100, 100);
    // The radials end at the right middle and the top middle of the box, so the pie's arc runs
    // between those two points in the DC's arc direction.
    Pie(d, 1550, 400, 1950, 700, 1950, 550, 1750, 400);
  });
  // A square with a square hole: ALTERNATE leaves the hole.
  WithObjects(dc, CreatePen(PS_SOLID, 0, RGB(0, 0, 0)), CreateSolidBrush(RGB(250, 200, 60)), [](HDC d) {
    POINT pts[8] = {{150, 800}, {550, 800}, {550, 1200}, {150, 1200}, {250, 900}, {450, 900}, {450, 1100}, {250, 1100}};
    INT counts[2] = {4, 4};
    SetPolyFillMode(d, ALTERNATE);
    PolyPolygon(d, pts, counts, 2);
    // Both radial points sit 100 units below the box top, on the right and left edges, so the
    // chord's line runs at y = 900.
    Chord(d, 650, 800, 1050, 1200, 1050, 900, 650, 900);
  });
}

void Hatches(HDC dc) {
  // An opaque background fills the gaps between hatch lines with pale yellow. The colour is put
  // back to white afterwards, but the mode stays opaque.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 200));
  for (int i = 0; i < 6; ++i) {
    // Indexes 0 to 5 pass through as the six hatch styles. Each 250-wide swatch starts 300 units
    // after the last, e.g. i = 2 spans 750 to 1000.
    HBRUSH b = CreateHatchBrush(i, RGB(0, 0, 200));
    RECT rc{150 + i * 300, 1300, 400 + i * 300, 1550};
    FillRect(dc, &rc, b);
    DeleteObject(b);
  }
  SetBkColor(dc, RGB(255, 255, 255));
}

void Lines(HDC dc) {
  static const int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  for (int i = 0; i < 5; ++i) {
    // Width 0 gives a one-pixel cosmetic pen; each style's line sits 40 units below the last.
    HPEN p = CreatePen(kStyles[i], 0, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, p);
    MoveToEx(dc, 150, 1650 + i * 40, nullptr);
    LineTo(dc, 1000, 1650 + i * 40);
    SelectObject(dc, old);
    DeleteObject(p);
  }
  LOGBRUSH lb{BS_SOLID, RGB(160, 0, 160), 0};
  // A geometric width of 20 logical units (2 mm), with flat ends and mitred corners, makes the
  // zigzag's joins show the miter.
  HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 20, &lb, 0, nullptr);
  HGDIOBJ old = SelectObject(dc, wide);
  POINT zig[5] = {{1100, 1850}, {1250, 1650}, {1400, 1850}, {1550, 1650}, {1700, 1850}};
  Polyline(dc, zig, 5);
  SelectObject(dc, old);
  DeleteObject(wide);
  HPEN red = CreatePen(PS_SOLID, 0, RGB(200, 0, 0));
  old = SelectObject(dc, red);
  // AngleArc first draws a straight line from the current point to the arc's start at angle 0,
  // here from (1800, 1750) to (1950, 1850), then sweeps 270 degrees around (1800, 1850).
  MoveToEx(dc, 1800, 1750, nullptr);
  AngleArc(dc, 1800, 1850, 150, 0, 270);
  POINT bez[4] = {{150, 2000}, {400, 1900}, {700, 2150}, {1000, 2000}};
  PolyBezier(dc, bez, 4);
  SelectObject(dc, old);
  DeleteObject(red);
}

void Blits(HDC dc) {
  // 64 pixels of 3 bytes make 192 bytes a row, already a multiple of 4, so the stride is 192
  // without padding.
  MemDib img(64, 64, 24);
  if (!img.bits) return;
  auto* px = static_cast<unsigned char*>(img.bits);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      unsigned char* p = px + static_cast<size_t>(y) * 192 + 3 * x;
      // The 8 x 8 cells alternate: at (9, 3) the cell sum is 1, so green is forced to 255; at (3,
      // 3) it is 0, and green follows y * 4 = 12.
      bool check = ((x / 8) + (y / 8)) % 2;
      // Bytes are blue, green, red: blue rises with x while red falls, x * 4 reaching 252 at x =
      // 63.
      p[0] = static_cast<unsigned char>(x * 4);
      p[1] = static_cast<unsigned char>(check ? 255 : y * 4);
      p[2] = static_cast<unsigned char>(255 - x * 4);
    }
  StretchBlt(dc, 150, 2250, 400, 400, img.dc, 0, 0, 64, 64, SRCCOPY);
  // A source x of 63 with width -64 mirrors the tile left to right, and NOTSRCCOPY inverts every
  // colour.
  StretchBlt(dc, 650, 2250, 400, 400, img.dc, 63, 0, -64, 64, NOTSRCCOPY);
  RECT under{1150, 2250, 1550, 2650};
  HBRUSH yellow = CreateSolidBrush(RGB(255, 230, 0));
  FillRect(dc, &under, yellow);
  DeleteObject(yellow);
  // SRCAND keeps only the bits set in both the yellow fill and the tile, so the tile's blue drops
  // out and its green is masked by 230.
  StretchBlt(dc, 1150, 2250, 400, 400, img.dc, 0, 0, 64, 64, SRCAND);
  // A monochrome checker: 0 bits take the text colour, 1 bits the background.
  static const BYTE rows[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
  // Monochrome rows are padded to 16 bits, so each 8-pixel row takes two bytes and every second
  // byte of rows is padding. Rows of 0x55 and 0xAA alternate to form the checker.
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, rows);
  HDC mdc = CreateCompatibleDC(0);
  HGDIOBJ mold = SelectObject(mdc, mono);
  SetTextColor(dc, RGB(0, 120, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  StretchBlt(dc, 1650, 2250, 300, 300, mdc, 0, 0, 8, 8, SRCCOPY);
  SelectObject(mdc, mold);
  DeleteDC(mdc);
  DeleteObject(mono);
  SetTextColor(dc, RGB(0, 0, 0));
}

void Title(HDC dc) {
  // A negative height asks for a character height of 150 logical units, 15 mm on the sheet.
  HFONT f = CreateFontA(-150, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
  HGDIOBJ old = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  const char* text = "ＡＢＣ 印刷";
  // The byte length is passed, not a character count, since the text is multibyte.
  TextOutA(dc, 150, 120, text, static_cast<int>(std::strlen(text)));
  SetBkMode(dc, OPAQUE);
  SelectObject(dc, old);
  DeleteObject(f);
}

// The sheet onto a device of width x height pixels (a memory DC answers
// GetDeviceCaps as the display, so the size comes from the caller).
void DrawPicture(HDC dc, int width, int height) {
  // MM_ANISOTROPIC maps the 2100 x 2970 sheet onto the whole device, scaling x and y separately.
  // For the 1050 x 1485 PNG each pixel covers 2 units, so (150, 400) lands at pixel (75, 200).
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, kSheetW, kSheetH, nullptr);
  SetViewportExtEx(dc, width, height, nullptr);
  RECT all{0, 0, kSheetW, kSheetH};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Title(dc);
  Figures(dc);
  Hatches(dc);
  Lines(dc);
  Blits(dc);
}

bool WritePngPicture(const std::string& path) {
  // 1050 x 1485 pixels are half the sheet's 2100 x 2970 units in each direction.
  MemDib page(1050, 1485, 24);  // the sheet at 0.2 mm per pixel
  if (!page.bmp) return false;
  DrawPicture(page.dc, 1050, 1485);
  // Drawing leaves errno from font probing; a failed write's own cause is wanted.
  errno = 0;
  // errno is left to whatever the write sets, and main passes it on to the error message.
  return gdi::WritePng(page.bmp, path);
}

bool WritePdfPicture(const std::string& path) {
  gdi::VectorTarget t;
  t.paperWidthMm = 210;
  t.paperHeightMm = 297;
  t.dpiX = t.dpiY = 300;
  t.path = path;
  HDC dc = gdi::CreateVectorDC(t);
  if (!dc) return false;
  DOCINFOA di{static_cast<int>(sizeof(DOCINFOA)), "gdidemo", nullptr, nullptr, 0};
  // StartPage runs only if StartDoc succeeded. Any failure here aborts the document instead of
  // ending it.
  bool ok = StartDocA(dc, &di) > 0 && StartPage(dc) > 0;
  if (ok) {
    // The device size comes from the vector DC itself, so the sheet fills the page at the DC's
    // resolution.
    DrawPicture(dc, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    ok = EndPage(dc) > 0 && EndDoc(dc) > 0;
  } else {
    AbortDoc(dc);
  }
  DeleteDC(dc);
  return ok;
}

const KernelProgram kGdiDemo{"gdidemo",
                             "usage: gdidemo [--png FILE] [--pdf FILE]\n"
                             "  draws the graphics layer's test picture into a PNG (raster backend) and onto\n"
                             "  an A4 PDF page (vector backend), so both can be looked at side by side\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kGdiDemo);
  const char* png = nullptr;
  const char* pdf = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // A repeated option keeps the last FILE given, and an option with nothing after it is a usage
    // error.
    if (a == "--png" || a == "--pdf") {
      if (i + 1 >= argc) return Kernel_UsageError(kGdiDemo, a + " needs a FILE");
      (a == "--png" ? png : pdf) = argv[++i];
    } else {
      // Any other word, including a bare FILE, ends the run.
      return Kernel_BadArgument(kGdiDemo, argv[i]);
    }
  }
  if (!png && !pdf) return Kernel_UsageError(kGdiDemo, "nothing to write: give --png FILE or --pdf FILE");
  // Both paths are checked before either picture is drawn.
  std::optional<std::string> png_native, pdf_native;
  // An empty result from Kernel_OutputPath ends the program with exit code 1 before anything is
  // drawn.
  if (png && !(png_native = Kernel_OutputPath("gdidemo", png))) return 1;
  if (pdf && !(pdf_native = Kernel_OutputPath("gdidemo", pdf))) return 1;
  int rc = 0;
  // A PNG failure does not stop the PDF. Each failure sets rc, so the exit code is nonzero if
  // either write failed.
  if (png && !WritePngPicture(*png_native)) rc = Kernel_PrintWriteError("gdidemo", png, errno);
  // cairo does not say why a PDF failed; the paths were checked above.
  if (pdf && !WritePdfPicture(*pdf_native)) rc = Kernel_PrintWriteError("gdidemo", pdf, 0);
  return rc;
}
