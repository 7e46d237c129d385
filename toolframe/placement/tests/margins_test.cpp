/*
 * Checks where placement margins and printable areas come from: the 15 mm default, a printer's
 * page caps through a fake caps source, the sheet's no-margin byte, the pen/raster query and the
 * per-machine output-kind tables. Each source is checked on its own and then through
 * VekPrn_LayoutCalc, whose flag 1 places inside the printer's or machine's printable area rather
 * than on the whole paper. The fixture registers one readable printer and two unreadable ones, and
 * the caps override lasts only as long as printers_.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/print/page_caps.h"
#include "platform/print/testing/fake_page_caps.h"
#include "toolframe/placement/layout.h"
#include "toolframe/placement/print_areas.h"
#include "toolframe/placement/tests/placement_fixture.h"

namespace {

constexpr double kMarginEps = 1e-9;

class MarginSources : public PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    auto fake = std::make_shared<PrnFakeCapsSource>();
    fake->AddPrinter("Office600", PrnFakeCapsSource::A4At600Dpi());
    PrnPageCaps no_resolution = PrnFakeCapsSource::A4At600Dpi();
    // A zero vertical resolution makes this printer's caps unreadable.
    no_resolution.dpi_y = 0;
    fake->AddPrinter("Broken", no_resolution);
    fake->AddPrinterWithoutPaper("NoPaper");
    // The override is kept only as long as printers_ holds it.
    printers_ = std::make_unique<PrnCapsScopedOverride>(fake);
    Drawing(100, 200, -2);
  }
  void TearDown() override {
    // The override goes before the base fixture detaches its hooks.
    printers_.reset();
    PlacementTest::TearDown();
  }

  std::unique_ptr<PrnCapsScopedOverride> printers_;
};

TEST_F(MarginSources, NoPrinterGivesFifteen) {
  ASSERT_EQ(VekPrn_ScaleSetup(&sheet_, nullptr), 0);
  EXPECT_EQ(double{sheet_.margin_x}, 15.0);
  EXPECT_EQ(double{sheet_.margin_y}, 15.0);
  // An empty name counts as no printer.
  ASSERT_EQ(VekPrn_ScaleSetup(&sheet_, ""), 0);
  EXPECT_EQ(double{sheet_.margin_x}, 15.0);
}

TEST_F(MarginSources, PrinterMarginsFromItsPageCaps) {
  int left = 0, bottom = 0, right = 0, top = 0;
  // The outputs come in the order left, bottom, right, top.
  ASSERT_EQ(VekPrn_WinPrinterMargins("Office600", 1, &left, &bottom, &right, &top), 1);
  EXPECT_EQ(left, 4);
  EXPECT_EQ(right, 4);
  EXPECT_EQ(top, 5);
  EXPECT_EQ(bottom, 5);
  // Landscape exchanges the axes.
  ASSERT_EQ(VekPrn_WinPrinterMargins("Office600", 2, &left, &bottom, &right, &top), 1);
  EXPECT_EQ(left, 5);
  EXPECT_EQ(top, 4);

  ASSERT_EQ(VekPrn_ScaleSetup(&sheet_, "Office600"), 0);
  EXPECT_EQ(double{sheet_.margin_x}, 4.0);
  EXPECT_EQ(double{sheet_.margin_y}, 5.0);
  // The last trace line names the printer the margins came from.
  EXPECT_EQ(trace_.back(), "VEKPRINT.LIB ﾏﾄﾘｯｸｽ計算 ScaleID[-2] PrnName[Office600]\n");
}

TEST_F(MarginSources, PrintableAreaOfThePrinterUnderTheFlag) {
  double width = 0, height = 0;
  ASSERT_EQ(VekPrn_PrinterPrintArea("Office600", &sheet_.paper, &width, &height), 1);
  EXPECT_EQ(width, 202.0);
  EXPECT_EQ(height, 287.0);
  EXPECT_EQ(VekPrn_PrinterPrintArea(nullptr, &sheet_.paper, &width, &height), 0);

  // Area 202 x 287, margins 4 and 5: usable 194 x 277 from (4, 5).
  ASSERT_EQ(VekPrn_LayoutCalc(&sheet_, 1, "Office600"), 1);
  // Usable 194 x 277 from (4, 5): x = 4 + 47 = 51, y = 5 + 38.5 = 43.5.
  EXPECT_NEAR(sheet_.x_offset, 4 + (194 - 100) / 2.0, kMarginEps);
  EXPECT_NEAR(sheet_.y_offset, 5 + (277 - 200) / 2.0, kMarginEps);
  // Without the flag the full paper is used.
  ASSERT_EQ(VekPrn_LayoutCalc(&sheet_, 0, "Office600"), 1);
  // Full A4 width 210 less 4 mm on each side is 202, so x = 4 + 51 = 55.
  EXPECT_NEAR(sheet_.x_offset, 4 + (202 - 100) / 2.0, kMarginEps);
}

TEST_F(MarginSources, UnreadablePrinterPlacesAsWithoutPrinter) {
  for (const char* name : {"Nobody", "NoPaper", "Broken"}) {
    // SetUp again reinstalls the fake printers and resets the sheet and trace for each name.
    SetUp();
    int left = -1;
    // A failed read returns 0, leaves the outputs untouched and accepts null pointers for the
    // rest.
    EXPECT_EQ(VekPrn_WinPrinterMargins(name, 1, &left, nullptr, nullptr, nullptr), 0) << name;
    EXPECT_EQ(left, -1) << name;
    sheet_.margin_x = 99;
    sheet_.margin_y = 99;
    ASSERT_EQ(VekPrn_ScaleSetup(&sheet_, name), 0);
    EXPECT_EQ(double{sheet_.margin_x}, 15.0) << name;
    EXPECT_EQ(double{sheet_.margin_y}, 15.0) << name;
    ASSERT_EQ(trace_.size(), 2u) << name;
    EXPECT_NE(trace_[1].find(name), std::string::npos) << trace_[1];

    // Under the flag the machine's area stands in for the printer's: no
    // definition, so the whole A4 less the 15 mm margins.
    trace_.clear();
    ASSERT_EQ(VekPrn_LayoutCalc(&sheet_, 1, name), 1) << name;
    // Machine 101 has no registered kind, so its area is the whole A4: x = 15 + 40 = 55, y = 15 +
    // 33.5 = 48.5.
    EXPECT_NEAR(sheet_.x_offset, 15 + (180 - 100) / 2.0, kMarginEps) << name;
    EXPECT_NEAR(sheet_.y_offset, 15 + (267 - 200) / 2.0, kMarginEps) << name;
    EXPECT_EQ(trace_.size(), 3u) << name;
    TearDown();
  }
}

TEST_F(MarginSources, NoMarginByteOrPenDeviceGivesZero) {
  // The no-margin byte wins even over a readable printer.
  sheet_.no_margin = 1;
  ASSERT_EQ(VekPrn_ScaleSetup(&sheet_, "Office600"), 0);
  EXPECT_EQ(double{sheet_.margin_x}, 0.0);
  EXPECT_EQ(double{sheet_.margin_y}, 0.0);

  sheet_.no_margin = 0;
  // The query's answer 1 drops the margins; answer 2 keeps the 15 mm default.
  g_pen_rast_answer = 1;
  ASSERT_EQ(VekPrn_ScaleSetup(&sheet_, nullptr), 0);
  EXPECT_EQ(double{sheet_.margin_x}, 0.0);
  EXPECT_EQ(double{sheet_.margin_y}, 0.0);

  // A raster device keeps its margins.
  g_pen_rast_answer = 2;
  ASSERT_EQ(VekPrn_ScaleSetup(&sheet_, nullptr), 0);
  EXPECT_EQ(double{sheet_.margin_x}, 15.0);
}

TEST_F(MarginSources, MachineMarginsByOutputKind) {
  // Registers kinds 4, 5 and 3 for a few machine ids and kind 5 for id 0.
  VekPrn_SetMachineOutputKind(7001, 4);
  VekPrn_SetMachineOutputKind(8042, 5);
  VekPrn_SetMachineOutputKind(8043, 5);
  VekPrn_SetMachineOutputKind(7002, 5);
  VekPrn_SetMachineOutputKind(7003, 3);
  VekPrn_SetMachineOutputKind(0, 5);
  struct Case {
    int mid;
    int orientation;
    int m1, m2, m3, m4;
  } cases[] = {
      {-7001, 1, 6, 6, 5, 6},    {-7001, 2, 6, 13, 5, 6},  {7001, 2, 5, 6, 5, 6},
      {-7002, 1, 6, 7, 6, 13},   {-7002, 2, 6, 13, 6, 7},  {0, 1, 6, 7, 6, 13},
      {8042, 1, 5, 5, 14, 3},    {8043, 2, 5, 5, 14, 3},   {-8042, 1, 6, 7, 6, 13},
      {7002, 1, 5, 6, 5, 6},     {7003, 1, 0, 0, 0, 0},    {4242, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int m1 = -1, m2 = -1, m3 = -1, m4 = -1;
    VekPrn_MachineMargins(c.mid, c.orientation, &m1, &m2, &m3, &m4);
    EXPECT_EQ(m1, c.m1) << c.mid << "/" << c.orientation;
    EXPECT_EQ(m2, c.m2) << c.mid << "/" << c.orientation;
    EXPECT_EQ(m3, c.m3) << c.mid << "/" << c.orientation;
    EXPECT_EQ(m4, c.m4) << c.mid << "/" << c.orientation;
  }
  // An id with no registered kind answers -1.
  EXPECT_EQ(VekPrn_MachineOutputKind(4242), -1);

  // A4 portrait on 8042: height 297 - 17, width 210 - 10.
  double height = 0, width = 0;
  // The outputs come as height, then width: 297 - (14 + 3) = 280 and 210 - (5 + 5) = 200.
  ASSERT_EQ(VekPrn_MachinePrintArea(8042, &sheet_.paper, &height, &width), 1);
  EXPECT_EQ(height, 280.0);
  EXPECT_EQ(width, 200.0);

  // The automatic placement on the machine's area.
  sheet_.machine_id = 8042;
  ASSERT_EQ(VekPrn_LayoutCalc(&sheet_, 1, nullptr), 1);
  // Usable 170 x 250 inside the machine's area: x = 15 + 35 = 50, y = 15 + 25 = 40.
  EXPECT_NEAR(sheet_.x_offset, 15 + (170 - 100) / 2.0, kMarginEps);
  EXPECT_NEAR(sheet_.y_offset, 15 + (250 - 200) / 2.0, kMarginEps);
}

}  // namespace
