// `vekdev sheet` on a new root made by `vekroot init`: the contact sheet of
// the generated drawing data is written as a PNG, and a path it cannot write
// is reported as a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/tests/new_root_fixture.h"
#include "drawlib/paint.h"
#include "drawlib/str_font.h"
#include "drawlib/symbols.h"
#include "maker/settings/settings.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/kernel/paths.h"


namespace {

namespace fs = std::filesystem;
using newroot::Outcome;
using newroot::ReadAll;

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

class ContactSheetIntegration : public newroot::NewRootFixture {
 protected:

};

constexpr int kSheetW = 2400, kSheetH = 1800;

// A white 24-bit picture of the sheet's size with a black one-pixel pen: the
// cells are drawn here again, straight from the data, where the sheet puts
// them.
class Direct {
 public:
  Direct() {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = kSheetW;
    bmi.bmiHeader.biHeight = -kSheetH;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    dc_ = CreateCompatibleDC(0);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &bmi, DIB_RGB_COLORS, &bits, 0, 0);
    old_bitmap_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, kSheetW, kSheetH};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    old_pen_ = SelectObject(dc_, GetStockObject(BLACK_PEN));
  }
  ~Direct() {
    SelectObject(dc_, old_pen_);
    SelectObject(dc_, old_bitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

 private:
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
  HGDIOBJ old_bitmap_ = 0, old_pen_ = 0;
};

POINT Px(double x, double y) { return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))}; }

// One stroke-font character in a cell whose bottom-left is (x, y), `cell`
// pixels a unit; false when the font gave the box for a missing glyph.
bool StrokeGlyph(HDC dc, int kind, const char* character, double x, double y, double cell) {
  StrFont_DrawGlyph(kind, character);
  StrFontGlyphInfo info{};
  StrFont_LastGlyph(&info);
  int pen = 0;
  double gx = 0, gy = 0;
  while (StrFont_NextStroke(&pen, &gx, &gy) && pen != kStrFontPenEnd) {
    const POINT p = Px(x + gx * cell, y - gy * cell);
    if (pen == kStrFontPenDraw)
      LineTo(dc, p.x, p.y);
    else
      MoveToEx(dc, p.x, p.y, nullptr);
  }
  return !info.box;
}

bool Ink(const uint8_t* p) { return p[0] + p[1] + p[2] < 3 * 128; }

// The inked pixels of r in the sheet and in the direct drawing: equal, and
// enough of them to be a drawing.
void ExpectSameInk(const TestPng& sheet, HDC direct, const RECT& r, const char* what) {
  int inked = 0, differ = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = GetPixel(direct, x, y);
      const uint8_t d[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
      inked += Ink(d);
      differ += Ink(d) != Ink(&sheet.rows[y][x * 3]);
    }
  EXPECT_GT(inked, 15) << what;
  EXPECT_EQ(differ, 0) << what;
}

TEST_F(ContactSheetIntegration, WritesTheSheetAsPng) {
  const std::string out = *scratch_ + "/x.png";
  const Outcome run = Run("vekdev", {"sheet", out});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string png = ReadAll(out);
  // A blank or nearly blank page compresses to a few KB; the sheet's
  // strokes, hatches and palette do not.
  ASSERT_GT(png.size(), 40u * 1024) << "sheet too small to hold the drawings";
  ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  EXPECT_EQ(png.compare(12, 4, "IHDR"), 0);
  EXPECT_EQ(BigEndian32(png, 16), 2400u);
  EXPECT_EQ(BigEndian32(png, 20), 1800u);
}

// A few cells of the sheet hold what they name: a stroke-font letter and a
// kana, a mark and a density pattern, each drawn here again from the root's
// data where the sheet's layout puts it.
TEST_F(ContactSheetIntegration, CellsHoldTheGlyphsTheyName) {
  const std::string out = *scratch_ + "/cells.png";
  ASSERT_EQ(Run("vekdev", {"sheet", out}).code, 0);
  TestPng sheet;
  ASSERT_TRUE(ReadTestPng(out, &sheet, TestPngRows::Rgb));
  ASSERT_EQ(sheet.width, kSheetW);
  ASSERT_EQ(sheet.height, kSheetH);

  const char* had_root = std::getenv("VEK_ROOT");
  const std::string kept = had_root ? had_root : "";
  setenv("VEK_ROOT", (*scratch_ + "/root").c_str(), 1);
  char fonts[MAX_PATH] = "";
  ASSERT_TRUE(VekIni_GetFontDir(fonts));
  ASSERT_EQ(StrFont_LoadAll(fonts), 1);
  Direct direct;
  HDC dc = direct.dc();

  // Stroke fonts, kind 0: cells of 24 pixels, 26 apart, from x 96. "A" is
  // the 34th character of the ASCII line that starts at y 68 (29 a row);
  // the hiragana line starts at y 218.
  EXPECT_TRUE(StrokeGlyph(dc, 0, "A", 96 + 4 * 26, 68 + 30 + 24, 24));
  ExpectSameInk(sheet, dc, RECT{200, 98, 225, 123}, "stroke letter A");
  EXPECT_TRUE(StrokeGlyph(dc, 0, "あ", 96, 218 + 24, 24));
  ExpectSameInk(sheet, dc, RECT{96, 218, 121, 243}, "stroke kana");
  StrFont_Close();

  // Marks from (20, 710), five to a row of 78-pixel cells 86 apart, each
  // drawn at size 40 about its frame's middle: the first mark made of lines.
  int mark = 0;
  for (int kind = 1; kind <= 15 && !mark; ++kind) {
    Mark_Begin(kind, 40, 0, 0);
    MarkStroke m{};
    bool lines = true;
    int count = 0;
    while (Mark_NextStroke(&m)) lines = lines && m.kind == 2, ++count;
    if (lines && count > 0) mark = kind;
  }
  ASSERT_NE(mark, 0) << "no mark of lines alone";
  const int mx = 20 + ((mark - 1) % 5) * 78, my = 710 + ((mark - 1) / 5) * 86;
  Mark_Begin(mark, 40, 0, 0);
  MarkStroke m{};
  while (Mark_NextStroke(&m)) {
    const POINT a = Px(mx + 35 + m.x1, my + 29 - m.y1), b = Px(mx + 35 + m.x2, my + 29 - m.y2);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
  }
  ExpectSameInk(sheet, dc, RECT{mx + 1, my + 1, mx + 69, my + 57}, "mark");

  // Fill patterns from (20, 1014), 16 to a row of 146-pixel cells: the
  // first density pattern with dots shows its brush's bits two pixels each.
  ASSERT_EQ(PPattern_Load(), 1);
  int cell = 0, density = -1;
  for (int number = 1; number <= kPPatternMax && density < 0; ++number) {
    int kind = 0, percent = 0;
    double angle = 0, pitch = 0, width = 0;
    PPattern_Get(number, &kind, &percent, &angle, &pitch, &width);
    if (kind == 1 && percent > 0) density = percent;
    else if (kind >= 1 && kind <= 3) ++cell;
  }
  PPattern_Free();
  ASSERT_GE(density, 0) << "no density pattern";
  const HBITMAP brush = Paint_DensityBrush(density);
  const HDC bits = CreateCompatibleDC(0);
  const HGDIOBJ old = SelectObject(bits, brush);
  const int sx = 20 + (cell % 16) * 146, sy = 1014 + (cell / 16) * 94;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 132; ++x)
      if (GetPixel(bits, x / 2 % 8, y / 2 % 8) != 0) SetPixel(dc, sx + x, sy + y, RGB(0, 0, 0));
  SelectObject(bits, old);
  DeleteDC(bits);
  DeleteObject(brush);
  ExpectSameInk(sheet, dc, RECT{sx, sy, sx + 132, sy + 64}, "density pattern");

  if (had_root) setenv("VEK_ROOT", kept.c_str(), 1);
  else unsetenv("VEK_ROOT");
}

TEST_F(ContactSheetIntegration, OutputThatCannotBeWrittenExitsOne) {
  const Outcome missing_folder = Run("vekdev", {"sheet", *scratch_ + "/no-such-folder/x.png"});
  EXPECT_EQ(missing_folder.code, 1);
  EXPECT_NE(missing_folder.err.find("vekdev sheet:"), std::string::npos) << missing_folder.err;
  EXPECT_FALSE(fs::exists(*scratch_ + "/no-such-folder"));

  EXPECT_EQ(Run("vekdev", {"sheet"}).code, 2);
}

}  // namespace
