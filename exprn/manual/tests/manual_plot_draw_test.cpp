// A coordinate plot drawn in one session on a sheet placed with offset
// (100, 50), 30 degrees and scale 2: the order stream, the checks where the
// device draws, and the primitives the device refuses.
#include "exprn/manual/manual_plot_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exprn/manual/manual_core.h"
#include "exprn/manual/manual_draw.h"
#include "exprn/manual/manual_session.h"
#include "exprn/manual/tests/box_log.h"
#include "exprn/manual/tests/device_link_test.h"
#include "exprn/manual/tests/order_bytes.h"
#include "platform/kernel/config.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/testing/fake_dev_main.h"

namespace {

using ordertest::Elements;
using ordertest::Steps;

constexpr int kPlotMid = 102;
using Step = std::pair<int, int>;

class ManualPlotDraw : public ordertest::DeviceLinkTest {
 protected:
  ManualPlotDraw() : DeviceLinkTest("vek-manual-plot") {}
  void SetUp() override {
    DeviceLinkTest::SetUp();
    if (HasFatalFailure()) return;
    VekSheetRecord& r = core_.record;
    std::memset(&r, 0, sizeof r);
    r.device.common.device_class = 1;
    r.device.prm.width_mm = 1000;
    r.device.prm.height_mm = 800;
    r.device.pen.pen_count = 8;
    r.print.machine_id = kPlotMid;
    Mtx_Compose(&placement_, 100, 50, M_PI / 6, 2, 2);
    std::memcpy(r.print.transform, &placement_, sizeof placement_);
    settings_.mark_stocker = 3;
    settings_.dot_stocker = 2;
    settings_.text_size = 2.5;
    settings_.mark_size = 6;
    settings_.mark = 8;
    settings_.position = 5;
    std::strcpy(settings_.text, "P-1");
  }
  int Plot(double x, double y) {
    ManualCore_SetSheetPoint(&core_, 0, x, y);
    return ManualPlot_Draw(0, &core_, settings_);
  }
  std::pair<double, double> OnDevice(double x, double y) const {
    Mtx_ApplyPoint(&placement_, &x, &y);
    return {x, y};
  }
  ManualCore core_;
  ManualPlotSettings settings_;
  Mtx placement_;
};

// Pens: 10 + the stocker; switches: 50 + the flag.
const std::vector<Step> kMark8WithText = {
    {4, -1},                                                      // no switch at the opening
    {5, 51}, {5, 12}, {5, 2}, {5, 4}, {5, 50}, {5, 13},           // the centre point, dot stocker 2
    {5, 13}, {5, 51}, {5, 2}, {5, 4}, {5, 50},                    // three sides
    {5, 13}, {5, 51}, {5, 2}, {5, 4}, {5, 50},
    {5, 13}, {5, 51}, {5, 2}, {5, 4}, {5, 50},
    {5, 51}, {5, 13}, {5, 2}, {5, 4}, {5, 50},                    // the text
    {5, 50}, {6, -1},
};

TEST_F(ManualPlotDraw, AMarkWithItsTextGoesOutPrimitiveByPrimitive) {
  FakeDevMain devmain(kPlotMid, FakeDevMain::Answer(0));
  BoxLog log;
  EXPECT_EQ(Plot(10, 20), kManualDrawn);
  EXPECT_EQ(Steps(devmain, true), kMark8WithText);
  auto sent = Elements(devmain);
  ASSERT_EQ(sent.size(), 5u);
  const double h = 6 / std::sqrt(3.0);
  auto centre = OnDevice(10, 20), apex = OnDevice(10, 24), left = OnDevice(10 - h, 18);
  EXPECT_EQ(+sent[0].kind, kManualPoint);
  EXPECT_NEAR(+sent[0].v[0], centre.first, 1e-9);
  EXPECT_NEAR(+sent[0].v[1], centre.second, 1e-9);
  EXPECT_EQ(+sent[1].kind, kManualLine);  // apex to the lower left
  EXPECT_NEAR(+sent[1].v[0], apex.first, 1e-9);
  EXPECT_NEAR(+sent[1].v[1], apex.second, 1e-9);
  EXPECT_NEAR(+sent[1].v[2], left.first, 1e-9);
  EXPECT_NEAR(+sent[1].v[3], left.second, 1e-9);
  // The text right of the mark: (x + M, y - S/2), 3 characters of 2.5.
  auto p1 = OnDevice(16, 18.75), p2 = OnDevice(23.5, 18.75);
  EXPECT_EQ(+sent[4].kind, kManualText);
  EXPECT_NEAR(+sent[4].v[0], p1.first, 1e-9);
  EXPECT_NEAR(+sent[4].v[1], p1.second, 1e-9);
  EXPECT_NEAR(+sent[4].v[2], p2.first, 1e-9);
  EXPECT_NEAR(+sent[4].v[3], p2.second, 1e-9);
  EXPECT_EQ(+sent[4].text_length, 3);
  EXPECT_TRUE(log.boxes().empty());
}

// The same plot block for block: every primitive and the text carry the
// plot's text; the primitives' blocks are the line form with zeros, the
// text's holds its height on the device (2.5 at scale 2). Without a
// monitor drawing no attribute is registered.
TEST_F(ManualPlotDraw, AMarkWithItsTextBlockForBlock) {
  using namespace ordertest;
  FakeDevMain devmain(kPlotMid, FakeDevMain::Answer(0));
  BoxLog log;
  EXPECT_EQ(Plot(10, 20), kManualDrawn);
  auto element = [&](int16_t kind, std::pair<double, double> a, std::pair<double, double> b) {
    ManualElement e{};
    e.kind = kind;
    e.layer = kManualDrawnLayer;
    e.v[0] = a.first;
    e.v[1] = a.second;
    e.v[2] = kind == kManualPoint ? 0 : b.first;
    e.v[3] = kind == kManualPoint ? 0 : b.second;
    return e;
  };
  const ManualAttrBlock primitive{2, 0, 1, 0, {0, 0, 0}, {}};
  const double h = 6 / std::sqrt(3.0);
  const auto apex = OnDevice(10, 24), left = OnDevice(10 - h, 18), right = OnDevice(10 + h, 18);
  ManualElement text = element(kManualText, OnDevice(16, 18.75), OnDevice(23.5, 18.75));
  text.text_length = 3;
  const ManualAttrBlock text_block{4, 0, 1, 0, {5, 0, 0}, {}};
  std::vector<DevOrder> want = {Switch(1), Pen(2), Draw(element(kManualPoint, OnDevice(10, 20), {}), primitive, "P-1"),
                                Execute(), Switch(0), Pen(3)};
  for (const auto& [a, b] : {std::pair{apex, left}, std::pair{right, left}, std::pair{right, apex}})
    for (const DevOrder& o : {Pen(3), Switch(1), Draw(element(kManualLine, a, b), primitive, "P-1"), Execute(), Switch(0)})
      want.push_back(o);
  for (const DevOrder& o : {Switch(1), Pen(3), Draw(text, text_block, "P-1"), Execute(), Switch(0), Switch(0)})
    want.push_back(o);
  ExpectOrders(ManualOrders(devmain), want, "mark 8 with its text");
}

TEST_F(ManualPlotDraw, APointMarkWithADotStockerTheMachineLacksDrawsNothing) {
  FakeDevMain devmain(kPlotMid, FakeDevMain::Answer(0));
  BoxLog log;
  settings_.mark = 1;
  settings_.dot_stocker = 9;
  settings_.text[0] = 0;
  EXPECT_EQ(Plot(10, 20), kManualDrawn);
  EXPECT_TRUE(Elements(devmain).empty());
  EXPECT_EQ(Steps(devmain, true), (std::vector<Step>{{4, -1}, {5, 13}, {5, 50}, {6, -1}}));
  EXPECT_TRUE(log.boxes().empty());
}

// The checks look where the device draws: the mapped primitives and the
// mapped text box, not the sheet's.
TEST_F(ManualPlotDraw, TheChecksFollowTheDevicePointsOfMarkAndText) {
  // Sheet y of the point drawn at the device y for sheet x 400 (device x
  // about 600).
  auto sheet_y = [](double device_y) { return ((device_y - 50) / 2 - 400 * std::sin(M_PI / 6)) / std::cos(M_PI / 6); };
  const double near_top = sheet_y(790);
  struct Case {
    const char* what;
    double x, y;
    int mark, position;
    const char* text;
    int want;
  } cases[] = {
      // Left of x 0 on the sheet, well inside on the device.
      {"sheet baseline outside, device fits", -20, 10, 3, 4, "P-1", kManualDrawn},
      // The mark fits at the top edge, the text above it does not.
      {"text above the top edge", 400, near_top, 1, 2, "P-1", kManualOutside},
      // The apex of a triangle reaches 2s/3 above the point (about 6.9 mm on
      // the device), past H; half its size along the axes would not.
      {"triangle apex past H", 400, sheet_y(795), 8, 5, "", kManualOutside},
      {"empty text by the top edge", 400, near_top, 1, 2, "", kManualDrawn},
  };
  for (const Case& c : cases) {
    FakeDevMain devmain(kPlotMid, FakeDevMain::Answer(0));
    BoxLog log;
    settings_.mark = c.mark;
    settings_.position = c.position;
    std::strcpy(settings_.text, c.text);
    EXPECT_EQ(Plot(c.x, c.y), c.want) << c.what;
    auto steps = Steps(devmain, true);
    ASSERT_FALSE(steps.empty()) << c.what;
    EXPECT_EQ(steps.back(), Step(6, -1)) << c.what;
    EXPECT_EQ(Elements(devmain).empty(), c.want == kManualOutside) << c.what;
    EXPECT_EQ(log.boxes().size(), c.want == kManualOutside ? 1u : 0u) << c.what;
  }
}

// A refused primitive is skipped, the others drawn, and the result says so.
TEST_F(ManualPlotDraw, ARefusedPrimitiveIsSkippedAndTheRestDrawn) {
  int elements = 0;
  FakeDevMain devmain(kPlotMid, [&elements](DevOrder* o) {
    int16_t reply = 0;
    // The second element order (the first side) is refused.
    if (FakeDevMain::SubCode(*o) == kDevManualElement && ++elements == 2) reply = 1;
    DevOrder_SetReply(o, reply);
    return true;
  });
  BoxLog log;
  EXPECT_EQ(Plot(10, 20), kManualRefused);
  EXPECT_EQ(Elements(devmain).size(), 5u);
  auto steps = Steps(devmain, true);
  EXPECT_EQ(steps.back(), Step(6, -1));
  Manual_ShowDrawResult(0, kManualRefused);
  EXPECT_EQ(log.texts(), std::vector<std::string>{"装置が描画指令を受け付けませんでした"});
}

TEST_F(ManualPlotDraw, AnOfflineDeviceGetsNoSwitchAndNoEnd) {
  FakeDevMain devmain(kPlotMid, FakeDevMain::AnswerBy({{{kDevOrderManualBegin, -1}, 1}}));
  BoxLog log;
  EXPECT_EQ(Plot(10, 20), kManualNoSession);
  EXPECT_EQ(Steps(devmain, true), (std::vector<Step>{{4, -1}}));
  ASSERT_EQ(log.boxes().size(), 1u);
  EXPECT_EQ(log.boxes()[0].caption, "印刷 ﾒｯｾｰｼﾞ");
}

}  // namespace
