// Which texts are outline texts, whether they print, and their colours.
#include "raster/plan/outline_texts.h"

#include <gtest/gtest.h>

#include "maker/drawdb/reader.h"
#include "raster/plan/plan.h"
#include "raster/plan/tests/plan_fixture.h"
#include "spooler/penprops/colour_file.h"

using namespace rastplantest;

namespace {

using Colours = std::vector<std::vector<int>>;

class OutlineTexts : public PlanFiles {
 protected:
  OutlineTexts() {
    std::snprintf(job_.record.drawing_path, sizeof job_.record.drawing_path, "%s", Path("d.drw").c_str());
    Put<uint8_t>(&job_, 1522, 1);
    Sheet().pen_use_bits[0] = Sheet().pen_use_bits[1] = 0xFF;
  }
  VekPrintCondition& Sheet() { return job_.record.print; }
  // The machine's pen table: VEK pen n takes colour number numbers[n - 1].
  void PenColours(const std::vector<int>& numbers) {
    for (size_t i = 0; i < numbers.size(); ++i) Sheet().block.body.pens.rows[i].colour = numbers[i];
  }
  Colours Scan() {
    EXPECT_TRUE(RastPlan_ScanImages(&job_));
    Colours out;
    for (const RasterTextColour& c : job_.textColours) out.push_back({c.red, c.green, c.blue});
    EXPECT_EQ(job_.outlineText, !out.empty());
    return out;
  }
  std::string ClrPath() {
    char path[MAX_PATH];
    VekClr_GetPath(8651, path, sizeof path);
    return NativeMade(root_.dir(), path);
  }
};

}  // namespace

TEST_F(OutlineTexts, FontClasses) {
  VekPrintCondition& s = Sheet();
  const struct {
    int font;
    int offset;  // the print-sheet setting made negative, 0 none
    bool outline;
  } cases[] = {{100, 0, true},    {250, 0, true},     {0, 0, false},    {0, 1632, true},  {0, 1634, true},
               {1, 1636, true},   {2, 1642, true},    {10, 1650, true}, {11, 1656, true}, {12, 1658, true},
               {98, 1662, true},  {98, 1644, false},  {99, 1646, true}, {99, 1662, false}, {5, 1632, false},
               {12, 1632, false}};
  for (const auto& c : cases) {
    VekPrintCondition sheet = s;
    if (c.offset) {
      const int16_t negative = -3;
      std::memcpy(reinterpret_cast<uint8_t*>(&sheet) + c.offset, &negative, 2);
    }
    EXPECT_EQ(RastPlan_OutlineFont(&sheet, c.font), c.outline) << "font " << c.font << " setting " << c.offset;
  }
}

TEST_F(OutlineTexts, ThePenFilter) {
  const struct {
    uint8_t select, which, decides;
    uint8_t pens;  // pen-use bits of pens 1..7
    int pen, rank;
  } cases[] = {
      {1, 0, 0, 0xFF, 3, 3},  {1, 0, 0, 0xF7, 3, 0},  // ordinary: the pen's own bit
      {1, 0, 0, 0xFF, 0, 0},                          // pen 0 is not drawn
      {2, 0, 2, 0xFF, 3, 0},  {2, 2, 2, 0xFF, 3, 0},  {2, 4, 2, 0xFF, 3, 0},  // one pen, 213 leaves all out
      {2, 1, 2, 0xFF, 3, 1},  {2, 3, 2, 0xFD, 3, 0},  // 215 = 2: pen 1 decides
      {2, 1, 1, 0xFF, 3, 3},  {2, 1, 1, 0xF7, 3, 0},  // 215 = 1: the ranked pen
      {2, 1, 3, 0xFF, 3, 0},                          // any other value: none
  };
  for (const auto& c : cases) {
    VekPrintCondition sheet = Sheet();
    sheet.pen_select_mode = c.select;
    sheet.pen_select_values[1] = c.which;
    sheet.pen_select_values[3] = c.decides;
    sheet.pen_use_bits[0] = c.pens;
    EXPECT_EQ(RastPlan_OutlineTextRank(&sheet, 1, c.pen), c.rank)
        << int{c.select} << " " << int{c.which} << " " << int{c.decides} << " bits " << int{c.pens} << " pen " << c.pen;
  }
}

TEST_F(OutlineTexts, ColoursFromTheMachinesPallet) {
  TestDrawing d;
  d.Text(1, 100);
  d.Text(2, 100);
  d.Text(3, 100);
  d.Text(4, 0);    // stroke text: not an outline text
  d.Text(5, 100);  // pen 5 does not print
  d.Text(1, 100);  // a colour already met
  d.Line(6);
  d.Save(Path("d.drw"));
  Sheet().pen_use_bits[0] = 0xFF & ~(1 << 5);
  PenColours({3, 0, 16, 4, 5, 6});
  // Missing file: every colour black.
  EXPECT_EQ(Scan(), (Colours{{0, 0, 0}}));
  std::ofstream(ClrPath()) << " 1 1 1 1\r\n 2 2 2 2\r\n 3 30 31 32\r\n 4 40 41 42\r\n 5 50 51 52\r\n";
  // Numbers 0 and 16 are black.
  EXPECT_EQ(Scan(), (Colours{{30, 31, 32}, {0, 0, 0}}));
  // Vectors not printed: no scan at all.
  Put<uint8_t>(&job_, 1522, 4);
  EXPECT_EQ(Scan(), Colours{});
}

TEST_F(OutlineTexts, ColoursFromTheDrawingsPens) {
  TestDrawing d;
  DrawDb_SetPen(&d.d, false, 1, 255, 255, 255, 0.1, 0, 0);
  DrawDb_SetPen(&d.d, false, 2, 200, 10, 20, 0.1, 0, 0);
  d.Text(1, 100);
  d.Text(2, 100);
  d.Text(7, 100);  // undefined: white, then black
  d.Save(Path("d.drw"));
  Sheet().pens_from_drawing = 1;
  // The colour file's default mode turns white into black.
  EXPECT_EQ(Scan(), (Colours{{0, 0, 0}, {200, 10, 20}}));
}

TEST_F(OutlineTexts, ColoursFromThePenPropertiesAndTheListCaps) {
  TestDrawing d;
  d.Line(1);
  for (int i = 0; i < 300; ++i) d.Text(1, 100);
  d.Save(Path("d.drw"));
  // Element n's record at 8 (n - 1): element 1 is the line.
  std::string ppp(8 * 301, '\0');
  for (int n = 2; n <= 301; ++n) {
    ppp[8 * (n - 1)] = static_cast<char>(n % 256);
    ppp[8 * (n - 1) + 1] = static_cast<char>(n / 256);
    ppp[8 * (n - 1) + 2] = 7;
  }
  std::ofstream(Path("d.PPP"), std::ios::binary) << ppp;
  Sheet().file_flags = kVekFileFlagPenProperties;
  Colours colours = Scan();
  ASSERT_EQ(colours.size(), 16u);
  EXPECT_EQ(colours[0], (std::vector<int>{2, 0, 7}));
  EXPECT_EQ(colours[15], (std::vector<int>{17, 0, 7}));
  Sheet().pens_from_drawing = 1;
  colours = Scan();
  ASSERT_EQ(colours.size(), 256u);
  EXPECT_EQ(colours[255], (std::vector<int>{1, 1, 7}));
}
