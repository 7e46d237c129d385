// What the scan finds in a drawing: used and unused layers with their
// texts, used pens by the attribute class of each kind, and the bounds.
#include <gtest/gtest.h>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "tools/pen/pen_scan.h"
#include "tools/pen/tests/pen_test_util.h"

namespace {

TEST(PenScan, LayersAndPensOfTheFigures) {
  pentest::TempDir dir;
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_DefineLayer(&d, 1, "壁", nullptr, 0);
  DrawDb_DefineLayer(&d, 2, "道路", nullptr, 0);
  DrawDb_DefineLayer(&d, 5, "未使用の層", nullptr, 0);
  const int16_t line3 = DrawDb_RegisterAttr(&d, kAttrLine, 3, 0, nullptr);
  const int16_t text7 = DrawDb_RegisterAttr(&d, kAttrText, 7, 0, nullptr);
  const int16_t big = DrawDb_RegisterAttr(&d, kAttrLine, 12000, 0, nullptr);
  const int16_t point4 = DrawDb_RegisterAttr(&d, kAttrPoint, 4, 0, nullptr);
  DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, line3).Zeros(32).Bytes());
  DrawDb_Append(&d, DrawDbRecordBuilder(7, 2, 1, text7).Zeros(32).Bytes());
  DrawDb_Append(&d, DrawDbRecordBuilder(14, 2, 1, line3).Zeros(32).Bytes());  // no pen of its own
  DrawDb_Append(&d, DrawDbRecordBuilder(2, 1000, 1, big).Zeros(32).Bytes());  // layer and pen out of range
  DrawDb_Append(&d, DrawDbRecordBuilder(1, 0, 1, point4).Zeros(32).Bytes());  // layer 0 marks nothing
  const std::string path = dir.path("S.DRW");
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;

  VekPenScan scan;
  ASSERT_EQ(VekPen_ScanDrawing(path.c_str(), &scan), 0);
  EXPECT_TRUE(scan.has_drawing);
  EXPECT_EQ(scan.max_layer, 5);
  EXPECT_EQ(scan.used_layers, 2);
  EXPECT_EQ(scan.layer_state[1], kVekPenStateUsed);
  EXPECT_EQ(scan.layer_state[5], kVekPenStateUnused);
  EXPECT_EQ(scan.layer_state[3], kVekPenStateUndefined);
  EXPECT_STREQ(scan.layer_name[1].data(), "壁,1");
  // "未使用の層,5" is 12 bytes; a name past 16 bytes is cut whole characters.
  EXPECT_STREQ(scan.layer_name[5].data(), "未使用の層,5");
  EXPECT_EQ(scan.min_pen, 3);
  EXPECT_EQ(scan.max_pen, 7);
  EXPECT_TRUE(VekPen_PenUsed(scan, 3));
  EXPECT_TRUE(VekPen_PenUsed(scan, 7));
  EXPECT_FALSE(VekPen_PenUsed(scan, 4));
  EXPECT_FALSE(VekPen_LayerUsed(scan, 5));

  VekPenScan none;
  EXPECT_EQ(VekPen_ScanDrawing(dir.path("NONE.DRW").c_str(), &none), 2);
  EXPECT_TRUE(VekPen_LayerUsed(none, 5));  // without a drawing everything counts as used
  EXPECT_TRUE(VekPen_PenUsed(none, 4));
}

TEST(PenScan, LongLayerTextsAreCutBetweenCharacters) {
  pentest::TempDir dir;
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_DefineLayer(&d, 1, "ABCDEFGHIJKLMNO", nullptr, 0);  // 15 bytes, then ",1"
  // The long name's double-byte character would take bytes 16 and 17.
  DrawDb_DefineLayer(&d, 2, "L2", nullptr, 0);
  const uint8_t three[3] = {0, 0, 0};
  ASSERT_TRUE(DrawDb_DefineLayerPlus(&d, 2, "ABCDEFGHIJKLMNO字", three, 0, 0));
  const std::string path = dir.path("L.DRW");
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;
  VekPenScan scan;
  ASSERT_EQ(VekPen_ScanDrawing(path.c_str(), &scan), 0);
  EXPECT_STREQ(scan.layer_name[1].data(), "ABCDEFGHIJKLMNO,");
  EXPECT_STREQ(scan.layer_name[2].data(), "ABCDEFGHIJKLMNO");
}

}  // namespace
