/*
 * Tests DataGen_Run end to end on one tree generated once per suite. The tree is read back through
 * the drawlib readers (stroke fonts, font table, paint palette, fill patterns and symbol tables)
 * and compared byte for byte with a second run. SetUp stops every test when the shared generation
 * failed and prints its error. TearDown closes the stroke fonts a test may have loaded. The last
 * test runs without the fixture and checks the message given for a missing Hershey folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "data/datagen.h"
#include "drawlib/font_table.h"
#include "drawlib/paint.h"
#include "drawlib/str_font.h"
#include "drawlib/symbols.h"
#include "toolframe/tests/temp_root.h"

namespace {

namespace fs = std::filesystem;

// Maps each regular file's path relative to root to its bytes; std::map orders by name, so
// comparing two trees does not depend on directory iteration order.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// One generated tree shared by the suite (the generator takes a few seconds
// under the sanitizers).
class DataGenTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite; the strings are heap pointers created here and deleted in
  // TearDownTestSuite.
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vek-fonts-data-XXXXXX";
    dir_ = new std::string(mkdtemp(pattern));
    std::string error, log;
    // Output goes to "a" so the determinism test can write "b" beside it.
    ok_ = DataGen_Run(VEK_HERSHEY_DIR, VEK_HERSHEY_COPYRIGHT, *dir_ + "/a", &error, &log);
    error_ = new std::string(error);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete error_;
  }
  // An ASSERT in SetUp skips the test body when the shared run failed.
  void SetUp() override { ASSERT_TRUE(ok_) << *error_; }
  // Closing here keeps one test's loaded fonts from reaching the next.
  void TearDown() override { StrFont_Close(); }
  static std::string* dir_;
  static std::string* error_;
  static bool ok_;
};
std::string* DataGenTest::dir_ = nullptr;
std::string* DataGenTest::error_ = nullptr;
bool DataGenTest::ok_ = false;

TEST_F(DataGenTest, TwoRunsGiveTheSameBytes) {
  std::string error, log;
  ASSERT_TRUE(DataGen_Run(VEK_HERSHEY_DIR, VEK_HERSHEY_COPYRIGHT, *dir_ + "/b", &error, &log)) << error;
  auto a = Tree(*dir_ + "/a"), b = Tree(*dir_ + "/b");
  EXPECT_EQ(a.size(), b.size());
  // Only presence is checked per name; the full contents are compared by the map equality below.
  for (const char* name : {"fonts/KANJI", "fonts/JIS.KEY", "fonts/JIS.DAT", "fonts/KANGI.KEY", "fonts/KANGI.DAT",
                           "fonts/QUZFONTN.TXT", "fonts/HPCPAINT.CLR", "fonts/HERSHEY.TXT", "sheets/HPCPAINT.RGB",
                           "symbols/SYMBSEAT.IDX", "symbols/SYMBSEAT.DAT", "symbols/LSYMSEAT.IDX",
                           "symbols/LSYMSEAT.DAT", "patterns/PPATTERN.FIL", "vek/VEKSUB.INI", "vek/vektgt.ctl", "vek/VEKMACHI.IDX", "vek/VEKMACHI.COM",
                           "vek/VEKMACHI.PRM", "vek/VEKMACHI.PEN", "vek/VEKMACHI.FON", "vek/DEVINFO.INI",
                           "sheets/DMY_PEN.BIN"})
    EXPECT_TRUE(a.count(name)) << name;
  EXPECT_TRUE(a == b);
  EXPECT_NE(a["fonts/HERSHEY.TXT"].find("Dr. A. V. Hershey"), std::string::npos);
  // HERSHEY.TXT must use CRLF line ends.
  EXPECT_NE(a["fonts/HERSHEY.TXT"].find("\r\n"), std::string::npos);
}

TEST_F(DataGenTest, GeneratedStrokeFonts) {
  ASSERT_EQ(StrFont_LoadAll((*dir_ + "/a/fonts").c_str()), 1);
  // All three stroke kinds are checked with the same characters.
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    StrFontGlyphInfo info;
    StrFont_DrawGlyph(kind, "A");
    StrFont_LastGlyph(&info);
    // "A" has index 233 in every kind; only kind 0's record location is pinned.
    EXPECT_EQ(info.index, 233);
    EXPECT_EQ(info.box, 0);
    if (kind == 0) {
      EXPECT_EQ(info.location, 333);
    }
    // Each character must draw a real glyph, not the missing-glyph box, with every point inside
    // the unit cell and more than one point.
    for (const char* text : {"十", "あ", "ア", "ゃ", "゛", "日", "ー"}) {
      StrFont_DrawGlyph(kind, text);
      StrFont_LastGlyph(&info);
      EXPECT_EQ(info.box, 0) << text;
      int pen;
      double x, y;
      int points = 0;
      while (StrFont_NextStroke(&pen, &x, &y)) {
        EXPECT_GE(x, 0);
        EXPECT_LE(x, 1);
        EXPECT_GE(y, 0);
        EXPECT_LE(y, 1);
        ++points;
      }
      EXPECT_GT(points, 1) << text;
    }
    StrFont_DrawGlyph(kind, "1");
    StrFont_LastGlyph(&info);
    EXPECT_EQ(info.cached, 1);
    // Both a box record and a character beyond the last record must give the box; kind 0 then
    // reports location -1.
    StrFont_DrawGlyph(kind, "測");  // explicit box record / key 0
    StrFont_LastGlyph(&info);
    EXPECT_EQ(info.box, 1);
    StrFont_DrawGlyph(kind, "話");  // past the last KANJI. record
    StrFont_LastGlyph(&info);
    EXPECT_EQ(info.box, 1);
    if (kind == 0) {
      EXPECT_EQ(info.location, -1);
    }
  }
}

TEST_F(DataGenTest, GeneratedTablesReadBack) {
  TempRoot root;
  fs::create_directories(root.dir());
  for (const char* sub : {"fonts", "symbols", "sheets", "patterns", "vek"})
    fs::copy(*dir_ + "/a/" + sub, root.dir() + "/" + sub, fs::copy_options::recursive);
  FontTbl_Free();
  for (int number : {0, 1, 2, 10, 11, 12, 13, 100, 101}) {
    // Converts the number with flag 1 and back with flag 0; the result must be a kind from 0 to 2.
    int again = FontTbl_StrFontKind(number, 1);
    int kind = FontTbl_StrFontKind(again, 0);
    EXPECT_TRUE(kind >= 0 && kind <= 2) << number;
  }
  // Class 13 reads back as 10 and is marked half-width.
  EXPECT_EQ(FontTbl_Class(11), 11);
  EXPECT_EQ(FontTbl_Class(12), 12);
  EXPECT_EQ(FontTbl_Class(13), 10);
  EXPECT_EQ(FontTbl_IsHalfWidth(13), 1);
  FontTbl_Free();

  VekDev_Free_HPCPAINT();
  uint8_t r, g, b;
  ASSERT_EQ(VekDev_Read_HPCPAINT_RGB(0, &r, &g, &b), 1);
  // 765 is 3 × 255, so colour 0 is white.
  EXPECT_EQ(r + g + b, 765);
  ASSERT_EQ(VekDev_Read_HPCPAINT_RGB(3, &r, &g, &b), 1);
  EXPECT_EQ(r, 255);
  ASSERT_EQ(VekDev_Read_HPCPAINT_RGB(255, &r, &g, &b), 1);
  EXPECT_EQ(r, 238);
  VekDev_Free_HPCPAINT();

  ASSERT_EQ(PPattern_Load(), 1);
  int kind, density;
  double angle, pitch, width;
  // Patterns 1–16 are density patterns whose densities map to levels 1 to 16 in order.
  for (int n = 1; n <= 16; ++n) {
    PPattern_Get(n, &kind, &density, &angle, &pitch, &width);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(Paint_DensityLevel(density), n);
  }
  PPattern_Get(18, &kind, &density, &angle, &pitch, &width);
  EXPECT_EQ(kind, 2);
  // Pattern 18 is a hatch at 45 degrees; pattern 25 is of kind 3.
  EXPECT_NEAR(angle, M_PI / 4, 1e-12);
  PPattern_Get(25, &kind, &density, &angle, &pitch, &width);
  EXPECT_EQ(kind, 3);
  PPattern_Free();
  EXPECT_EQ(Paint_UseDrawingPalette(), 1);

  SymbTable table;
  ASSERT_EQ(Symb_Open(&table, (root.dir() + "/symbols/SYMBSEAT").c_str()), 0);
  double first, second;
  // Symbol 8 returns 4, symbols 101–108 are found, and symbol 16 is not found (0).
  EXPECT_EQ(Symb_Find(&table, 8, 0, &first, &second), 4);
  for (int n = 101; n <= 108; ++n) EXPECT_GT(Symb_Find(&table, n, 0, &first, &second), 0) << n;
  EXPECT_EQ(Symb_Find(&table, 16, 0, &first, &second), 0);
  Symb_Close(&table);
  ASSERT_EQ(Symb_Open(&table, (root.dir() + "/symbols/LSYMSEAT").c_str()), 0);
  // LSYMSEAT symbol 2 reads back its two values, 10 and 1.5.
  EXPECT_GT(Symb_Find(&table, 2, 0, &first, &second), 0);
  EXPECT_FLOAT_EQ(first, 10);
  EXPECT_FLOAT_EQ(second, 1.5);
  Symb_Close(&table);
}

// The RIP machine's pallet, for the plot driver and the raster stage alike:
// 15 pens, pen 3 red as the paint colour 3 is.
TEST_F(DataGenTest, TheRipMachineHasItsPenColours) {
  // The RIP machine 8651 has a pen colour file under cabinet/2, and an identical copy under
  // sheets.
  const std::string clr = Tree(*dir_ + "/a/cabinet/2")["8651.CLR"];
  EXPECT_EQ(Tree(*dir_ + "/a/sheets")["8651.RGB"], clr);
  std::istringstream in(clr);
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    short number, r, g, b;
    // The leading space in the format skips any indentation before the four numbers.
    ASSERT_EQ(std::sscanf(line.c_str(), " %hd %hd %hd %hd", &number, &r, &g, &b), 4) << line;
    // Pens must be numbered 1, 2, 3… with no gaps, 15 lines in all.
    EXPECT_EQ(number, lines + 1);
    if (number == 3) { EXPECT_EQ(std::vector<short>({r, g, b}), std::vector<short>({255, 0, 0})); }
  }
  EXPECT_EQ(lines, 15);
  // Every machine's plot driver pallet is the same; the raster stage's only
  // for the RIP machine.
  EXPECT_EQ(Tree(*dir_ + "/a/cabinet/2")["101.CLR"], clr);
  // Machine 101 gets the plot-driver file but no raster-stage copy.
  EXPECT_EQ(Tree(*dir_ + "/a/sheets").count("101.RGB"), 0u);
}

// A plain test without the fixture: the Hershey folder does not exist, so the run must fail and
// name the data it needs.
TEST(DataGen, MissingHersheyFontsStopWithAMessage) {
  std::string error, log;
  EXPECT_FALSE(DataGen_Run("/nonexistent-hershey", VEK_HERSHEY_COPYRIGHT, "/tmp/vek-fonts-never", &error, &log));
  EXPECT_NE(error.find("hershey-fonts-data"), std::string::npos);
}

}  // namespace
