// Vector (printer) DCs: page geometry and caps, documents and their
// output, inexact raster operations, and the rendered page against the
// raster backend (through poppler's pdftoppm).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/tests/gdi_test_util.h"
#include "platform/gdi/tests/test_files.h"
#include "platform/gdi/vector_dc.h"
#include "platform/kernel/errors.h"

namespace {

// Memory output of a vector DC.
struct Sink {
  std::string data;
  bool fail = false;
  std::function<bool(const unsigned char*, size_t)> Fn() {
    return [this](const unsigned char* p, size_t n) {
      if (fail) return false;
      data.append(reinterpret_cast<const char*>(p), n);
      return true;
    };
  }
};

gdi::VectorTarget A4(int dpi) {
  gdi::VectorTarget t;
  t.paperWidthMm = 210;
  t.paperHeightMm = 297;
  t.dpiX = t.dpiY = dpi;
  return t;
}

// An A4 page at 300 dpi written as PostScript (plain text) to `path`.
gdi::VectorTarget PostScriptTo(const std::string& path) {
  gdi::VectorTarget t = A4(300);
  t.format = gdi::VectorTarget::Format::PostScript;
  t.path = path;
  return t;
}

int Count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(VectorDc, CapsDescribeSheetAndPrintableArea) {
  Sink sink;
  gdi::VectorTarget t = A4(600);
  t.marginLeftMm = 5;
  t.marginTopMm = 4;
  t.marginRightMm = 6;
  t.marginBottomMm = 7;
  t.stream = sink.Fn();
  HDC dc = gdi::CreateVectorDC(t);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(gdi::GetDcKind(dc), gdi::DcKind::Vector);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 4961);   // 210 mm at 600 dpi
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 7016);  // 297 mm
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 118);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 94);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4961 - 118 - 142);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 7016 - 94 - 165);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 199);
  EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 286);
  // MM_LOMETRIC follows the resolution: 10 mm is 236 device pixels.
  SetMapMode(dc, MM_LOMETRIC);
  POINT p{100, -100};
  LPtoDP(dc, &p, 1);
  EXPECT_NEAR(p.x, 236, 1);
  EXPECT_NEAR(p.y, 236, 1);
  DeleteDC(dc);
}

TEST(VectorDc, RefusesTargetsWithoutPageOrOutput) {
  struct Case {
    const char* what;
    void (*edit)(gdi::VectorTarget&);
  } cases[] = {
      {"no output", [](gdi::VectorTarget& t) { t.stream = nullptr; }},
      {"zero width", [](gdi::VectorTarget& t) { t.paperWidthMm = 0; }},
      {"NaN height", [](gdi::VectorTarget& t) { t.paperHeightMm = NAN; }},
      {"zero dpi", [](gdi::VectorTarget& t) { t.dpiY = 0; }},
      {"huge dpi", [](gdi::VectorTarget& t) { t.dpiX = 100000; }},
      {"margins eat the sheet", [](gdi::VectorTarget& t) { t.marginLeftMm = t.marginRightMm = 105; }},
      {"negative margin", [](gdi::VectorTarget& t) { t.marginTopMm = -1; }},
  };
  for (const Case& c : cases) {
    Sink sink;
    gdi::VectorTarget t = A4(300);
    t.stream = sink.Fn();
    c.edit(t);
    EXPECT_EQ(gdi::CreateVectorDC(t), 0u) << c.what;
  }
}

TEST(VectorDc, DocumentPagesTakeTheirSheetSizes) {
  Sink sink;
  gdi::VectorTarget t = A4(300);
  t.stream = sink.Fn();
  HDC dc = gdi::CreateVectorDC(t);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document yet
  DOCINFOA di{static_cast<int>(sizeof(DOCINFOA)), "test", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &di), 0);
  EXPECT_EQ(StartDocA(dc, &di), SP_ERROR);  // one at a time
  ASSERT_GT(StartPage(dc), 0);
  Rectangle(dc, 100, 100, 500, 400);
  EXPECT_FALSE(gdi::ResetVectorDC(dc, A4(300)));  // not inside a page
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  gdi::VectorTarget landscape = A4(150);
  std::swap(landscape.paperWidthMm, landscape.paperHeightMm);
  ASSERT_TRUE(gdi::ResetVectorDC(dc, landscape));
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1754);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 150);
  ASSERT_GT(StartPage(dc), 0);
  Ellipse(dc, 10, 10, 300, 200);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  gdi::VectorDcReport rep;
  ASSERT_TRUE(gdi::GetVectorDcReport(dc, &rep));
  EXPECT_EQ(rep.pagesDone, 2);
  EXPECT_EQ(rep.inexact, 0u);
  DeleteDC(dc);
  ASSERT_EQ(sink.data.compare(0, 5, "%PDF-"), 0);
  EXPECT_EQ(Count(sink.data, "/MediaBox [ 0 0 595.275591 841.889764 ]"), 1);
  EXPECT_EQ(Count(sink.data, "/MediaBox [ 0 0 841.889764 595.275591 ]"), 1);
}

TEST(VectorDc, PostScriptAndFileOutput) {
  TempDir tmp("gvec");
  const gdi::VectorTarget t = PostScriptTo(tmp.path + "/out.ps");
  HDC dc = gdi::CreateVectorDC(t);
  ASSERT_NE(dc, 0u);
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  ASSERT_GT(StartPage(dc), 0);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 1000, 1000);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::string ps = Slurp(t.path);
  EXPECT_EQ(ps.compare(0, 10, "%!PS-Adobe"), 0);
  EXPECT_NE(ps.find("%%Pages: 1"), std::string::npos);
}

TEST(VectorDc, AbortAndFailedOutputLeaveNoDocument) {
  TempDir tmp("gvec");
  gdi::VectorTarget t = A4(300);
  t.path = tmp.path + "/out.pdf";
  HDC dc = gdi::CreateVectorDC(t);
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  ASSERT_GT(StartPage(dc), 0);
  Rectangle(dc, 0, 0, 100, 100);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_NE(access(t.path.c_str(), F_OK), 0);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  // A document left open when the DC goes is abandoned the same way.
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  DeleteDC(dc);
  EXPECT_NE(access(t.path.c_str(), F_OK), 0);

  Sink sink;
  gdi::VectorTarget s = A4(300);
  s.stream = sink.Fn();
  dc = gdi::CreateVectorDC(s);
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  ASSERT_GT(StartPage(dc), 0);
  sink.fail = true;  // the stream stops taking data
  EndPage(dc);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  DeleteDC(dc);

  // Documents are for vector DCs only.
  TestDib dib(8, 8, 24, true);
  EXPECT_EQ(StartDocA(dib.dc, nullptr), SP_ERROR);
  EXPECT_EQ(StartPage(dib.dc), SP_ERROR);
}

// A full disk fails the document and says so, wherever the write fails:
// the caller's box shows the cause, not "(0)". The output is a link to
// /dev/full, whose writes fail as on a full disk (the failed document's
// file removed is the link). A small page fails at the document's end; a
// page of many figures written straight out fails as it ends.
TEST(VectorDc, AFullDiskFailsTheDocumentWithItsCause) {
  struct Case {
    const char* what;
    int figures;
    int ops_per_flush;  // 0: no spool file, the page goes out as it ends
    bool page_fails;
  } cases[] = {
      {"a small page", 1, 10000, false},
      {"a large page written as it ends", 20000, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp("gvec");
    gdi::VectorTarget t = A4(300);
    t.pdfOpsPerFlush = c.ops_per_flush;
    t.path = tmp.path + "/full.pdf";
    ASSERT_EQ(symlink("/dev/full", t.path.c_str()), 0);
    HDC dc = gdi::CreateVectorDC(t);
    ASSERT_GT(StartDocA(dc, nullptr), 0);
    ASSERT_GT(StartPage(dc), 0);
    for (int i = 0; i < c.figures; ++i) {
      const int x = (i * 37) % 2400, y = (i * 91) % 3400;
      Rectangle(dc, x, y, x + 20 + i % 50, y + 10 + i % 70);
    }
    SetLastError(0);
    EXPECT_EQ(EndPage(dc) <= 0, c.page_fails);
    if (c.page_fails) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    }
    SetLastError(0);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    DeleteDC(dc);
  }
}

TEST(VectorDc, CountsRasterOperationsDrawnAsCopies) {
  Sink sink;
  gdi::VectorTarget t = A4(72);
  t.stream = sink.Fn();
  HDC dc = gdi::CreateVectorDC(t);
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  ASSERT_GT(StartPage(dc), 0);
  TestDib src(16, 16, 24, true);
  // Exact on this device: nothing counted.
  for (int rop2 : {R2_COPYPEN, R2_NOTCOPYPEN, R2_BLACK, R2_WHITE, R2_NOP}) {
    SetROP2(dc, rop2);
    Rectangle(dc, 10, 10, 50, 50);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 40, 30);
  }
  SetROP2(dc, R2_COPYPEN);
  for (DWORD rop : {SRCCOPY, NOTSRCCOPY, PATCOPY, BLACKNESS, WHITENESS, SRCAND, SRCPAINT})
    EXPECT_TRUE(BitBlt(dc, 100, 100, 16, 16, src.dc, 0, 0, rop));
  gdi::VectorDcReport rep;
  ASSERT_TRUE(gdi::GetVectorDcReport(dc, &rep));
  EXPECT_EQ(rep.inexact, 0u);
  // Others draw as copies and are counted per code.
  SetROP2(dc, R2_XORPEN);
  Rectangle(dc, 10, 10, 50, 50);  // fill and outline: two operations
  SetROP2(dc, R2_COPYPEN);
  EXPECT_TRUE(BitBlt(dc, 100, 100, 16, 16, src.dc, 0, 0, SRCINVERT));
  EXPECT_TRUE(PatBlt(dc, 100, 100, 16, 16, DSTINVERT));
  ASSERT_TRUE(gdi::GetVectorDcReport(dc, &rep));
  EXPECT_EQ(rep.rop2[R2_XORPEN], 2u);
  EXPECT_EQ(rep.rop3[0x66], 1u);
  EXPECT_EQ(rep.rop3[0x55], 1u);
  EXPECT_EQ(rep.inexact, 4u);
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
}

namespace {

// A binary PPM (P6) as RGB bytes.
bool ReadPpm(const std::string& path, int& w, int& h, std::vector<unsigned char>& rgb) {
  std::string d = Slurp(path);
  std::istringstream in(d);
  std::string magic;
  int maxv;
  in >> magic >> w >> h >> maxv;
  if (magic != "P6" || maxv != 255) return false;
  in.get();
  size_t off = static_cast<size_t>(in.tellg());
  rgb.assign(d.begin() + static_cast<long>(off), d.end());
  return rgb.size() >= static_cast<size_t>(w) * h * 3;
}

void DrawScene(HDC dc) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 255));
  RECT a{20, 20, 120, 80}, b{120, 20, 220, 80};
  FillRect(dc, &a, red);
  SetBrushOrgEx(dc, 3, 5, nullptr);
  FillRect(dc, &b, hatch);
  HGDIOBJ old = SelectObject(dc, red);
  POINT hole[8] = {{20, 100}, {140, 100}, {140, 220}, {20, 220}, {50, 130}, {110, 130}, {110, 190}, {50, 190}};
  INT counts[2] = {4, 4};
  PolyPolygon(dc, hole, counts, 2);
  // A geometric dashed pen: 15 on, 5 off from x = 20.
  LOGBRUSH lb{BS_SOLID, RGB(0, 0, 255), 0};
  HPEN dash = ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 5, &lb, 0, nullptr);
  HGDIOBJ oldPen = SelectObject(dc, dash);
  MoveToEx(dc, 20, 230, nullptr);
  LineTo(dc, 220, 230);
  SelectObject(dc, oldPen);
  DeleteObject(dash);
  SelectObject(dc, old);
  DeleteObject(red);
  DeleteObject(hatch);
}

}  // namespace

// Rendered at 72 dpi, device pixels are PDF points: poppler's picture of
// the page matches the raster backend's pixels.
TEST(VectorDcIntegration, PdfRendersLikeTheRasterBackend) {
  TempDir tmp("gvec");
  gdi::VectorTarget t = A4(72);
  t.path = tmp.path + "/out.pdf";
  HDC dc = gdi::CreateVectorDC(t);
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  ASSERT_GT(StartPage(dc), 0);
  DrawScene(dc);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  ASSERT_EQ(SpawnProgram({"pdftoppm", "-r", "72", "-aa", "no", "-aaVector", "no", t.path, tmp.path + "/page"}), 0)
      << "pdftoppm (poppler-utils) missing?";
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  std::string ppm = tmp.path + "/page-1.ppm";
  if (access(ppm.c_str(), F_OK) != 0) ppm = tmp.path + "/page-01.ppm";
  if (access(ppm.c_str(), F_OK) != 0) ppm = tmp.path + "/page-001.ppm";
  ASSERT_TRUE(ReadPpm(ppm, w, h, rgb));
  EXPECT_GE(w, 595);  // poppler rounds 595.28 points either way
  EXPECT_LE(w, 596);
  EXPECT_EQ(h, 842);

  TestDib ref(240, 240, 24, true);
  RECT all{0, 0, 240, 240};
  FillRect(ref.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawScene(ref.dc);
  int differ = 0;

  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 240; ++x) {
      COLORREF c = GetPixel(ref.dc, x, y);
      const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      if (std::abs(p[0] - GetRValue(c)) > 8 || std::abs(p[1] - GetGValue(c)) > 8 || std::abs(p[2] - GetBValue(c)) > 8)
        ++differ;
    }
  // Edge pixels may round the other way in poppler; the figures, the hole
  // and the hatch cells (from the brush origin) must agree.
  EXPECT_LE(differ, 240) << "pixels differing from the raster backend";
  // The hole stays open, the hatch lies on its cell grid.
  const unsigned char* hole = &rgb[(static_cast<size_t>(160) * w + 80) * 3];
  EXPECT_EQ(hole[0], 255);
  EXPECT_EQ(hole[1], 255);
  // The dashed pen is a dashed cairo stroke: a dash, then a gap.
  const unsigned char* dash = &rgb[(static_cast<size_t>(230) * w + 28) * 3];
  const unsigned char* gap = &rgb[(static_cast<size_t>(230) * w + 38) * 3];
  EXPECT_EQ(dash[0], 0);
  EXPECT_EQ(dash[2], 255);
  EXPECT_EQ(gap[0], 255);
}

namespace {

// One page as a DC draws it, rendered at 72 dpi (device pixels are points).
struct RenderedPdf {
  std::string pdf, info, text;
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
};

// Two pages: the scene with text, a row of figures and a multiply blit
// over earlier drawing on the first, one figure on the second; every
// `opsPerFlush` operations the page's recording is flushed (0: never).
RenderedPdf DrawSplitDocument(const std::string& dir, int opsPerFlush) {
  RenderedPdf r;
  gdi::VectorTarget t = A4(72);
  t.path = dir + "/out.pdf";
  t.pdfOpsPerFlush = opsPerFlush;
  HDC dc = gdi::CreateVectorDC(t);
  EXPECT_GT(StartDocA(dc, nullptr), 0);
  EXPECT_GT(StartPage(dc), 0);
  DrawScene(dc);
  TextOutA(dc, 20, 250, "VEKSPLIT 12345", 14);
  for (int i = 0; i < 40; ++i) {
    MoveToEx(dc, 250 + i * 8, 20, nullptr);
    LineTo(dc, 250 + i * 8 + 4, 300);
  }
  // Figures over the sheet's bottom edge, where a page ends between whole
  // points: every sub-page is cut there as the first one is.
  HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
  RECT edge{300, 800, 500, 900};
  FillRect(dc, &edge, green);
  DeleteObject(green);
  MoveToEx(dc, 100, 700, nullptr);
  LineTo(dc, 200, 900);
  // A multiply blit darkens what lies beneath it, drawn several sub-pages
  // before: half over the red fill, half over white.
  TestDib grey(60, 40, 24, true);
  RECT all{0, 0, 60, 40};
  HBRUSH g = CreateSolidBrush(RGB(128, 128, 255));
  FillRect(grey.dc, &all, g);
  DeleteObject(g);
  BitBlt(dc, 90, 50, 60, 40, grey.dc, 0, 0, SRCAND);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(StartPage(dc), 0);
  Ellipse(dc, 100, 100, 300, 200);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  r.pdf = Slurp(t.path);
  EXPECT_EQ(SpawnProgram({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-aa", "no", "-aaVector", "no", t.path,
                          dir + "/page"}),
            0);
  EXPECT_EQ(SpawnProgram({"pdfinfo", "-f", "1", "-l", "2", t.path}, dir + "/info.txt"), 0);
  EXPECT_EQ(SpawnProgram({"pdftotext", t.path, dir + "/text.txt"}), 0);
  std::string ppm = dir + "/page-1.ppm";
  if (access(ppm.c_str(), F_OK) != 0) ppm = dir + "/page-01.ppm";
  EXPECT_TRUE(ReadPpm(ppm, r.w, r.h, r.rgb));
  // Only what the split may change: pages, their sizes, the text.
  std::istringstream info(Slurp(dir + "/info.txt"));
  for (std::string line; std::getline(info, line);)
    if (line.rfind("Pages:", 0) == 0 || line.rfind("Page ", 0) == 0) r.info += line + "\n";
  r.text = Slurp(dir + "/text.txt");
  return r;
}

}  // namespace

// A page whose recording is flushed every few operations comes out as the
// page recorded whole: same pages and sizes, same pixels, text still text.
TEST(VectorDcIntegration, FlushedPageLooksLikeTheWholePage) {
  TempDir wholeDir("gvec"), splitDir("gvec");
  RenderedPdf whole = DrawSplitDocument(wholeDir.path, 0);
  RenderedPdf split = DrawSplitDocument(splitDir.path, 3);
  EXPECT_EQ(Count(whole.pdf, "/VekPart"), 0);
  EXPECT_GT(Count(split.pdf, "/VekPart"), 10) << "the page was not split";
  EXPECT_NE(split.info.find("Pages:"), std::string::npos);
  EXPECT_EQ(split.info, whole.info);
  EXPECT_NE(split.text.find("VEKSPLIT 12345"), std::string::npos);
  EXPECT_EQ(split.text, whole.text);
  ASSERT_EQ(split.w, whole.w);
  ASSERT_EQ(split.h, whole.h);
  ASSERT_EQ(split.rgb.size(), whole.rgb.size());
  int differ = 0;
  for (size_t i = 0; i + 2 < whole.rgb.size(); i += 3)
    if (std::abs(split.rgb[i] - whole.rgb[i]) > 8 || std::abs(split.rgb[i + 1] - whole.rgb[i + 1]) > 8 ||
        std::abs(split.rgb[i + 2] - whole.rgb[i + 2]) > 8)
      ++differ;
  EXPECT_LE(differ, 20) << "pixels differing between the flushed and the whole page";
  // The multiply blit darkened the red beneath it (red x (128,128,255)).
  const unsigned char* over = &split.rgb[(static_cast<size_t>(60) * split.w + 100) * 3];
  EXPECT_NEAR(over[0], 128, 8);
  EXPECT_NEAR(over[1], 0, 8);
}

// A flushed page that is abandoned or whose output fails leaves nothing.
TEST(VectorDc, FlushedPageAbortedOrRefusedLeavesNoDocument) {
  TempDir tmp("gvec");
  gdi::VectorTarget t = A4(72);
  t.path = tmp.path + "/out.pdf";
  t.pdfOpsPerFlush = 2;
  HDC dc = gdi::CreateVectorDC(t);
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  ASSERT_GT(StartPage(dc), 0);
  for (int i = 0; i < 10; ++i) Rectangle(dc, i * 10, 0, i * 10 + 5, 50);
  EXPECT_GT(AbortDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_NE(access(t.path.c_str(), F_OK), 0);
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path)) << "a spool file was left beside the output";

  Sink sink;
  gdi::VectorTarget s = A4(72);
  s.stream = sink.Fn();
  s.pdfOpsPerFlush = 2;
  dc = gdi::CreateVectorDC(s);
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  ASSERT_GT(StartPage(dc), 0);
  for (int i = 0; i < 10; ++i) Rectangle(dc, i * 10, 0, i * 10 + 5, 50);
  ASSERT_GT(EndPage(dc), 0);
  sink.fail = true;  // the stream refuses the joined document
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  DeleteDC(dc);
}

// Lines stroked as one path under a many-banded clip (a triangle's region)
// are one stroke: the clip is written once, not once for each line.
TEST(VectorDc, PathOfSolidLinesIsStrokedUnderOneClip) {
  TempDir tmp("gvec");
  const gdi::VectorTarget t = PostScriptTo(tmp.path + "/out.ps");
  HDC dc = gdi::CreateVectorDC(t);
  ASSERT_NE(dc, 0u);
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  ASSERT_GT(StartPage(dc), 0);
  const POINT corners[] = {{100, 100}, {2000, 100}, {100, 2000}};
  HRGN triangle = CreatePolygonRgn(corners, 3, ALTERNATE);
  SelectClipRgn(dc, triangle);
  DeleteObject(triangle);
  BeginPath(dc);
  for (int y = 0; y < 2100; y += 10) {
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, 2100, y + 50);
  }
  EndPath(dc);
  ASSERT_TRUE(StrokePath(dc));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  const std::string ps = Slurp(t.path);
  EXPECT_EQ(Count(ps, " S Q"), 1);
  EXPECT_EQ(Count(ps, " W n"), 1);
}
