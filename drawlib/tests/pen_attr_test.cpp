/*
 * Tests the pen attribute lookups. Fixed tables turn a holder kind and a thickness or colour code
 * into widths and display texts. A device definition is zeroed and then given holders, thicknesses
 * and colours through the VekDevDef writer calls, and it decides which pen rows fit.
 * VekDev_FindSheetPen scans the rows of a raw sheet image against the definition stored in it, and
 * BitSet_Test gets its own bounds cases.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/devdef/bit_set.h"
#include "drawlib/device_def_writer.h"
#include "drawlib/pen_attr.h"

namespace {

// Zeroing the whole definition leaves every holder, thickness and colour set empty, so each test
// allows only what it adds.
VekDeviceDef EmptyDef(int device_class, int model) {
  VekDeviceDef def;
  std::memset(&def, 0, sizeof def);
  def.common.device_class = static_cast<uint8_t>(device_class);
  def.common.model_code = model;
  return def;
}

// Builds a zeroed pen row. Every field but colour is narrowed to 16 bits, and holder_pen defaults
// to 1.
VekPenAttrRow Row(int holder, int thickness, int colour, int holder_pen = 1, int pen_number = 0) {
  VekPenAttrRow row;
  std::memset(&row, 0, sizeof row);
  row.pen_number = static_cast<int16_t>(pen_number);
  row.holder_kind = static_cast<int16_t>(holder);
  row.thickness = static_cast<int16_t>(thickness);
  row.colour = colour;
  row.holder_pen = static_cast<int16_t>(holder_pen);
  return row;
}

TEST(PenAttrTables, ThicknessWidthsAndTexts) {
  struct Case {
    int kind, code;
    double width;
    const char* text;
  } cases[] = {
      {7, 2, 0.5, "中"},      {20, 17, 0.05, " 0.05"}, {1, 5, 0.35, "0.35"},  {1, 13, 0.0, "他"},
      {8, 5, 0.5, "0.50"},    {9, 2, 0.2, "0.20"},     {12, 5, 0.5, "0.50"},  {11, 7, 0.1, "0.05R"},
      {16, 1, 1.0, " 1ﾄﾞｯﾄ"}, {19, 15, 15.0, "15ﾄﾞｯﾄ"}, {17, 0, 0.0, "他"},  {10, 1, 0.0, "-"},
      {18, 1, 0.0, "-"},
  };
  // Only the text is checked here. In these cases unknown codes give "他", and kinds 10 and 18 give
  // "-".
  for (const Case& c : cases) {
    char text[kVekPenTextSize];
    VekDev_QueryThickText(c.kind, c.code, text);
    EXPECT_STREQ(text, c.text) << c.kind << "/" << c.code;
  }
  double width = -1;
  char text[kVekPenTextSize];
  EXPECT_EQ(VekDev_QueryOilBallThick(2, &width, text), 1);
  EXPECT_EQ(width, 0.5);
  EXPECT_EQ(VekDev_QueryOilBallThick(0, &width, text), 1);  // code 0 counts as known
  EXPECT_EQ(VekDev_QueryPenThick_ISO_Text(17, &width, text), 1);
  EXPECT_EQ(width, 0.05);
  // Code 0 is unknown to the ISO table, unlike the oil-ball one above.
  EXPECT_EQ(VekDev_QueryPenThick_ISO_Text(0, &width, text), 0);
  EXPECT_EQ(VekDev_QueryDotSize(16, &width, text), 0);
  EXPECT_EQ(VekDev_QueryPenThick(12, &width), 1);
  EXPECT_EQ(width, 1.0);
}

TEST(PenAttrTables, NamesOfHoldersAndColours) {
  char text[kVekPenTextSize];
  VekDev_QueryColorName(3, text);
  EXPECT_STREQ(text, "赤  ");
  VekDev_QueryColorName(16, text);
  EXPECT_STREQ(text, "-");
  VekDev_ColorText(-1, text);
  EXPECT_STREQ(text, "-");
  VekDev_QueryColorName(5, text);
  EXPECT_STREQ(text, "明青");
  VekDev_QueryHolderName(20, text);
  EXPECT_STREQ(text, "ISO規格");
  VekDev_QueryHolderName(21, text);
  EXPECT_STREQ(text, "");
  VekDev_HolderText(10, text);
  EXPECT_STREQ(text, "刺針        ");  // padded to 12 bytes
  VekDev_ThickText6(20, 17, text);
  EXPECT_STREQ(text, "  0.05");
  VekDev_PenNoText(3, text);
  EXPECT_STREQ(text, " 3");
}

TEST(PenAttrBitSet, BoundsAndNegativeNumbers) {
  // Only bits 8 and 15 are set in the second byte, so 15 answers 1 and 14 answers 0. The number is
  // the bit itself, and the last argument is only a lower bound.
  const unsigned char bytes[2] = {0xFF, 0x81};
  EXPECT_EQ(BitSet_Test(0, bytes, 2, 0), 1);
  EXPECT_EQ(BitSet_Test(0, bytes, 2, 1), 0);   // below the minimum
  EXPECT_EQ(BitSet_Test(15, bytes, 2, 1), 1);  // last bit
  EXPECT_EQ(BitSet_Test(14, bytes, 2, 1), 0);
  EXPECT_EQ(BitSet_Test(16, bytes, 2, 1), 0);  // beyond the set
  EXPECT_EQ(BitSet_Test(-1, bytes, 2, 0), 0);  // 65535: far beyond
  EXPECT_EQ(BitSet_Test(-65536 + 8, bytes, 2, 1), 1);  // as 16 bits: 8
}

TEST(PenAttrDevice, ThicknessAndColourSets) {
  VekDeviceDef def = EmptyDef(2, 8026);
  VekDevDef_SetHolder(&def, 20);
  VekDevDef_AllowThick(&def, 20, 18);
  VekDevDef_AllowColor(&def, 20, 3);
  EXPECT_EQ(VekDev_HolderSupported(&def, 20), 1);
  EXPECT_EQ(VekDev_HolderSupported(&def, 21), 0);
  EXPECT_EQ(VekDev_ThickSupported(&def, 20, 18), 1);
  EXPECT_EQ(VekDev_ThickSupported(&def, 20, 17), 0);
  // Code 0 passes for kind 20 although only 18 was allowed; a negative code does not.
  EXPECT_EQ(VekDev_ThickSupported(&def, 20, 0), 1);
  EXPECT_EQ(VekDev_ThickSupported(&def, 20, -3), 0);
  EXPECT_EQ(VekDev_ColorSupported(&def, 20, 3), 1);
  EXPECT_EQ(VekDev_ColorSupported(&def, 20, 0x70003), 1);  // low 16 bits count
  EXPECT_EQ(VekDev_ColorSupported(&def, 20, 4), 0);
  EXPECT_EQ(VekDev_ColorSupported(&def, 20, 0), 1);
  // Kinds without a set: nothing fits, code 0 included.
  for (int kind : {10, 13, 14, 15}) {
    EXPECT_EQ(VekDev_ThickSupported(&def, kind, 0), 0) << kind;
    EXPECT_EQ(VekDev_ColorSupported(&def, kind, 0), 0) << kind;
  }
  // Kind 11 differs: thickness code 0 passes, but colour code 0 does not.
  EXPECT_EQ(VekDev_ColorSupported(&def, 11, 0), 0);
  EXPECT_EQ(VekDev_ThickSupported(&def, 11, 0), 1);
}

TEST(PenAttrDevice, ClassTwoPenRows) {
  VekDeviceDef def = EmptyDef(2, 8026);
  VekDevDef_SetHolder(&def, 16);
  VekDevDef_AllowThick(&def, 16, 2);
  VekDevDef_AllowColor(&def, 16, 1);
  // These holders are set, yet the rows below for 10, 11, 13 and 15 still fail on code 0.
  for (int kind : {10, 11, 13, 14, 15}) VekDevDef_SetHolder(&def, kind);
  EXPECT_EQ(VekDev_PenFits(&def, &(const VekPenAttrRow&)Row(16, 2, 1)), 1);
  const VekPenAttrRow rows[] = {Row(16, 3, 1), Row(16, 2, 2), Row(10, 0, 0), Row(11, 0, 0), Row(13, 0, 0),
                                Row(15, 0, 0)};
  for (const VekPenAttrRow& row : rows) EXPECT_EQ(VekDev_PenFits(&def, &row), 0) << row.holder_kind;
  // A kind with sets but no thickness allowed asks the colour only.
  VekDeviceDef colour_only = EmptyDef(2, 8026);
  VekDevDef_AllowColor(&colour_only, 3, 4);
  // Kind 3 never got a holder, yet this row fits on colour 4 alone, with thickness 9.
  const VekPenAttrRow any_thickness = Row(3, 9, 4);
  EXPECT_EQ(VekDev_PenFits(&colour_only, &any_thickness), 1);
}

TEST(PenAttrDevice, ClassOnePenNumbersAndDeviceKinds) {
  VekDeviceDef def61 = EmptyDef(1, 61);
  def61.pen.pen_count = 8;
  VekDeviceDef def63 = EmptyDef(1, 63);
  def63.pen.pen_count = 8;
  // With 8 pens, model 61 takes pen 0 while model 63 takes 1 to 8 only.
  EXPECT_EQ(VekDev_PenNoInRange(&def61, 0), 1);
  EXPECT_EQ(VekDev_PenNoInRange(&def63, 0), 0);
  EXPECT_EQ(VekDev_PenNoInRange(&def63, 8), 1);
  EXPECT_EQ(VekDev_PenNoInRange(&def63, 9), 0);
  struct Case {
    int device_class, model, kind;
  } kinds[] = {{1, 61, 5}, {1, 88, 5}, {1, 62, 4}, {1, 89, 4}, {1, 99, 3}, {1, 63, 1}, {2, 61, 2}};
  // In these cases class-one models 61 and 88 give kind 5, 62 and 89 give 4, 99 gives 3 and 63
  // gives 1, while class two gives 2.
  for (const Case& c : kinds) {
    VekDeviceDef def = EmptyDef(c.device_class, c.model);
    EXPECT_EQ(VekDev_DeviceKind(&def), c.kind) << c.model;
  }
  EXPECT_EQ(VekDev_PenNoValid(&def61, 14), 1);
  EXPECT_EQ(VekDev_PenNoValid(&def61, 15), 0);
  EXPECT_EQ(VekDev_PenNoValid(&def63, 1), 0);

  def63.pen.uses_pen_no = 1;  // by number, but kind 1: PenNoValid never holds
  VekDevDef_SetHolder(&def63, 1);
  // Model 63 still checks the holder: holder 1 is set and fits, holder 2 is not.
  EXPECT_EQ(VekDev_PenFits(&def63, &(const VekPenAttrRow&)Row(1, 0, 0, 3)), 1);
  EXPECT_EQ(VekDev_PenFits(&def63, &(const VekPenAttrRow&)Row(2, 0, 0, 3)), 0);
  def61.pen.uses_pen_no = 1;
  // Model 61 fits through pen number 14, which PenNoValid accepts, although holder 2 was never
  // set.
  EXPECT_EQ(VekDev_PenFits(&def61, &(const VekPenAttrRow&)Row(2, 0, 0, 99, 14)), 1);
}

TEST(PenAttrSheet, FindSheetPenSkipsRowsThatDoNotFit) {
  std::vector<unsigned char> sheet(3210, 0);
  VekDeviceDef def = EmptyDef(2, 8026);
  VekDevDef_SetHolder(&def, 20);
  VekDevDef_AllowThick(&def, 20, 5);
  VekDevDef_AllowColor(&def, 20, 1);
  std::memcpy(&sheet[kVekSheetDevicePart], &def, sizeof def);
  const VekPenAttrRow row1 = Row(20, 6, 1, 11);  // thickness 6 not allowed
  const VekPenAttrRow row3 = Row(20, 5, 1, 33);
  std::memcpy(&sheet[kVekSheetPenRows], &row1, sizeof row1);
  // Rows lie 34 bytes apart from kVekSheetPenRows with slot 1 first, so this is slot 3 and slot 2
  // stays zeroed.
  std::memcpy(&sheet[kVekSheetPenRows + 2 * 34], &row3, sizeof row3);
  int pen = 0, slot = 0;
  // Slot 1 is passed over for its thickness, so the first fitting row yields its holder_pen 33 and
  // slot 3.
  EXPECT_EQ(VekDev_FindSheetPen(sheet.data(), 20, &pen, &slot), 1);
  EXPECT_EQ(pen, 33);
  EXPECT_EQ(slot, 3);
  // No row fits holder 16, so the call returns 0 yet still writes pen 1 and slot 0.
  EXPECT_EQ(VekDev_FindSheetPen(sheet.data(), 16, &pen, &slot), 0);
  EXPECT_EQ(pen, 1);
  EXPECT_EQ(slot, 0);
}

}  // namespace
