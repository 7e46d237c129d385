// Pen property files from ".PSH" pen settings and from the drawing's own
// pens, the width rule, and the colour definition file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/pshpen/q2aprnsh.h"
#include "platform/kernel/config.h"
#include "platform/kernel/ini.h"
#include "spooler/penprops/colour_file.h"
#include "spooler/penprops/pen_property_file.h"

namespace {

// A suite root whose cabinet folder 2 holds the colour files; drive C: is
// the root.
class PenProps : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-penprops-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::create_directories(dir_ + "/cabinet/2");
    std::ofstream(dir_ + "/vek.conf") << "[drives]\nC = .\n";
    if (const char* old = getenv("VEK_ROOT")) old_root_ = old, had_root_ = true;
    setenv("VEK_ROOT", dir_.c_str(), 1);
    Kernel_ConfigReload();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    if (had_root_) setenv("VEK_ROOT", old_root_.c_str(), 1);
    else unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
  }

  // Elements: a line (kind 2) of pen 3 on layer 1, a point (kind 1) of pen
  // 5 on layer 2, a filled area (kind 5) of paint pen 4 on layer 3 and a
  // kind 13 element on layer 1. The writer that reads pens from the data
  // takes the int16 at element offset 6 (here the attribute numbers) as the
  // pen: those pens are defined red 0.5 mm and white 0.29 mm.
  std::string MakeDrawing(bool define_pens = true) {
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    const int16_t line = DrawDb_RegisterAttr(&d, kAttrLine, 3, 1, nullptr);
    const int16_t point = DrawDb_RegisterAttr(&d, kAttrPoint, 5, 0, nullptr);
    EXPECT_NE(line, 3);  // so a pen read from the attribute number is caught
    DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 0, line).F64(0).F64(0).F64(10).F64(10).Bytes());
    DrawDb_Append(&d, DrawDbRecordBuilder(1, 2, 0, point).F64(1).F64(1).Bytes());
    const int16_t face = DrawDb_RegisterAttr(&d, kAttrFace, 4, 1, nullptr);  // paint pen 4
    DrawDb_Append(&d, DrawDbRecordBuilder(5, 3, 0, line).I16(face).F64(5).F64(5).F64(2).Bytes());
    DrawDb_Append(&d, DrawDbRecordBuilder(13, 1, 0, 0).Zeros(16).Bytes());
    const int32_t outline[1] = {3}, centre[1] = {9};
    DrawDb_DefineLayer(&d, 1, "外形", outline, 1);
    DrawDb_DefineLayer(&d, 2, "中心", centre, 1);
    if (define_pens) {
      // Pens by their numbers (3 and 5), not by the attributes that name them.
      DrawDb_SetPen(&d, false, 3, 255, 0, 0, 0.5, 0, 0);
      DrawDb_SetPen(&d, false, 5, 255, 255, 255, 0.29, 0, 0);
      DrawDb_SetPen(&d, true, 4, 0, 0, 255, 0.355, 0, 0);
    }
    const std::string path = dir_ + "/D.001";
    std::string error;
    EXPECT_TRUE(DrawDb_Save(path, d, &error)) << error;
    return path;
  }
  std::vector<VekPppRecord> ReadPpp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<VekPppRecord> records(bytes.size() / 8);
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * 8);
    EXPECT_EQ(bytes.size() % 8, 0u);
    return records;
  }
  static std::vector<int> Rgbw(const VekPppRecord& r) { return {r.red, r.green, r.blue, r.width}; }

  std::string dir_, old_root_;
  bool had_root_ = false;
};

}  // namespace

TEST(PenPropsWidth, HundredthsOfAMillimetre) {
  struct Case {
    double mm;
    int want;
  } cases[] = {{0.29, 29}, {0.35, 35}, {0.355, 35}, {0.1, 10}, {0.57, 57}, {0, 0}, {-1, 0},
               {NAN, 0},   {1e9, 65535}, {655.35, 65535}, {-INFINITY, 0}};
  for (const Case& c : cases) EXPECT_EQ(Ppp_WidthValue(c.mm), c.want) << c.mm;
}

TEST_F(PenProps, PshPensByPenNumber) {
  const std::string drawing = MakeDrawing();
  const std::string psh = dir_ + "/D.PSH", ppp = dir_ + "/D.PPP";
  ASSERT_EQ(Q2PrnSht_SetPshDWGPen_pen(psh.c_str(), 3, 10, 20, 30, 0.29), 1);
  ASSERT_EQ(VekDb32_PshPen2Ppp(drawing.c_str(), psh.c_str(), ppp.c_str()), 1);
  const auto records = ReadPpp(ppp);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(Rgbw(records[0]), (std::vector<int>{10, 20, 30, 29}));
  EXPECT_EQ(Rgbw(records[1]), (std::vector<int>{0, 0, 255, 25}));  // pen 5 without an entry: its defaults
  EXPECT_EQ(Rgbw(records[2]), (std::vector<int>{0, 0, 0, 25}));    // no pen: number 0
  EXPECT_FALSE(std::filesystem::exists(ppp + ".$$$"));

  // Mode 0: one zero record per element.
  std::ofstream(psh, std::ios::binary) << "VEKPSH 1\r\nMODE 0\r\n";
  ASSERT_EQ(VekDb32_PshPen2Ppp(drawing.c_str(), psh.c_str(), ppp.c_str()), 1);
  for (const auto& r : ReadPpp(ppp)) EXPECT_EQ(Rgbw(r), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(PenProps, PshPensByLayer) {
  const std::string drawing = MakeDrawing();
  const std::string psh = dir_ + "/D.PSH", ppp = dir_ + "/D.PPP";
  ASSERT_EQ(Q2PrnSht_SetPshDWGPen_layer(psh.c_str(), "外形", 1, 2, 3, 0.7), 1);
  ASSERT_EQ(Q2PrnSht_SetPshPenMode(psh.c_str(), 2), 1);
  ASSERT_EQ(VekDb32_PshPen2Ppp(drawing.c_str(), psh.c_str(), ppp.c_str()), 1);
  const auto records = ReadPpp(ppp);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(Rgbw(records[0]), (std::vector<int>{1, 2, 3, 70}));
  EXPECT_EQ(Rgbw(records[1]), (std::vector<int>{0, 0, 0, 25}));  // layer "中心" not listed: the defaults
  EXPECT_EQ(Rgbw(records[2]), (std::vector<int>{0, 0, 0, 0}));   // layer 3 undefined
  EXPECT_EQ(Rgbw(records[3]), (std::vector<int>{1, 2, 3, 70}));
}

TEST_F(PenProps, PshWriterFailuresLeaveNoFile) {
  const std::string drawing = MakeDrawing();
  const std::string psh = dir_ + "/D.PSH";
  ASSERT_EQ(Q2PrnSht_SetPshPenMode(psh.c_str(), 1), 1);
  const std::string unwritable = dir_ + "/missing-folder/D.PPP";
  EXPECT_EQ(VekDb32_PshPen2Ppp(drawing.c_str(), psh.c_str(), unwritable.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(unwritable));
  // A folder in the way of the rename: the old name holds no ".PPP" after.
  const std::string ppp = dir_ + "/E.PPP";
  std::filesystem::create_directory(ppp);
  EXPECT_EQ(VekDb32_PshPen2Ppp(drawing.c_str(), psh.c_str(), ppp.c_str()), 0);
  EXPECT_FALSE(std::filesystem::is_regular_file(ppp));
  EXPECT_FALSE(std::filesystem::exists(ppp + ".$$$"));
  EXPECT_EQ(VekDb32_PshPen2Ppp((dir_ + "/none.001").c_str(), psh.c_str(), (dir_ + "/F.PPP").c_str()), 0);
  EXPECT_EQ(VekDb32_PshPen2Ppp(drawing.c_str(), (dir_ + "/none.PSH").c_str(), (dir_ + "/F.PPP").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/F.PPP"));
}

TEST_F(PenProps, DrawingPensWithTheColourFile) {
  const std::string drawing = MakeDrawing();
  const std::string ppp = dir_ + "/D.PPP";
  // No colour file yet: select 2 (white becomes black) is written.
  ASSERT_EQ(VekDb32_Pdb2Ppp(drawing.c_str(), ppp.c_str(), 101), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/cabinet/2/H101.CLR"));
  const auto records = ReadPpp(ppp);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(Rgbw(records[0]), (std::vector<int>{255, 0, 0, 50}));
  EXPECT_EQ(Rgbw(records[1]), (std::vector<int>{0, 0, 0, 29}));    // white made black
  EXPECT_EQ(Rgbw(records[2]), (std::vector<int>{0, 0, 255, 35})); // paint pen 4, 0.355 mm
  EXPECT_EQ(Rgbw(records[3]), (std::vector<int>{0, 0, 0, 10}));   // kind 13 keeps black, 0.10 mm

  const std::string undefined = MakeDrawing(false);
  EXPECT_EQ(VekDb32_Pdb2Ppp(undefined.c_str(), ppp.c_str(), 101), 3);
  EXPECT_FALSE(std::filesystem::exists(ppp));
  EXPECT_EQ(VekDb32_Pdb2Ppp((dir_ + "/none.001").c_str(), ppp.c_str(), 101), 1);

  // The sample with every kind of element: each drawn element takes one of
  // the drawing's own pens (lines pen 1, faces paint pen 2, texts pen 2).
  DrawDbDrawing kinds;
  DrawDb_BuildKindsSample(&kinds);
  const std::string sample = dir_ + "/KINDS.DRW";
  std::string error;
  ASSERT_TRUE(DrawDb_Save(sample, kinds, &error)) << error;
  ASSERT_EQ(VekDb32_Pdb2Ppp(sample.c_str(), ppp.c_str(), 101), 0);
  int line = 0, paint = 0, text = 0;
  for (const auto& r : ReadPpp(ppp)) {
    line += Rgbw(r) == std::vector<int>{80, 10, 200, 25};
    paint += Rgbw(r) == std::vector<int>{200, 120, 0, 20};
    text += Rgbw(r) == std::vector<int>{160, 10, 200, 50};
  }
  EXPECT_GT(line, 0);
  EXPECT_GT(paint, 0);
  EXPECT_GT(text, 0);
}

TEST_F(PenProps, ColourConversions) {
  const std::string file = dir_ + "/cabinet/2/H101.CLR";
  int select = 0, nearest = 0;
  VekClrEntry source[16], chg[16];
  EXPECT_EQ(VekClr_Read(101, &select, source, chg, &nearest), 2);
  uint8_t r = 255, g = 255, b = 254;
  VekClr_ConvertRgb(2, source, chg, 0, &r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 255, 254}));
  r = g = b = 255;
  VekClr_ConvertRgb(2, source, chg, 0, &r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 0, 0}));

  WritePrivateProfileString("information", "select", "4", file.c_str());
  EXPECT_EQ(VekClr_Read(101, &select, source, chg, &nearest), 4);
  r = 255, g = 0, b = 0;
  VekClr_ConvertRgb(4, source, chg, 0, &r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 0, 0}));  // no replacement: stays
  WritePrivateProfileString("chg_rgb", "2", "0 0 255", file.c_str());
  VekClr_Read(101, &select, source, chg, &nearest);
  VekClr_ConvertRgb(4, source, chg, 0, &r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 0, 255}));
  // Nearest: a mid grey becomes the palette's grey.
  r = g = b = 120;
  VekClr_ConvertRgb(4, source, chg, 1, &r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{128, 128, 128}));

  // 12003 reads and writes 12001's file.
  EXPECT_EQ(VekClr_Read(12003, &select, source, chg, &nearest), 2);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/cabinet/2/H12001.CLR"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/cabinet/2/H12003.CLR"));
}

TEST(PenPropsNearest, HueDistanceWrapsAround) {
  // Two entries: hue about 10 and about 350 (reds leaning to yellow and to
  // magenta); the others grey. A colour of hue 350 and one of hue 10 each
  // find their own, and an equal distance keeps the earlier entry.
  VekClrEntry table[16];
  for (auto& e : table) e = VekClrEntry{128, 128, 128, 1};
  table[3] = VekClrEntry{255, 0, 40, 1};   // towards magenta
  table[5] = VekClrEntry{255, 40, 0, 1};   // towards yellow
  EXPECT_EQ(VekClr_NearestEntry(255, 0, 30, table), 3);
  EXPECT_EQ(VekClr_NearestEntry(255, 30, 0, table), 5);
  EXPECT_EQ(VekClr_NearestEntry(0, 0, 0, table), 0);  // greys: by luminance, first best
}
