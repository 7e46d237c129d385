/*
 * Tests of the MonDraw calls against small drawings saved by the RendererRoot fixture: counted
 * Init and End, failures when the stroke fonts or patterns are absent, which records a load keeps,
 * colour and background settings, window checks and holds. Rendered owns the memory DC and bitmap
 * that MonDraw_Render hands back and walks every pixel of them, and Render fills it. The Renderer
 * fixture initialises in SetUp, and its tests open a drawing through Open, query the loaded list
 * with MDB_FindPrm and MDB_FindAtr or render it, then close it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "drawlib/images/image_samples.h"
#include "drawlib/mem_dc.h"
#include "drawlib/render/renderer.h"
#include "drawlib/render/tests/renderer_fixture.h"
#include "toolframe/displaylist/mdb.h"

using namespace rendertest;

namespace {

// Frees the DC and bitmap only when a DC was made, so a refused render leaves nothing to free; w
// and h must hold the bitmap's size before Bytes or Count walk it.
struct Rendered {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  int w = 0, h = 0;
  ~Rendered() {
    if (dc) Dib_DeleteMemDC(dc, bitmap);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  // Three bytes per pixel in row order, taken from the low end of the COLORREF (red, green, then
  // blue), so two renderings compare equal only when every pixel matches; a 320 x 240 rendering
  // gives 230400 bytes.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        COLORREF c = At(x, y);
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c >> 16));
      }
    return out;
  }
  // Exact matches only: a fully white 20 x 20 rendering counts 400.
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += At(x, y) == c;
    return n;
  }
};

// The size is recorded even when the render is refused; true only for a return of 1.
bool Render(MonDrawHandle handle, double ox, double oy, double dx, double dy, int w, int h,
            Rendered* out) {
  out->w = w;
  out->h = h;
  return MonDraw_Render(handle, ox, oy, dx, dy, w, h, &out->dc, &out->bitmap) == 1;
}

}  // namespace

class RendererInit : public RendererRoot {};

TEST_F(RendererInit, CountsUsesAndEndsOnce) {
  // End before any Init reports 0; two Inits then take two Ends, and a third End reports 0 again.
  EXPECT_EQ(MonDraw_End(), 0);
  ASSERT_EQ(MonDraw_Init(), 1);
  ASSERT_EQ(MonDraw_Init(), 1);
  EXPECT_EQ(MonDraw_End(), 1);
  EXPECT_EQ(MonDraw_End(), 1);
  EXPECT_EQ(MonDraw_End(), 0);
  EXPECT_EQ(MonDraw_Open("whatever", 0, 0, 1), nullptr);  // not initialised
}

class RendererNoFonts : public RendererRoot {
 protected:
  void SetUp() override {
    // Cleared before RendererRoot::SetUp, which prepares the root this test runs against.
    with_fonts_ = false;
    RendererRoot::SetUp();
  }
};
TEST_F(RendererNoFonts, InitFailsNamingTheStrokeFonts) {
  EXPECT_EQ(MonDraw_Init(), 0);
  EXPECT_EQ(MonDraw_InitFailure(), kMonDrawNoStrokeFonts);
}

class RendererNoPatterns : public RendererRoot {
 protected:
  void SetUp() override {
    with_patterns_ = false;
    RendererRoot::SetUp();
  }
};
TEST_F(RendererNoPatterns, InitFailsNamingThePatterns) {
  EXPECT_EQ(MonDraw_Init(), 0);
  EXPECT_EQ(MonDraw_InitFailure(), kMonDrawNoPatterns);
  // A failed Init counts no use, so there is nothing to end.
  EXPECT_EQ(MonDraw_End(), 0);
}

class Renderer : public RendererRoot {
 protected:
  void SetUp() override {
    RendererRoot::SetUp();
    ASSERT_EQ(MonDraw_Init(), 1);
  }
  MonDrawHandle Open(const DrawDbDrawing& d, const std::string& name = "T.DRW") {
    // EXPECT rather than ASSERT, so a refused open returns null and the calling test carries on.
    MonDrawHandle h = MonDraw_Open(Save(d, name).c_str(), 7, 0, 1);
    EXPECT_NE(h, nullptr);
    return h;
  }
};

// A load keeps each element's dash table and each text's extended values
// by the element's position; others have none, and the next load forgets
// the last drawing's.
TEST_F(Renderer, ExtendedLineAndTextValuesAreFoundByPosition) {
  SmallDrawing s;
  const int32_t dashed = s.Line(1, 0, 0, 50, 0);
  const int32_t plain = s.Line(1, 0, 10, 50, 10);
  const int32_t text = DrawDb_Append(&s.d, DrawDbRecordBuilder(7, 1, 1, s.text).F64(0).F64(20).F64(50).F64(20)
                                               .F64(0).Text("AB").Bytes());
  const float pattern[10] = {5, 2, 1, 2};
  // Only the first 4 of the 10 floats are given as the dash table.
  ASSERT_TRUE(DrawDb_SetDash(&s.d, dashed, 4, pattern));
  ASSERT_TRUE(DrawDb_SetExtValue(&s.d, text, 0.75, 1, 2.5, 3.5));
  MonDrawHandle h = Open(s.d);
  int16_t count = 0;
  float values[10] = {};
  ASSERT_EQ(MonDraw_FindLineAttr(dashed, &count, values), 1);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{5, 2, 1, 2}));
  // An element without a dash table reports 0 and adds nothing.
  EXPECT_EQ(MonDraw_FindLineAttr(plain, &count, values), 0);
  double ext[3] = {};
  int32_t italic = 0;
  ASSERT_EQ(MonDraw_FindSymbAttr(text, ext, &italic), 1);
  EXPECT_EQ(ext[0], 0.75);  // the width ratio
  EXPECT_EQ(italic, 1);
  // A line is not a text, so it has no extended text values.
  EXPECT_EQ(MonDraw_FindSymbAttr(dashed, ext, &italic), 0);
  MonDraw_Close(h);

  SmallDrawing other;
  other.Line(1, 0, 0, 10, 10);
  h = Open(other.d, "OTHER.DRW");
  // The first drawing's positions now find nothing, so the load did not keep its tables.
  EXPECT_EQ(MonDraw_FindLineAttr(dashed, &count, values), 0);
  EXPECT_EQ(MonDraw_FindSymbAttr(text, ext, &italic), 0);
  MonDraw_Close(h);
}

TEST_F(Renderer, PaperRectangleWidensTheFrameOnlyWithFourValues) {
  SmallDrawing s;
  const double paper[4] = {-10, -20, 130, 140};
  std::memcpy(s.d.items.rect_b, paper, sizeof paper);
  MonDrawHandle h = Open(s.d);
  double f[4];
  ASSERT_EQ(MonDraw_GetFrame(h, &f[0], &f[1], &f[2], &f[3]), 1);
  EXPECT_EQ(std::vector<double>(f, f + 4), (std::vector<double>{-10, -20, 130, 140}));
  MonDraw_Close(h);
  // With one of the four values zero, the frame falls back to the drawing's own 0..100 square, and
  // GetSize still gives a width of 100.
  const double zero[4] = {-10, 0, 130, 140};
  std::memcpy(s.d.items.rect_b, zero, sizeof zero);
  h = Open(s.d);
  MonDraw_GetFrame(h, &f[0], &f[1], &f[2], &f[3]);
  EXPECT_EQ(std::vector<double>(f, f + 4), (std::vector<double>{0, 0, 100, 100}));
  double w, ht;
  MonDraw_GetSize(h, &w, &ht);
  EXPECT_EQ(w, 100);
  MonDraw_Close(h);
}

TEST_F(Renderer, LayersKindsAndShortRecordsDecideWhatIsLoaded) {
  SmallDrawing s;
  int32_t on1 = s.Line(1, 0, 0, 10, 10);
  int32_t on0 = s.Line(0, 0, 0, 10, 10);
  int32_t on1000 = s.Line(1000, 0, 0, 10, 10);
  int32_t on32766 = s.Line(32766, 0, 0, 10, 10);
  int32_t on32767 = s.Line(32767, 0, 0, 10, 10);
  // An image record 327 bytes long on layer 0; unlike a line on layer 0, it is still loaded.
  DrawDbBytes paste = DrawDbRecordBuilder(20, 0, 1, 0).Zeros(327 - 8).Bytes();
  int32_t image = DrawDb_Append(&s.d, paste);
  int32_t k14 = DrawDb_Append(&s.d, DrawDbRecordBuilder(14, 1, 1, 0).Zeros(46).Bytes());
  int32_t k15 = DrawDb_Append(&s.d, DrawDbRecordBuilder(15, 1, 1, 0).Zeros(46).Bytes());
  int32_t group0 = DrawDb_Append(&s.d, DrawDbRecordBuilder(13, 0, 1, 0).Zeros(52).I32(on1).Bytes());
  // A line record with only three coordinates is too short and is skipped.
  int32_t shorty = DrawDb_Append(&s.d, DrawDbRecordBuilder(2, 1, 1, s.line).F64(1).F64(2).F64(3).Bytes());
  std::string long_text(95, 'A');
  int32_t text = DrawDb_Append(&s.d, DrawDbRecordBuilder(7, 1, 1, s.text).F64(0).F64(0).F64(50).F64(0)
                                          .F64(0).Text(long_text).Bytes());
  MonDrawHandle h = Open(s.d);
  ASSERT_NE(MDB_FindPrm(on1), nullptr);
  // Layers 0 and 1000 are not loaded; 32766 and 32767 are, with colours 0 and -2.
  EXPECT_EQ(MDB_FindPrm(on0), nullptr);
  EXPECT_EQ(MDB_FindPrm(on1000), nullptr);
  ASSERT_NE(MDB_FindPrm(on32766), nullptr);
  EXPECT_EQ(MDB_FindPrm(on32766)->colour(), 0);
  ASSERT_NE(MDB_FindPrm(on32767), nullptr);
  EXPECT_EQ(MDB_FindPrm(on32767)->colour(), -2);
  EXPECT_NE(MDB_FindPrm(image), nullptr);
  EXPECT_EQ(MDB_FindPrm(k14), nullptr);
  EXPECT_EQ(MDB_FindPrm(k15), nullptr);
  EXPECT_NE(MDB_FindPrm(group0), nullptr);
  EXPECT_EQ(MDB_FindPrm(shorty), nullptr);
  ASSERT_NE(MDB_FindPrm(text), nullptr);
  int16_t n;
  // The text's character count at byte 48 of its list entry: 95 characters are kept as 80.
  std::memcpy(&n, MDB_FindPrm(text)->data() + 48, 2);
  EXPECT_EQ(n, 80);
  ASSERT_NE(MDB_FindAtr(s.line), nullptr);
  EXPECT_EQ(MDB_FindAtr(s.line)->pen.colour, 0x0000FF);  // pen 1 is red
  MonDraw_Close(h);
}

// The load and each pass report their progress: every element of the
// drawing read, every element of the list walked, each stage ending at its
// total; without a hook nothing is called.
TEST_F(Renderer, LoadAndPassesReportTheirProgress) {
  SmallDrawing s;
  // 5000 short vertical lines, so each stage has at least 5000 steps to report.
  for (int i = 0; i < 5000; ++i) s.Line(1, i % 100, 0, i % 100, 10);
  struct Report {
    std::string stage;
    uint64_t done, total;
  };
  std::vector<Report> reports;
  MonDraw_SetProgress([&](const char* stage, uint64_t done, uint64_t total) {
    reports.push_back({stage, done, total});
  });
  MonDrawHandle h = Open(s.d);
  Rendered r;
  ASSERT_TRUE(Render(h, 0, 0, 100, 100, 50, 50, &r));
  MonDraw_SetProgress(nullptr);
  MonDraw_Close(h);
  std::vector<std::string> stages;
  for (const Report& p : reports) {
    EXPECT_LE(p.done, p.total) << p.stage;
    // Collapses consecutive reports of one stage, so stages lists them in the order they ran.
    if (stages.empty() || stages.back() != p.stage) stages.push_back(p.stage);
  }
  EXPECT_EQ(stages, (std::vector<std::string>{"loading", "filling", "images", "drawing"}));
  for (const std::string& stage : stages) {
    auto last = std::find_if(reports.rbegin(), reports.rend(), [&](const Report& p) { return p.stage == stage; });
    // The last report of each stage reaches its total.
    EXPECT_EQ(last->done, last->total) << stage;
    EXPECT_GE(last->total, 5000u) << stage;
  }
  EXPECT_LT(reports.size(), 40u);  // every few thousand elements, not each one
}

// A face takes the drawing's own paint colour only when VEKSUB.INI lets it
// (the key's default is on, a missing file off).
TEST_F(Renderer, PaintRecordOnlyWithTheDrawingPaletteSwitch) {
  SmallDrawing s;
  DrawDb_SetPen(&s.d, true, 2, 0, 0, 255, 0.25, 2, 2);
  int32_t e = s.Line(1, 10, 10, 90, 10);
  int32_t g = DrawDb_Append(&s.d, DrawDbRecordBuilder(13, 1, 1, 0).Zeros(52).I32(e).Bytes());
  DrawDb_Append(&s.d, DrawDbRecordBuilder(16, 1, 1, s.line).I16(s.face).I16(-4).Zeros(48).I32(g).Bytes());
  const std::string veksub = root_.dir() + "/vek/VEKSUB.INI";
  std::filesystem::create_directories(root_.dir() + "/vek");
  const struct {
    // A null file means the case removes VEKSUB.INI and writes nothing.
    const char* file;  // null: no VEKSUB.INI
    int32_t paint;
  } cases[] = {
      {nullptr, -1},
      {"[COMMON]\r\n", 0xFF0000},
      {"[COMMON]\r\nUSEZUMENPAINTPALETTE=1\r\n", 0xFF0000},
      {"[COMMON]\r\nUSEZUMENPAINTPALETTE=0\r\n", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    // Removed before each case, so no case reads the file the case before it wrote.
    std::filesystem::remove(veksub);
    if (c.file) std::ofstream(veksub, std::ios::binary) << c.file;
    MonDrawHandle h = Open(s.d);
    const DlAttr* face = MDB_FindAtr(s.face);
    EXPECT_NE(face, nullptr);
    // -1 means the face takes no paint colour of its own.
    if (face) { EXPECT_EQ(face->pen.colour, c.paint); }
    MonDraw_Close(h);
  }
  std::filesystem::remove(veksub);
}

TEST_F(Renderer, GroupBoundedFillDrawsMembersOnceAndFillsWithoutHiddenLines) {
  SmallDrawing s;
  // A square outline whose bottom edge lies on layer 0: loaded negated, not drawn.
  int32_t e1 = s.Line(0, 10, 10, 90, 10);
  int32_t e2 = s.Line(1, 90, 10, 90, 90);
  int32_t e3 = s.Line(1, 90, 90, 10, 90);
  int32_t e4 = s.Line(1, 10, 90, 10, 10);
  int32_t g = DrawDb_Append(&s.d, DrawDbRecordBuilder(13, 1, 1, 0).Zeros(52).I32(e1).I32(e2).I32(e3).I32(e4).Bytes());
  int32_t fill = DrawDb_Append(&s.d, DrawDbRecordBuilder(16, 1, 1, s.line).I16(s.face).I16(-4).Zeros(48).I32(g).Bytes());
  MonDrawHandle h = Open(s.d);
  ASSERT_NE(MDB_FindPrm(e1), nullptr);
  // The bottom edge, on layer 0, stays in the list with its kind negated to -2, while the others
  // keep kind 2.
  EXPECT_EQ(MDB_FindPrm(e1)->kind(), -2);
  EXPECT_EQ(MDB_FindPrm(e2)->kind(), 2);
  EXPECT_NE(MDB_FindPrm(fill), nullptr);
  size_t count = 0;
  MDB_List()->ForEach([&](const DlNode&) { ++count; });
  // Four lines, the group and the fill: each member is listed once.
  EXPECT_EQ(count, 6u);
  Rendered r;
  ASSERT_TRUE(Render(h, 0, 0, 100, 100, 100, 100, &r));
  // Paint 2 is white without the drawing's palette; pattern 3 is solid.
  EXPECT_NE(r.At(50, 50), RGB(0, 0, 0));
  // Just inside the square's bottom edge, the fill matches its centre.
  EXPECT_EQ(r.At(50, 88), r.At(50, 50));
  EXPECT_NE(r.At(50, 89), RGB(255, 0, 0));  // no line on the bottom edge (layer 0)
  EXPECT_EQ(r.At(90, 50), RGB(255, 0, 0));  // the right edge is drawn in pen 1
  MonDraw_Close(h);
}

// KINDS.DRW, and PASTES.DRW with its images shown, through the split calls.
TEST_F(Renderer, SplitCallsAndAKeptBitmapGiveTheSamePixelsAsRender) {
  DrawDbDrawing kinds;
  DrawDb_BuildKindsSample(&kinds);
  std::string error;
  ASSERT_TRUE(VekImg_WriteSamples(root_.dir() + "/samples", &error)) << error;
  // A rendering without images leaves its image layer out; with the layer
  // made as the split calls make it, the pixels are the same, on either
  // screen.
  const std::string kinds_path = Save(kinds, "KINDS.DRW"), pastes_path = root_.dir() + "/samples/PASTES.DRW";
  // Each drawing on a black screen and on a white one.
  for (const auto& [path, white_screen] : {std::pair{kinds_path, 0}, std::pair{kinds_path, 1},
                                          std::pair{pastes_path, 0}, std::pair{pastes_path, 1}}) {
    SCOPED_TRACE(path + (white_screen ? " on white" : " on black"));
    MonDrawHandle h = MonDraw_Open(path.c_str(), 7, 0, 1);
    ASSERT_NE(h, nullptr);
    MonDraw_SetDisplay(h, 1, 1, 1, 1);
    MonDraw_SetBackground(h, white_screen, 1);
    double f[4];
    MonDraw_GetFrame(h, &f[0], &f[1], &f[2], &f[3]);
    Rendered whole;
    ASSERT_TRUE(Render(h, f[0], f[1], f[2] - f[0], f[3] - f[1], 320, 240, &whole));
    // At least one pixel must differ from the screen colour, so an empty rendering cannot pass the
    // comparison below.
    EXPECT_LT(whole.Count(white_screen ? RGB(255, 255, 255) : RGB(0, 0, 0)), 320 * 240);
    Rendered split;
    split.w = 320;
    split.h = 240;
    BITMAPINFO info{};
    // A 24-bit 320 x 240 section, the same size as the whole rendering.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 320, 240, 1, 24, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(Dib_CreateSection(0, &info, &split.dc, &split.bitmap, nullptr), 0);
    MonDraw_FillBackground(split.dc, 320, 240, -1);
    ASSERT_EQ(MonDraw_SetView(split.dc, f[0], f[1], f[2] - f[0], f[3] - f[1], 320, 240), 1);
    MonDraw_SetClip(320, 240);
    // Each pass is picked by one flag of SetPass; the middle pass runs between ImageLayerBegin and
    // ImageLayerEnd.
    MonDraw_SetPass(1, 0, 0);
    MonDraw_Pass(split.dc);
    MonDraw_ImageLayerBegin();
    MonDraw_SetPass(0, 1, 0);
    MonDraw_Pass(split.dc);
    MonDraw_ImageLayerEnd();
    MonDraw_SetPass(0, 0, 1);
    MonDraw_Pass(split.dc);
    EXPECT_TRUE(whole.Bytes() == split.Bytes());
    // Drawn again into a bitmap that held another window, nothing of that
    // window stays.
    ASSERT_EQ(MonDraw_RenderInto(h, f[0] + 20, f[1] + 10, (f[2] - f[0]) / 3, (f[3] - f[1]) / 3, 320, 240, split.dc), 1);
    EXPECT_FALSE(whole.Bytes() == split.Bytes());
    // The full frame again must overwrite every pixel of the smaller window.
    ASSERT_EQ(MonDraw_RenderInto(h, f[0], f[1], f[2] - f[0], f[3] - f[1], 320, 240, split.dc), 1);
    EXPECT_TRUE(whole.Bytes() == split.Bytes());
    MonDraw_Close(h);
  }
}

TEST_F(Renderer, WindowsScaleWithoutStretchAndEmptyWindowsAreRefused) {
  SmallDrawing s;
  s.Line(1, 0, 50, 100, 50);
  MonDrawHandle h = Open(s.d);
  Rendered r;
  // dx twice dy into a square: s = w / dx, the line spans the whole width at
  // the middle of the upper half.
  ASSERT_TRUE(Render(h, 0, 0, 100, 50, 100, 100, &r));
  EXPECT_EQ(r.At(10, 49), RGB(255, 0, 0));
  EXPECT_EQ(r.At(10, 24), RGB(0, 0, 0));
  Rendered none;
  // A zero extent, a NaN, a height of 1e-6 and a zero width are all refused.
  EXPECT_FALSE(Render(h, 0, 0, 0, 50, 100, 100, &none));
  EXPECT_FALSE(Render(h, 0, 0, 100, NAN, 100, 100, &none));
  EXPECT_FALSE(Render(h, 0, 0, 100, 1e-6, 100, 100, &none));
  EXPECT_FALSE(Render(h, 0, 0, 100, 100, 0, 100, &none));

  // The view step alone refuses the same windows, for either extent.
  Rendered target;
  ASSERT_TRUE(Render(h, 0, 0, 100, 100, 10, 10, &target));
  // Zero, tiny, negative, NaN and infinite extents, each tried for dx and then for dy.
  const double bad[] = {0, 0.00001, -5, NAN, INFINITY, -INFINITY};
  for (double v : bad) {
    EXPECT_EQ(MonDraw_SetView(target.dc, 0, 0, v, 100, 10, 10), 0) << "dx " << v;
    EXPECT_EQ(MonDraw_SetView(target.dc, 0, 0, 100, v, 10, 10), 0) << "dy " << v;
  }
  // 0.00002 is accepted while 0.00001 is refused, so the least extent lies between them.
  EXPECT_EQ(MonDraw_SetView(target.dc, 0, 0, 0.00002, 0.00002, 10, 10), 1);
  MonDraw_Close(h);
}

TEST_F(Renderer, WhiteScreenAndBackgroundColour) {
  SmallDrawing s;
  MonDrawHandle h = Open(s.d);
  // The colour set here is saved and comes back when the white screen is turned off.
  MonDraw_SetBkColor(h, 10, 20, 30);
  MonDraw_SetBackground(h, 1, 1);
  EXPECT_EQ(MonDraw_GetBkColor(), 0xFFFFFF);
  MonDraw_SetBackground(h, 1, 1);  // on twice keeps the first saved colour
  Rendered white;
  ASSERT_TRUE(Render(h, 0, 0, 100, 100, 20, 20, &white));
  EXPECT_EQ(white.Count(RGB(255, 255, 255)), 400);
  MonDraw_SetBackground(h, 0, 1);
  // 10 | 20 << 8 | 30 << 16 is 0x1E140A, the colour set above.
  EXPECT_EQ(MonDraw_GetBkColor(), 10 | 20 << 8 | 30 << 16);
  MonDraw_Close(h);
}

TEST_F(Renderer, ElementColourTableOverridesOnlyUncolouredElementsAndEmptiesAtClose) {
  SmallDrawing s;
  int32_t a = s.Line(1, 0, 30, 100, 30);
  int32_t b = s.Line(32767, 0, 70, 100, 70);  // grey override
  // With no drawing open there is no list, and the call reports 0.
  EXPECT_EQ(MonDraw_SetElementColor(a, 0, 0, 255), 0);  // no list yet
  MonDrawHandle h = Open(s.d);
  ASSERT_EQ(MonDraw_SetElementColor(a, 0, 0, 255), 1);
  // Accepted for b as well, though rendering ignores it for b's grey.
  ASSERT_EQ(MonDraw_SetElementColor(b, 0, 0, 255), 1);
  int red, green, blue;
  ASSERT_EQ(MonDraw_GetPenColor(a, &red, &green, &blue), 1);
  EXPECT_EQ(blue, 255);
  Rendered r;
  ASSERT_TRUE(Render(h, 0, 0, 100, 100, 100, 100, &r));
  // Line a (y 30) lands near row 69 in blue; line b (y 70) lands near row 29 and stays grey.
  EXPECT_EQ(r.At(50, 69), RGB(0, 0, 255));
  EXPECT_EQ(r.At(50, 29), RGB(128, 128, 128));
  MonDraw_Close(h);
  // Closing empties the table, so a's colour is no longer found.
  EXPECT_EQ(MonDraw_GetPenColor(a, &red, &green, &blue), 0);
}

TEST_F(Renderer, HoldRefusedIsNeverReleased) {
  SmallDrawing s;
  std::string path = Save(s.d, "HOLD.DRW");
  // Opened with the last argument 0: the hold is refused and the load reports 1, yet a handle is
  // returned.
  MonDrawHandle h = MonDraw_Open(path.c_str(), 7, 0, 0);
  ASSERT_NE(h, nullptr);  // the load result does not change the outcome
  EXPECT_EQ(MonDraw_HoldTaken(), 0);
  EXPECT_EQ(MonDraw_LoadResult(), 1);
  // A second open while the first drawing is still open is refused.
  EXPECT_EQ(MonDraw_Open(path.c_str(), 7, 0, 1), nullptr);  // one at a time
  EXPECT_EQ(MonDraw_Close(h), 1);
  // A handle closes once; a second close reports 0.
  EXPECT_EQ(MonDraw_Close(h), 0);
}
