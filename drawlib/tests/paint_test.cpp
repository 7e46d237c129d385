#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "drawlib/paint.h"
#include "drawlib/paint_writer.h"
#include "toolframe/tests/temp_root.h"

namespace {

class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VekDev_Free_HPCPAINT();
    for (const char* d : {"fonts", "sheets", "patterns", "vek"}) std::filesystem::create_directories(root_.dir() + "/" + d);
  }
  void TearDown() override {
    VekDev_Free_HPCPAINT();
    PPattern_Free();
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(root_.dir() + "/" + name, std::ios::binary) << text;
  }
  TempRoot root_;
};

TEST_F(PaintTest, ColourLinesOutsideTheTableAreIgnored) {
  Write("fonts/HPCPAINT.CLR", " 1 10 20 30\r\n300 255 0 0\r\n-1 9 9 9\r\n255 1 2 3\n1 11 21 31\r\n");
  uint8_t r = 0, g = 0, b = 0;
  ASSERT_EQ(VekDev_Read_HPCPAINT_RGB(1, &r, &g, &b), 1);
  EXPECT_EQ(r, 11);  // later lines overwrite
  EXPECT_EQ(b, 31);
  ASSERT_EQ(VekDev_Read_HPCPAINT_RGB(255, &r, &g, &b), 1);
  EXPECT_EQ(g, 2);
  ASSERT_EQ(VekDev_Read_HPCPAINT_RGB(44, &r, &g, &b), 1);
  EXPECT_EQ(r + g + b, 0);
  for (int n : {256, -1}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(VekDev_Read_HPCPAINT_RGB(n, &r, &g, &b), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DizDev_Read_HPCPAINT_RGB No=" + std::to_string(n) + "\n");
  }
}

// Colour numbers are range-checked as written: one that would wrap in 16
// bits onto a colour of the table (65541 onto 5, -65531 onto 5) leaves that
// colour alone, as does a number past the range of long.
TEST_F(PaintTest, WideColourNumbersDoNotWrapOntoTheTable) {
  Write("fonts/HPCPAINT.CLR",
        "5 1 2 3\n65541 255 0 0\n-65531 0 255 0\n99999999999999999999999 7 7 7\n"
        "6 300 -1 70000\n7 8\n");
  uint8_t r = 0, g = 0, b = 0;
  ASSERT_EQ(VekDev_Read_HPCPAINT_RGB(5, &r, &g, &b), 1);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 2);
  EXPECT_EQ(b, 3);
  ASSERT_EQ(VekDev_Read_HPCPAINT_RGB(6, &r, &g, &b), 1);  // colours keep their low byte
  EXPECT_EQ(r, 300 & 0xFF);
  EXPECT_EQ(g, 0xFF);
  EXPECT_EQ(b, 70000 & 0xFF);
  ASSERT_EQ(VekDev_Read_HPCPAINT_RGB(7, &r, &g, &b), 1);  // a short line is skipped
  EXPECT_EQ(r + g + b, 0);
}

TEST_F(PaintTest, SheetFolderRgbServesWithoutClr) {
  Write("sheets/HPCPAINT.RGB", PaintWrite_Text({{255, 255, 255}, {1, 2, 3}}));
  testing::internal::CaptureStdout();
  uint8_t r = 0, g = 0, b = 0;
  EXPECT_EQ(VekDev_Read_HPCPAINT_RGB(1, &r, &g, &b), 1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("DizDev_Read_HPCPAINT !fopen[", 0), 0u);
  EXPECT_NE(out.find("HPCPAINT.CLR]\n"), std::string::npos);
  EXPECT_EQ(g, 2);
  std::filesystem::remove(root_.dir() + "/sheets/HPCPAINT.RGB");
  VekDev_Free_HPCPAINT();
  testing::internal::CaptureStdout();
  EXPECT_EQ(VekDev_Read_HPCPAINT(), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("HPCPAINT.RGB]"), std::string::npos);
}

// A root without either paint file: the first colour asked tries both files
// and traces each once; later colours answer 0 without trying again (a
// monitor drawing thousands of faces tried and traced twice per face) until
// the table is freed, when a file that has come is read.
TEST_F(PaintTest, AFailedLoadIsRememberedUntilFreed) {
  uint8_t r = 0, g = 0, b = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(VekDev_Read_HPCPAINT_RGB(1, &r, &g, &b), 0);
  const std::string first = testing::internal::GetCapturedStdout();
  EXPECT_NE(first.find("HPCPAINT.CLR]\n"), std::string::npos);
  EXPECT_NE(first.find("HPCPAINT.RGB]\n"), std::string::npos);
  Write("sheets/HPCPAINT.RGB", PaintWrite_Text({{255, 255, 255}, {1, 2, 3}}));
  testing::internal::CaptureStdout();
  for (int n : {1, 2, 1}) EXPECT_EQ(VekDev_Read_HPCPAINT_RGB(n, &r, &g, &b), 0) << n;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  VekDev_Free_HPCPAINT();
  testing::internal::CaptureStdout();
  EXPECT_EQ(VekDev_Read_HPCPAINT_RGB(1, &r, &g, &b), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(g, 2);
}

TEST_F(PaintTest, PatternsByNumber) {
  ASSERT_TRUE(PPatternWrite_File((root_.dir() + "/patterns/PPATTERN.FIL").c_str(),
                                 {PPatternWrite_Density(25), PPatternWrite_Hatch(2, M_PI / 4, 2.5, 0.2)}));
  ASSERT_EQ(PPattern_Load(), 1);
  int kind, density;
  double angle, pitch, width;
  PPattern_Get(1, &kind, &density, &angle, &pitch, &width);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(density, 25);
  PPattern_Get(2, &kind, &density, &angle, &pitch, &width);
  EXPECT_EQ(kind, 2);
  EXPECT_DOUBLE_EQ(angle, M_PI / 4);
  EXPECT_DOUBLE_EQ(pitch, 2.5);
  EXPECT_DOUBLE_EQ(width, 0.2);
  for (int n : {0, 3, 200, 201}) {
    PPattern_Get(n, &kind, &density, &angle, &pitch, &width);
    EXPECT_EQ(kind, 0) << n;
    EXPECT_EQ(angle + pitch + width + density, 0) << n;
  }
  PPattern_Free();
  std::filesystem::remove(root_.dir() + "/patterns/PPATTERN.FIL");
  EXPECT_EQ(PPattern_Load(), 0);
}

// The density brush is an 8 x 8 one-bit bitmap of the level's rows that
// the caller owns; levels outside 1..16 give the empty pattern.
TEST_F(PaintTest, DensityBrushIsACallerOwnedBitmap) {
  struct Case {
    int percent;
    uint8_t rows[8];
  } cases[] = {
      {5, {0x00, 0x00, 0x44, 0x00, 0x00, 0x00, 0x44, 0x00}},
      {40, {0x55, 0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22}},
      {100, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0, {}},
      {200, {}},
  };
  for (const Case& c : cases) {
    const HBITMAP brush = Paint_DensityBrush(c.percent);
    ASSERT_NE(brush, 0u) << c.percent;
    BITMAP info{};
    ASSERT_NE(GetObjectA(brush, sizeof info, &info), 0) << c.percent;
    EXPECT_EQ(info.bmWidth, 8);
    EXPECT_EQ(info.bmHeight, 8);
    EXPECT_EQ(info.bmBitsPixel, 1);
    uint8_t bits[16] = {};
    ASSERT_EQ(GetBitmapBits(brush, sizeof bits, bits), 16) << c.percent;
    for (int row = 0; row < 8; ++row) EXPECT_EQ(bits[row * 2], c.rows[row]) << c.percent << " row " << row;
    EXPECT_TRUE(DeleteObject(brush));
  }
  EXPECT_EQ(Paint_DensityLevel(50), 8);
}

TEST_F(PaintTest, DrawingPaletteSwitch) {
  EXPECT_EQ(Paint_UseDrawingPalette(), 0);  // no VEKSUB.INI
  Write("vek/VEKSUB.INI", "[COMMON]\r\nIGNOREPAINTPENGROUP=0\r\n");
  EXPECT_EQ(Paint_UseDrawingPalette(), 1);
  Write("vek/VEKSUB.INI", "[COMMON]\r\nUSEZUMENPAINTPALETTE=0\r\n");
  EXPECT_EQ(Paint_UseDrawingPalette(), 0);
  Write("vek/VEKSUB.INI", "[COMMON]\r\nUSEZUMENPAINTPALETTE=1\r\n");
  EXPECT_EQ(Paint_UseDrawingPalette(), 1);
}

}  // namespace
