// The record interpreter and the output device layer on a recording DC:
// positions in 1/100 mm are device pixels here (100 000 pixels a metre).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/printout/prn_device.h"
#include "driver/printout/prn_output.h"
#include "driver/printout/prn_records.h"
#include "driver/printout/tests/image_page.h"
#include "platform/gdi/recording_dc.h"

namespace {

class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = gdi::CreateRecordingDC(kSize, kSize);
    dev_ = DrvDev_OpenOnDc(dc_, kSize, kSize);
    DrvOutState& s = out_;
    s.device = dev_;
    s.pixelsPerMetreX = s.pixelsPerMetreY = 100000;
    gdi::RecordingClear(dc_);
  }
  void TearDown() override {
    out_.device = nullptr;
    DrvDev_Release(dev_);
    DeleteDC(dc_);
  }
  std::vector<std::string> Calls(const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(gdi::RecordingText(dc_));
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  void Run(std::initializer_list<const char*> lines) {
    for (const char* l : lines) EXPECT_TRUE(DrvRec_InterpretLine(out_, attr_, l)) << l;
  }
  static constexpr int kSize = 2000;
  HDC dc_ = 0;
  DrvDevice* dev_ = nullptr;
  DrvOutState out_;
  DrvRecAttributes attr_;
};

}  // namespace

TEST_F(Records, DashesOfLineTypeOne) {
  struct Case {
    const char* type;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"-2 1 300 0 0", {"lineto 0,1999 300,1999", "lineto 600,1999 900,1999"}},
      {"-2 1 250 0 0", {"lineto 0,1999 250,1999", "lineto 500,1999 750,1999"}},
      {"-2 1 400 0 0", {"lineto 0,1999 400,1999", "lineto 800,1999 1000,1999"}},
      {"-2 1 0 0 0", {}},                                 // zero pitch: traced, not drawn
  };
  for (const Case& c : cases) {
    gdi::RecordingClear(dc_);
    Run({c.type, "2 0 0 1000 0"});
    std::vector<std::string> got;
    for (const std::string& l : Calls("lineto")) got.push_back(l.substr(0, l.find(" pen=")));
    EXPECT_EQ(got, c.lines) << c.type;
  }
  // A type the format does not know is solid; so is the line after it.
  gdi::RecordingClear(dc_);
  Run({"-2 1 300 0 0", "-2 7 300 0 0", "2 0 0 1000 0"});
  std::vector<std::string> solid = Calls("lineto");
  ASSERT_EQ(solid.size(), 1u);
  EXPECT_EQ(solid[0].substr(0, solid[0].find(" pen=")), "lineto 0,1999 1000,1999");
}

// Records the stage does not draw are passed over: they change nothing of
// the attributes in force.
TEST_F(Records, RecordsItDoesNotDrawChangeNothing) {
  Run({"0 255 0 0 10", "-50 1 2 3 4", "12 0 0", "", "2 0 0 10 0"});
  std::vector<std::string> lines = Calls("lineto");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("pen=solid:10:#ff0000"), std::string::npos) << lines[0];
}

// On a monochrome page a filled area is the grey of the colour asked for,
// not of the pen's black: an orange square is mid grey, and the black line
// drawn over it shows.
TEST(MonochromeFill, AColourIsFilledInItsGreyAndLinesShowOverIt) {
  ImagePage page(300, 300, true);
  DrvDev_SetMonochrome(page.dev(), 1);
  DrvRecAttributes attr;
  for (const char* line : {"-3 255 128 0 1 100 0.000000 0 0", "16 150 150 100 ST", "2 50 50 250 50",
                           "2 250 50 250 250", "2 250 250 50 250", "2 50 250 50 50", "16 0 0 0 ED", "0 0 0 0 10",
                           "2 0 150 300 150"})
    EXPECT_TRUE(DrvRec_InterpretLine(page.out, attr, line)) << line;
  // The grey of orange's luma: 0.30 x 255 + 0.59 x 128 = 152.
  EXPECT_EQ(page.At(100, 100), 0x989898u);
  EXPECT_EQ(page.At(200, 220), 0x989898u);
  EXPECT_EQ(page.At(100, 150), 0x000000u);
  EXPECT_EQ(page.At(20, 150), 0x000000u);
  EXPECT_EQ(page.At(20, 20), 0xFFFFFFu);
}

TEST_F(Records, OutlineLessItsHoleIsFilledOnce) {
  Run({"-3 0 0 255 1 100 0.000000 0 0", "16 0 0 0 ST", "2 0 0 1000 0", "2 1000 0 1000 1000", "2 1000 1000 0 1000",
       "2 0 1000 0 0", "16 0 0 0 HS", "2 250 250 750 250", "2 750 250 750 750", "2 750 750 250 750",
       "2 250 750 250 250", "4 500 500 100", "16 0 0 0 HE", "16 0 0 0 ED"});
  std::vector<std::string> fills = Calls("fillrgn");
  ASSERT_EQ(fills.size(), 1u) << gdi::RecordingText(dc_);
  EXPECT_NE(fills[0].find("#0000ff"), std::string::npos) << fills[0];
  // The outer square with the hole cut out: four bands around it.
  EXPECT_NE(fills[0].find("rects=4"), std::string::npos) << fills[0];
  EXPECT_EQ(out_.outlineFilled, 1);
}

TEST_F(Records, MonochromeTurnsColoursBlackAndKeepsWhite) {
  DrvDev_SetMonochrome(dev_, 1);
  Run({"0 255 255 0 10", "2 0 0 10 0", "0 255 255 255 10", "2 0 10 10 10"});
  std::vector<std::string> lines = Calls("lineto");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("pen=solid:10:#000000"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("pen=solid:10:#ffffff"), std::string::npos) << lines[1];
}

TEST_F(Records, DensityFillsByPatternOrSolidAndRefusesAbove100) {
  EXPECT_EQ(DrvDev_SetDensity(dev_, 40), 0);
  EXPECT_EQ(DrvDev_SetDensity(dev_, 120), -2);  // refused: 40 stays
  DrvDev_BeginOutline(dev_);
  DrvDev_Line(dev_, 0, 0, 100, 0);
  DrvDev_Line(dev_, 100, 0, 100, 100);
  DrvDev_FillOutline(dev_);
  Run({"-3 0 0 0 1 100 0.000000 0 0", "16 0 0 0 ST", "2 0 0 100 0", "2 100 0 100 100", "16 0 0 0 ED"});
  std::vector<std::string> fills = Calls("fillrgn");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_NE(fills[0].find("paint=pattern"), std::string::npos) << fills[0];
  EXPECT_NE(fills[1].find("paint=solid"), std::string::npos) << fills[1];
}

TEST_F(Records, CircleOnlyStartsAnOutlineFigure) {
  Run({"-3 0 0 0 1 100 0.000000 0 0", "16 0 0 0 ST", "2 0 0 100 0", "4 500 500 100", "16 0 0 0 ED"});
  for (const std::string& l : Calls("")) EXPECT_EQ(l.find("anglearc"), std::string::npos) << l;
}

TEST_F(Records, NothingIsDrawnWithoutDevice) {
  out_.device = nullptr;
  Run({"2 0 0 100 100", "4 10 10 5", "7 0 0 100 0 0.000000 [x]"});
  out_.device = dev_;
  EXPECT_EQ(gdi::RecordingText(dc_), "");
  EXPECT_EQ(out_.pageHasContent, 0);
}
