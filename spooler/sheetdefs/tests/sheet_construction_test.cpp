/*
 * Table-driven checks of paper matching, the model range clamp, pen-use bits and placed maxima.
 * The clamp test writes a DMY_PEN.BIN into a scratch root to map machine ids to models. The pen
 * test writes pen rows straight into a zeroed sheet at the same offsets sheet_pens.cpp reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "spooler/sheetdefs/sheet_layout.h"
#include "spooler/sheetdefs/sheet_paper.h"
#include "spooler/sheetdefs/sheet_pens.h"
#include "tools/machines/machine_ids.h"
#include "toolframe/tests/scratch_root.h"

namespace {

struct Paper {
  int series, orientation, number;
  // The defaulted comparison lets EXPECT_EQ compare all three fields at once.
  bool operator==(const Paper&) const = default;
};

Paper FromSize(double height, double width) {
  Paper p{};
  VekPrn_PaperFromSize(height, width, &p.series, &p.orientation, &p.number);
  return p;
}

TEST(SheetPaper, TheStandardPaperOfASize) {
  struct Case {
    double height, width;
    Paper paper;
  };
  for (Case c : {
           // Height comes first in each case, so 594 x 420 is portrait.
           Case{594, 420, {2, 1, 2}},    // A2 exactly
           Case{420, 594, {2, 2, 2}},    // the same, landscape
           Case{400, 300, {3, 1, 3}},    // B3 holds it with both sides smaller than A2
           Case{1000, 1500, {3, 2, 0}},  // nothing holds it: B0 in its orientation
           Case{200, 200, {2, 1, 4}},    // a square counts as portrait; A4 holds it
           Case{297, 210, {2, 1, 4}},
           Case{182, 128, {3, 1, 6}},
       }) {
    // Streaming the size names the failing case.
    EXPECT_EQ(FromSize(c.height, c.width), c.paper) << c.height << " x " << c.width;
  }
}

TEST(SheetPaper, SizeOfASheetsPaper) {
  VekPaperDesc paper{};
  paper.paper_kind = kVekPaperKindCustom;
  paper.size.custom.width_mm = 333.5f;
  paper.size.custom.height_mm = 1000.25f;
  double w = 0, h = 0;
  VekPrn_PaperSizeOfSheet(&paper, &w, &h);
  EXPECT_EQ(w, 333.5);
  EXPECT_EQ(h, 1000.25);
  paper = VekPaperDesc{};
  paper.paper_kind = kVekPaperKindA;
  paper.size.series.orientation = 2;
  paper.size.series.number = 4;
  VekPrn_PaperSizeOfSheet(&paper, &w, &h);
  EXPECT_EQ(w, 297);
  EXPECT_EQ(h, 210);
  // A kind with no table row leaves the size at 0 x 0.
  paper.paper_kind = 7;  // no such series
  VekPrn_PaperSizeOfSheet(&paper, &w, &h);
  EXPECT_EQ(w, 0);
}

TEST(SheetPaper, AMachinesModelLimitsItsPapers) {
  tftest::ScratchRoot root("vek-sheetpaper-test");
  std::filesystem::create_directories(root.dir() + "/sheets");
  // Machine 801 is model 8021 (indexes 7..11, A3 to A5). Machine 802 is model 8501 (1..10, A0 to
  // B5). Machine 803 is unlisted.
  VekDmyPenEntry entries[] = {{801, 8021}, {802, 8501}};
  ASSERT_EQ(VekPrn_DmyPenWrite("C:\\sheets\\DMY_PEN.BIN", entries, 2), 1);
  struct Case {
    int mid;
    Paper in, out;
  };
  for (Case c : {
           // A1 is index 3 and is lifted to 7 (A3). B6 is index 12 and is lowered to 11 (A5).
           Case{801, {2, 1, 1}, {2, 1, 3}},  // A1 becomes A3
           Case{801, {3, 2, 6}, {2, 2, 5}},  // B6 becomes A5
           Case{801, {3, 1, 4}, {3, 1, 4}},  // B4 lies inside
           Case{802, {2, 1, 6}, {3, 1, 5}},  // A6 becomes B5, the smallest
           Case{802, {3, 1, 0}, {2, 1, 0}},  // B0 becomes A0
           Case{803, {3, 1, 0}, {3, 1, 0}},  // unlisted: every paper
           Case{803, {2, 1, 6}, {2, 1, 6}},
       }) {
    Paper p = c.in;
    VekPrn_PaperRangeClamp(c.mid, &p.series, p.orientation, &p.number);
    EXPECT_EQ(p, c.out) << c.mid << " " << c.in.series << "/" << c.in.number;
  }
}

TEST(SheetPens, UseBitsFollowThePenRows) {
  unsigned char bytes[2] = {};
  // Bit 8 is the lowest bit of byte 1.
  EXPECT_EQ(VekPrn_PenUseBitSet(8, bytes, 2, 1, 1), 1);
  EXPECT_EQ(bytes[1], 0x01);
  // Bit 16 would need byte 2, which is beyond count 2. Bit 0 is below lowest 1.
  EXPECT_EQ(VekPrn_PenUseBitSet(16, bytes, 2, 1, 1), 0);
  EXPECT_EQ(VekPrn_PenUseBitSet(0, bytes, 2, 1, 1), 0);
  EXPECT_EQ(VekPrn_PenUseBitSet(8, bytes, 2, 1, 0), 1);
  EXPECT_EQ(bytes[1], 0x00);

  VekPrintCondition sheet;
  std::memset(&sheet, 0, sizeof sheet);
  auto row = [&](int pen, int offset, int16_t v) {
    std::memcpy(reinterpret_cast<uint8_t*>(&sheet) + 787 + 34 * (pen - 1) + offset, &v, 2);
  };
  // Pen 1 (value 1) and pen 10 (value 5) count as in use. Pen 3 at -1 does not, so its stale bit
  // gets cleared.
  row(1, 10, 1);
  row(10, 10, 5);
  row(3, 10, -1);
  row(2, 10 + 2 * 2, 4);  // pen 22: group 2, pen 2
  sheet.pen_use_bits[0] = 0x08;  // pen 3, stale
  VekPrn_SetPenUseBits(&sheet);
  // 0x02 is pen 1's bit; 0x04 in byte 1 is pen 10's bit (10 % 8 = 2).
  EXPECT_EQ(sheet.pen_use_bits[0], 0x02);
  EXPECT_EQ(sheet.pen_use_bits[1], 0x04);
  EXPECT_EQ(sheet.group_pen_use_bits[2], 0x00);  // groups off
  sheet.block.tail.pen_groups = 1;
  VekPrn_SetPenUseBits(&sheet);
  // Group 2's bits start at byte 2, and pen 2 is bit 2 there, giving 0x04.
  EXPECT_EQ(sheet.group_pen_use_bits[2], 0x04);
  EXPECT_EQ(sheet.group_pen_use_bits[0], 0x00);
}

TEST(SheetLayout, PlacedMaximaThroughThePlacement) {
  VekPrintCondition sheet;
  std::memset(&sheet, 0, sizeof sheet);
  sheet.extent_x = 400;
  sheet.extent_y = 300;
  // Identity with a translation of 10 and 20 in elements 12 and 13, so the maxima are 400 + 10 and
  // 300 + 20.
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1};
  VekPrn_SetTransform(&sheet, m);
  EXPECT_DOUBLE_EQ(VekPrn_PlacedMaxX(&sheet), 410);
  EXPECT_DOUBLE_EQ(VekPrn_PlacedMaxY(&sheet), 320);
  // A quarter turn: x' = -y, y' = x; then moved right by 300.
  double turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 300, 0, 0, 1};
  VekPrn_SetTransform(&sheet, turned);
  // Corner (400, 0) maps to (300, 400), the largest value on both axes.
  EXPECT_NEAR(VekPrn_PlacedMaxX(&sheet), 300, 1e-9);
  EXPECT_NEAR(VekPrn_PlacedMaxY(&sheet), 400, 1e-9);
  // Everything mapped below zero: the largest is negative, not 0.
  double left[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1000, -1000, 0, 1};
  VekPrn_SetTransform(&sheet, left);
  // 400 - 1000 = -600.
  EXPECT_DOUBLE_EQ(VekPrn_PlacedMaxX(&sheet), -600);
}

}  // namespace
