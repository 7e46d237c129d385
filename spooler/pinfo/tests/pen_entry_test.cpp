/*
 * Tests VekPrn_SetPenEntry, which writes one pen row into a pen block and, in group mode, lets pen
 * numbers above 10 address the group values of an own pen. Also tests VekPrn_PenConv8026, which
 * moves dot-holder pens to holder 20 on pen-output sheets of model-8026 machines. The conversion
 * tests build on PInfoRoot so that machines 101 and 102 have the models the fixture writes to
 * DMY_PEN.BIN.
 */
#include "spooler/pinfo/pen_entry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "spooler/pinfo/tests/pinfo_fixture.h"

namespace {

// All other fields are zeroed so that a comparison sees only the given values.
VekPenAttrRow Row(int16_t pen_number, int16_t holder, int16_t thickness, int32_t colour, int16_t holder_pen) {
  VekPenAttrRow r;
  std::memset(&r, 0, sizeof r);
  r.pen_number = pen_number;
  r.holder_kind = holder;
  r.thickness = thickness;
  r.colour = colour;
  r.holder_pen = holder_pen;
  return r;
}

// The four fields the group conversion test compares, gathered so that they can be read together.
struct Rows {
  int16_t holder, thickness, group1, group2;
};

Rows Of(const VekPenAttrRow& r) { return {r.holder_kind, r.thickness, r.group_thickness_1, r.group_thickness_2}; }

TEST(PenEntry, GroupPensWriteTheirPensGroupValues) {
  VekPrnPenBlock block;
  std::memset(&block, 0, sizeof block);
  const VekPenAttrRow source = Row(7, 3, 44, 0x00050006, 2);
  // Mode 1 with pen 23 addresses group 2 of pen 3, which is rows[2]. Thickness 44 and the colour's
  // low 16 bits (6 of 0x00050006) go to that group's fields, and pen_groups becomes 1.
  VekPrn_SetPenEntry(&block, 1, 23, &source);  // pen 3 of group 2
  const VekPenAttrRow& pen3 = block.body.pens.rows[2];
  EXPECT_EQ(+pen3.group_thickness_2, 44);
  EXPECT_EQ(+pen3.group_colour_2, 6);  // the colour's low half
  EXPECT_EQ(+pen3.holder_kind, 0);     // the pen's own values stay
  EXPECT_EQ(+pen3.group_thickness_1, 0);
  EXPECT_EQ(+block.tail.pen_groups, 1);

  // Without group mode pens above 10 do not exist; 0 and below never.
  VekPrnPenBlock untouched;
  std::memset(&untouched, 0, sizeof untouched);
  // Without group mode, pen 11 is out of range, and 0 and -3 are rejected in any mode. Even with
  // group mode, pen 51 is rejected.
  for (int n : {11, 0, -3}) VekPrn_SetPenEntry(&untouched, 0, n, &source);
  VekPrn_SetPenEntry(&untouched, 1, 51, &source);
  VekPrnPenBlock zero;
  std::memset(&zero, 0, sizeof zero);
  // Byte-compared with an all-zero block: no rejected number may write anything, not even
  // pen_groups.
  EXPECT_EQ(std::memcmp(&untouched, &zero, sizeof zero), 0);
}

TEST(PenEntry, OwnPensCopyTheRowOrKeepTheirGroupValues) {
  VekPrnPenBlock block;
  std::memset(&block, 0, sizeof block);
  block.body.pens.rows[1].group_thickness_1 = 9;
  VekPenAttrRow source = Row(7, 3, 44, 0x00050006, 2);
  source.group_thickness_1 = 55;
  // In group mode an own pen gets the row's own fields, but the group thickness already in the
  // block (9) stays rather than taking the source's 55.
  VekPrn_SetPenEntry(&block, 1, 2, &source);  // group mode: the group values stay
  const VekPenAttrRow& pen2 = block.body.pens.rows[1];
  EXPECT_EQ(+pen2.pen_number, 7);
  EXPECT_EQ(+pen2.holder_kind, 3);
  EXPECT_EQ(+pen2.thickness, 44);
  EXPECT_EQ(+pen2.colour, 0x00050006);
  EXPECT_EQ(+pen2.holder_pen, 2);
  EXPECT_EQ(+pen2.group_thickness_1, 9);
  // Mode 0 copies the whole row, including its group thickness 55, and resets pen_groups to 0.
  VekPrn_SetPenEntry(&block, 0, 2, &source);  // without: the whole row
  EXPECT_EQ(+block.body.pens.rows[1].group_thickness_1, 55);
  EXPECT_EQ(+block.tail.pen_groups, 0);
}

class PenConv8026 : public pinfotest::PInfoRoot {};

TEST_F(PenConv8026, DotHoldersMoveToTheIsoHolder) {
  VekPrintCondition sheet = pinfotest::Condition(101);  // a model-8026 machine
  // Pairs of old thickness code and expected new code for pens in dot holder 16.
  const int16_t codes[][2] = {{1, 17}, {3, 18}, {5, 1}, {7, 2}, {0, 2}};
  for (int i = 0; i < 5; ++i) sheet.block.body.pens.rows[i] = Row(1, 16, codes[i][0], 1, 1);
  // A pen in holder 4 is outside the conversion and must come out unchanged.
  sheet.block.body.pens.rows[5] = Row(1, 4, 3, 1, 1);  // another holder stays
  VekPrn_PenConv8026(&sheet, 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(+sheet.block.body.pens.rows[i].holder_kind, 20) << i;
    EXPECT_EQ(+sheet.block.body.pens.rows[i].thickness, codes[i][1]) << i;
  }
  EXPECT_EQ(+sheet.block.body.pens.rows[5].holder_kind, 4);
  EXPECT_EQ(+sheet.block.body.pens.rows[5].thickness, 3);
}

// Each case must leave the sheet byte for byte as it was. The first three show that the model and
// the sheet's output class are checked. The last shows that a non-zero given code of class 2 also
// stops the conversion.
TEST_F(PenConv8026, OnlyModel8026SheetsOfPenOutput) {
  struct Case {
    int machine;
    int sheet_code, given_code;
  } cases[] = {
      {102, 1, 0},  // model 8551
      {777, 1, 0},  // no model
      {101, 2, 0},  // the sheet's own code is of output class 2
      {101, 1, 3},  // the given code is
  };
  for (const Case& c : cases) {
    VekPrintCondition sheet = pinfotest::Condition(c.machine, static_cast<uint16_t>(c.sheet_code));
    sheet.block.body.pens.rows[0] = Row(1, 16, 1, 1, 1);
    const VekPrintCondition before = sheet;
    VekPrn_PenConv8026(&sheet, c.given_code);
    EXPECT_EQ(std::memcmp(&sheet, &before, sizeof sheet), 0) << c.machine << " " << c.sheet_code;
  }
}

// Pen 1's group codes 3 and 5 map like own codes to 18 and 1. Pen 2's own 3 becomes 18, and its
// group value 1 becomes 17 because it sits in holder 16. The holders are judged as they were
// before any row was converted.
TEST_F(PenConv8026, GroupPensAreConvertedFromTheHoldersAsTheyWere) {
  VekPrintCondition sheet = pinfotest::Condition(101);
  sheet.block.tail.pen_groups = 1;
  VekPenAttrRow pen1 = Row(1, 16, 1, 1, 1);
  pen1.group_thickness_1 = 3;  // pen 11
  pen1.group_thickness_2 = 5;  // pen 21
  sheet.block.body.pens.rows[0] = pen1;
  VekPenAttrRow pen2 = Row(2, 16, 3, 1, 1);
  pen2.group_thickness_1 = 1;  // pen 12, in pen 1's holder
  sheet.block.body.pens.rows[1] = pen2;
  VekPrn_PenConv8026(&sheet, 0);
  const VekPenAttrRow& a = sheet.block.body.pens.rows[0];
  const VekPenAttrRow& b = sheet.block.body.pens.rows[1];
  Rows got_a = Of(a), got_b = Of(b);
  EXPECT_EQ(got_a.holder, 20);
  EXPECT_EQ(got_a.thickness, 17);
  // Pens 11 and 21 share pen 1's dot holder: their codes are mapped too,
  // not left to be read as ISO codes.
  EXPECT_EQ(got_a.group1, 18);
  EXPECT_EQ(got_a.group2, 1);
  EXPECT_EQ(got_b.thickness, 18);
  EXPECT_EQ(got_b.group1, 17);
}

}  // namespace
