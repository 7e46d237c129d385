/*
 * Builds pen-test drawings and print sheets from a sheet record, a device definition and a print
 * condition, then reloads the written drawing through the DrawDb loader to check it. The helpers
 * make a record with the drawing path at its start, a device with a model and class, and a print
 * condition with the chosen pens marked in the use bits and their rows filled with values derived
 * from the pen number, so each column of a row can be traced back. `ReadBack` splits the loaded
 * records into texts and lines, each carrying the pen of its attribute, and the tests check header
 * text, row order and spacing, order numbers, header extents and the print-condition changes.
 */
#include "toolframe/pen_test_draft.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "toolframe/tests/db_test_root.h"

namespace {

// A text record read back, with its pen taken from the attribute's `v1`.
struct Text {
  int16_t pen;
  double x, y;
  std::string text;
};
struct Line {
  int16_t pen;
  double x1, y1, x2, y2;
};

// Fields of packed structs, by value (gtest binds references).
template <typename T>
T Val(T v) {
  return v;
}

// Copies `sizeof(T)` bytes from byte `at` of the record, so fields at unaligned offsets can be
// read.
template <typename T>
T At(const DrawDbBytes& r, size_t at) {
  T v{};
  std::memcpy(&v, r.data() + at, sizeof v);
  return v;
}

// The sheet record's head: the drawing path in its first 81 bytes.
std::vector<uint8_t> SheetRecord(const std::string& path) {
  // The record is zeroed, so the path needs no terminator of its own as long as it is shorter than
  // the record.
  std::vector<uint8_t> record(3210, 0);
  std::memcpy(record.data(), path.data(), path.size());
  return record;
}

VekDeviceDef Device(int model, int device_class) {
  VekDeviceDef d{};
  d.common.model_code = model;
  d.common.device_class = static_cast<uint8_t>(device_class);
  return d;
}

// Pen n sets bit n % 8 of byte n / 8. Pen 3 gets pen number 23, holder kind 1, thickness 30,
// colour 0x70003 and holder pen 3, which is why its printed row reads 3, 1, 30, 3, 3.
VekPrintCondition SheetWithPens(std::initializer_list<int> pens) {
  VekPrintCondition s{};
  for (int n : pens) {
    s.pen_use_bits[n / 8] |= static_cast<uint8_t>(1 << (n % 8));
    VekPenAttrRow* r = VekPrn_PenRow(&s, n);
    r->pen_number = static_cast<int16_t>(20 + n);
    r->holder_kind = static_cast<int16_t>(n % 3 + 1);
    r->thickness = static_cast<int16_t>(10 * n);
    r->colour = 0x70000 + n;
    r->holder_pen = static_cast<int16_t>(n);
  }
  return s;
}

class PenTestDraft : public ::testing::Test {
 protected:
  // Reads the drawing back: texts and lines with the pens of their attributes.
  void ReadBack(const char* path) {
    std::string error;
    ASSERT_TRUE(DrawDb_Load(path, &d_, &error)) << error;
    EXPECT_EQ(DrawDb_CheckConsistency(d_), "");
    // Records are numbered from 1; each one's attribute is found by the number at byte 6.
    for (int32_t n = 1; n <= DrawDb_ElementCount(d_); ++n) {
      const DrawDbBytes& r = *DrawDb_Record(d_, n);
      const DrawDbAttr* a = DrawDb_FindAttr(d_, At<int16_t>(r, 6));
      ASSERT_NE(a, nullptr);
      // Type 7 is text, with x, y at bytes 8 and 16, its length at 48 and its characters from 50;
      // every other record must be a type-2 line with its ends at 8 to 32.
      if (At<int16_t>(r, 0) == 7) {
        ASSERT_EQ(a->cls, kAttrText);
        int16_t length = At<int16_t>(r, 48);
        texts_.push_back({a->v1, At<double>(r, 8), At<double>(r, 16),
                          std::string(reinterpret_cast<const char*>(r.data() + 50), length)});
      } else {
        ASSERT_EQ(At<int16_t>(r, 0), 2);
        ASSERT_EQ(a->cls, kAttrLine);
        lines_.push_back({a->v1, At<double>(r, 8), At<double>(r, 16), At<double>(r, 24), At<double>(r, 32)});
      }
    }
  }
  DbTestRoot root_;
  DrawDbDrawing d_;
  std::vector<Text> texts_;
  std::vector<Line> lines_;
};

TEST_F(PenTestDraft, RowsPerPenInUseWithSampleLinesAndExtents) {
  std::vector<uint8_t> record = SheetRecord("C:\\PLOT.DRW");
  VekDeviceDef device = Device(0, 1);
  VekPrintCondition sheet = SheetWithPens({1, 3, 10});
  // Filled with "stale" so the test shows the call overwrites it.
  char path[260] = "stale";
  // A return of 1 means written; the path is the drawing's path with its extension replaced by
  // ".T01".
  ASSERT_EQ(VekDb_PenTestDraft(".T01", record.data(), &device, &sheet, path, 1), 1);
  EXPECT_STREQ(path, "C:\\PLOT.T01");
  ReadBack(path);
  ASSERT_EQ(texts_.size(), 4u);
  ASSERT_EQ(lines_.size(), 3u);
  EXPECT_EQ(texts_[0].text, "VEKﾍﾟﾝ        ﾎﾙﾀﾞ種         太さ     色   ｽﾄｯｶ");
  // The header sits at y 81 and the pen rows follow 8 lower each: 73, 65, 57.
  EXPECT_EQ(texts_[0].y, 81);
  const int pens[] = {1, 3, 10};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(texts_[i + 1].pen, pens[i]);
    EXPECT_EQ(texts_[i + 1].y, 81 - 8 * (i + 1));
    EXPECT_EQ(lines_[i].pen, pens[i]);
    // The sample lines start right of the header, counting 2 units per header byte.
    EXPECT_GT(lines_[i].x1, texts_[0].x + 2.0 * texts_[0].text.size());  // right of the columns
  }
  // Pen 3 under its columns: pen, holder kind, thickness, colour, stocker.
  EXPECT_EQ(texts_[2].text, "     3             1           30      3      3");
  EXPECT_EQ(DrawDb_HeadItem(d_, 'A'), "ＫＯＲベースＸ");

  // Header rectangles A and B are the extents: lowest row to the header's
  // top, first column to the line ends.
  const double frame[4] = {DrawDb_HeaderF64(d_, 114), DrawDb_HeaderF64(d_, 122), DrawDb_HeaderF64(d_, 130),
                           DrawDb_HeaderF64(d_, 138)};
  // Extents: the first column's x, the lowest row (81 - 8 * 3 = 57), the line ends' x, and a top
  // above the header's baseline.
  EXPECT_EQ(frame[0], texts_[0].x);
  EXPECT_EQ(frame[1], 81 - 8 * 3);
  EXPECT_EQ(frame[2], lines_[0].x2);
  EXPECT_GT(frame[3], 81);
  // Rectangle B holds the same four values as rectangle A.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Val(d_.items.rect_b[i]), frame[i]) << i;
}

TEST_F(PenTestDraft, ModesHeadersAndOrderNumbers) {
  // Model and device class select the mode; for example, model 0 gives mode 2 with class 2 and
  // mode 3 with class 1.
  struct Case {
    int model, device_class, mode;
  } cases[] = {{61, 1, 4}, {62, 2, 4}, {81, 1, 4}, {82, 1, 4}, {60, 2, 2}, {0, 2, 2}, {0, 1, 3}, {83, 0, 3}};
  for (const Case& c : cases) {
    VekDeviceDef device = Device(c.model, c.device_class);
    EXPECT_EQ(VekDb_PenTestMode(&device), c.mode) << c.model << "/" << c.device_class;
  }
  EXPECT_STREQ(VekDb_PenTestHeader(2), "VEKﾍﾟﾝ    太さ     色  ");
  EXPECT_STREQ(VekDb_PenTestHeader(4), "VEKﾍﾟﾝ ﾎﾙﾀﾞ   ﾎﾙﾀﾞ種         太さ     色   ｽﾄｯｶ");

  // Ten pens in mode 4 with order numbers: rows down to y = 1.
  std::vector<uint8_t> record = SheetRecord("C:\\TEN.DRW");
  VekDeviceDef device = Device(61, 1);
  VekPrintCondition sheet = SheetWithPens({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  char path[260];
  // A last argument of 2 adds an order number after each row: 1 header + 10 rows + 10 numbers = 21
  // texts.
  ASSERT_EQ(VekDb_PenTestDraft(".T01", record.data(), &device, &sheet, path, 2), 1);
  ReadBack(path);
  ASSERT_EQ(lines_.size(), 10u);
  ASSERT_EQ(texts_.size(), 21u);  // header, then per pen its row and its order number
  EXPECT_EQ(texts_[0].text, VekDb_PenTestHeader(4));
  // Mode 4 adds the holder column, 21 for pen 1 (20 + 1).
  EXPECT_EQ(texts_[1].text, "     1   21        2           10      1      1");
  // Texts alternate row and number after the header, so index 19 is pen 10's row at 81 - 8 * 10 =
  // 1.
  EXPECT_EQ(texts_[19].y, 1);
  EXPECT_EQ(texts_[20].text, "10");
  EXPECT_EQ(texts_[20].pen, 10);
  EXPECT_GT(texts_[20].x, lines_[9].x2);

  // Mode 2 and no pens in use: the header alone.
  device = Device(0, 2);
  sheet = SheetWithPens({});
  ASSERT_EQ(VekDb_PenTestDraft(".T02", record.data(), &device, &sheet, path, 1), 1);
  texts_.clear();
  lines_.clear();
  ReadBack(path);
  ASSERT_EQ(texts_.size(), 1u);
  EXPECT_EQ(texts_[0].text, VekDb_PenTestHeader(2));
}

TEST_F(PenTestDraft, PrintSheetAtActualSizeWithPensToThemselves) {
  // The print sheet goes beside the drawing when its folder can be written.
  std::filesystem::create_directories(root_.dir() + "/DIR");
  std::vector<uint8_t> record = SheetRecord("C:\\DIR\\PLOT.DRW");
  VekDeviceDef device = Device(0, 1);
  VekPrintCondition sheet = SheetWithPens({2});
  // These non-default scale, angle and transform values must all be reset by the print sheet.
  sheet.scale_selection = -3;
  sheet.x_scale = 0.5;
  sheet.angle = 1;
  sheet.transform[3] = 7;
  sheet.block.body.pens.layer_pen_count = 3;
  char path[260];
  ASSERT_EQ(VekPrn_PenTestPrintSheet(".PST", record.data(), &device, &sheet, path), 1);
  EXPECT_STREQ(path, "C:\\DIR\\PLOT.PST");
  // A return of 1 means written; the sheet is put to actual size: selection -1, both scales 1,
  // angle 0.
  EXPECT_EQ(Val(sheet.scale_selection), -1);
  EXPECT_EQ(Val(sheet.x_scale), 1);
  EXPECT_EQ(Val(sheet.y_scale), 1);
  EXPECT_EQ(Val(sheet.angle), 0);
  double m[16], committed[16];
  VekPrn_GetTransform(&sheet, m);
  VekPrn_GetCommittedTransform(&sheet, committed);
  // `i % 5 == 0` picks the diagonal of a 4 × 4 matrix, so both transforms must be the identity,
  // clearing the 7 set in `transform[3]`.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(m[i], i % 5 == 0 ? 1 : 0) << i;
    EXPECT_EQ(committed[i], m[i]) << i;
  }
  const VekPrnBlockPens& pens = sheet.block.body.pens;
  ASSERT_EQ(pens.pen_table_count, 10);
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(Val(pens.pen_table[n - 1].pen), n);
    EXPECT_EQ(Val(pens.pen_table[n - 1].vek_pen), n);
  }
  EXPECT_EQ(pens.layer_pen_count, 0);
  EXPECT_EQ(Val(VekPrn_PenRow(&sheet, 2)->thickness), 20);  // the pen rows stay

  // No drawing path: no name, nothing changed.
  std::vector<uint8_t> empty = SheetRecord("");
  // "x" shows that a failed call still empties the output name.
  char out[260] = "x";
  sheet.scale_selection = -3;
  EXPECT_EQ(VekPrn_PenTestPrintSheet(".PST", empty.data(), &device, &sheet, out), 0);
  // Both calls refuse an empty path with 0 and leave the sheet untouched, so `scale_selection`
  // keeps -3.
  EXPECT_EQ(VekDb_PenTestDraft(".T01", empty.data(), &device, &sheet, out, 1), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(Val(sheet.scale_selection), -3);
}

}  // namespace
