/*
 * Tests the symbol table reader. SymbWrite_Table or SymbWrite_Files writes the SYMBSEAT index and
 * data files, and Symb_Open loads them into a SymbTable. Symb_Find then selects a symbol by
 * number, returning its stroke count and two values, and Symb_NextStroke streams that symbol's
 * strokes only. Find must come before NextStroke, which returns 0 once the selected symbol is used
 * up or when no symbol was found. Marks are drawn the same way, through Mark_Begin followed by
 * Mark_NextStroke until it returns 0.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "drawlib/symbol_writer.h"
#include "drawlib/symbols.h"

namespace {

// A stroke of kind 2 between two points; the two trailing fields stay zero.
SymbStroke Line(float x1, float y1, float x2, float y2) { return SymbStroke{2, x1, y1, x2, y2, 0, 0}; }

class SymbolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-fonts-symb-XXXXXX";
    dir_ = mkdtemp(pattern);
    base_ = dir_ + "/SYMBSEAT";
  }
  void TearDown() override {
    // Closes the table before its files are removed.
    Symb_Close(&table_);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_, base_;
  SymbTable table_;
};

TEST_F(SymbolsTest, FindsByNumberAndReadsStrokes) {
  std::vector<SymbSource> symbols = {
      {5, "five", 1.5f, 2.5f, {Line(0, 0, 1, 1), Line(1, 1, 2, 0)}},
      {3, "three", 0, 0, {SymbStroke{4, 0, 0, 1, 0, 0, 0}}},
      {9, "nine", 0, 0, {Line(0, 0, 0, 1), Line(0, 1, 1, 1), Line(1, 1, 1, 0)}},
  };
  ASSERT_TRUE(SymbWrite_Table(base_.c_str(), symbols, 2));  // two leading non-positive records
  ASSERT_EQ(Symb_Open(&table_, base_.c_str()), 0);
  // The two leading records are skipped, so the first symbol record is at 2.
  EXPECT_EQ(table_.first_positive, 2);
  double a, b;
  struct Case {
    int number, count;
  } cases[] = {{2, 0}, {3, 1}, {4, 0}, {5, 2}, {9, 3}, {10, 0}, {0, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(Symb_Find(&table_, c.number, 0, &a, &b), c.count) << c.number;
  ASSERT_EQ(Symb_Find(&table_, 5, 0, &a, &b), 2);
  EXPECT_FLOAT_EQ(a, 1.5f);
  EXPECT_FLOAT_EQ(b, 2.5f);
  SymbStroke s;
  ASSERT_EQ(Symb_NextStroke(&table_, &s), 1);
  EXPECT_EQ(s.kind, 2);
  EXPECT_FLOAT_EQ(s.x2, 1);
  ASSERT_EQ(Symb_NextStroke(&table_, &s), 1);
  EXPECT_FLOAT_EQ(s.x2, 2);
  EXPECT_EQ(Symb_NextStroke(&table_, &s), 0);  // not into the next symbol
  ASSERT_EQ(Symb_Find(&table_, 9, 0, &a, &b), 3);  // the last symbol reads to the file's end
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Symb_NextStroke(&table_, &s), 1);
  EXPECT_EQ(Symb_NextStroke(&table_, &s), 0);
}

// In the data records, symbol 1's header is at 0 and its stroke at 1, so data[2] is symbol 2's
// header. Its count of 500 is cut to the one stroke present. Index entries pointing past the data,
// or at a negative record, find nothing.
TEST_F(SymbolsTest, BadHeadersAndCountsAreBounded) {
  std::vector<SymbIndexRecord> index;
  std::vector<SymbDataRecord> data;
  SymbWrite_Records({{1, "a", 0, 0, {Line(0, 0, 1, 1)}}, {2, "b", 0, 0, {Line(0, 0, 2, 2)}}}, 0, &index, &data);
  data[2].header.count = 500;  // symbol 2 claims more strokes than follow
  index.push_back({3, 400});   // header beyond the .DAT
  index.push_back({4, -5});
  ASSERT_TRUE(SymbWrite_Files(base_.c_str(), index, data));
  ASSERT_EQ(Symb_Open(&table_, base_.c_str()), 0);
  double a, b;
  EXPECT_EQ(Symb_Find(&table_, 2, 0, &a, &b), 1);
  SymbStroke s;
  EXPECT_EQ(Symb_NextStroke(&table_, &s), 1);
  EXPECT_EQ(Symb_NextStroke(&table_, &s), 0);
  EXPECT_EQ(Symb_Find(&table_, 3, 0, &a, &b), 0);
  EXPECT_EQ(Symb_Find(&table_, 4, 0, &a, &b), 0);
  // After a failed find, no stroke is handed out.
  EXPECT_EQ(Symb_NextStroke(&table_, &s), 0);
}

// Open fails if either file is missing, and a failed open leaves a table in which finds return 0.
TEST_F(SymbolsTest, OpenFailsWithoutEitherFile) {
  EXPECT_NE(Symb_Open(&table_, base_.c_str()), 0);
  ASSERT_TRUE(SymbWrite_Table(base_.c_str(), {}, 1));
  std::filesystem::remove(base_ + ".DAT");
  EXPECT_NE(Symb_Open(&table_, base_.c_str()), 0);
  double a, b;
  EXPECT_EQ(Symb_Find(&table_, 1, 0, &a, &b), 0);
  ASSERT_TRUE(SymbWrite_Table(base_.c_str(), {}, 1));
  ASSERT_EQ(Symb_Open(&table_, base_.c_str()), 0);
  EXPECT_EQ(Symb_Find(&table_, 1, 0, &a, &b), 0);  // only a leading record
}

std::vector<MarkStroke> MarkStrokes(int kind, double size, double x, double y) {
  // Mark_Begin sets the mark that Mark_NextStroke then steps through.
  Mark_Begin(kind, size, x, y);
  std::vector<MarkStroke> out;
  MarkStroke s;
  while (Mark_NextStroke(&s)) out.push_back(s);
  return out;
}

// Triangle (kind 8, size 3, centred at the origin): every vertex lies 2 from the centre, at (0, 2)
// and (±1.732, -1). Circles (kind 7, size 4, at (1, 1)) use stroke kind 4. Each kind from 0 to 15
// has a fixed stroke count, and kinds outside that range draw nothing.
TEST(Marks, TriangleAndKinds) {
  auto tri = MarkStrokes(8, 3, 0, 0);
  ASSERT_EQ(tri.size(), 4u);
  EXPECT_EQ(tri[0].kind, 1);
  // stroke 6: (X, Y+) - (X-, Y-)
  EXPECT_NEAR(tri[1].x1, 0, 1e-9);
  EXPECT_NEAR(tri[1].y1, 2, 1e-9);
  EXPECT_NEAR(tri[1].x2, -1.732, 1e-3);
  EXPECT_NEAR(tri[1].y2, -1, 1e-9);
  // stroke 12: (X+, Y-) - (X-, Y-)
  EXPECT_NEAR(tri[2].x1, 1.732, 1e-3);
  EXPECT_NEAR(tri[2].y1, -1, 1e-9);
  auto circles = MarkStrokes(7, 4, 1, 1);
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_EQ(circles[1].kind, 4);
  EXPECT_DOUBLE_EQ(circles[1].x2, 2);
  EXPECT_DOUBLE_EQ(circles[2].x2, 1);
  const size_t counts[16] = {0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 5, 6, 2};
  for (int kind = 0; kind < 16; ++kind) EXPECT_EQ(MarkStrokes(kind, 1, 0, 0).size(), counts[kind]) << kind;
  EXPECT_TRUE(MarkStrokes(16, 1, 0, 0).empty());
  EXPECT_TRUE(MarkStrokes(-3, 1, 0, 0).empty());
}

}  // namespace
