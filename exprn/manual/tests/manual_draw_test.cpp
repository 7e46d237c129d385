// One element drawn in a manual session: the order stream the device gets,
// the checks before any order, and the device's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "drawlib/prog_dlg.h"
#include "exprn/manual/manual_checks.h"
#include "exprn/manual/manual_draw.h"
#include "exprn/manual/manual_session.h"
#include "exprn/manual/tests/box_log.h"
#include "exprn/manual/tests/device_link_test.h"
#include "platform/kernel/config.h"
#include "platform/user/dialog.h"
#include "platform/user/window.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/testing/fake_dev_main.h"

namespace {

using ordertest::Elements;
using ordertest::Steps;

constexpr int kMid = 102;
using Step = std::pair<int, int>;  // kind, sub-code (-1 for kinds other than 5)

class ManualDrawTest : public ordertest::DeviceLinkTest {
 protected:
  ManualDrawTest() : DeviceLinkTest("vek-manual-draw") {}
  void SetUp() override {
    DeviceLinkTest::SetUp();
    if (HasFatalFailure()) return;
    std::memset(&record_, 0, sizeof record_);
    record_.device.prm.width_mm = 1000;
    record_.device.prm.height_mm = 800;
    record_.print.machine_id = kMid;
    reinterpret_cast<uint8_t*>(&record_.print)[kManualKindAt] = 1;
    Mtx m;
    Mtx_Compose(&m, 100, 50, M_PI / 6, 2, 2);
    std::memcpy(record_.print.transform, &m, sizeof m);
  }

  ManualDraw Line(double x1, double y1, double x2, double y2) {
    ManualDraw d;
    d.record = &record_;
    d.stocker = 3;
    d.element.kind = kManualLine;
    d.element.layer = kManualDrawnLayer;
    d.element.v[0] = x1;
    d.element.v[1] = y1;
    d.element.v[2] = x2;
    d.element.v[3] = y2;
    d.block = ManualAttrBlock{2, 0, 1, 2, {1.5, 0.5, 0}, {}};
    d.text[0] = ' ';
    d.check = [this, x1, y1, x2, y2] { return Manual_CheckLine(0, &record_.device, x1, y1, x2, y2); };
    return d;
  }
  VekSheetRecord record_;
};

const std::vector<Step> kDrawn = {{4, -1}, {5, 50}, {5, 1}, {5, 2}, {5, 4}, {5, 50}, {6, -1}};

TEST_F(ManualDrawTest, ALineGoesOutAsPenElementAndExecuteInsideOneSession) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  BoxLog log;
  ManualDraw d = Line(10, 20, 300.5, 400.25);
  EXPECT_EQ(Manual_DrawElement(0, &d), kManualDrawn);
  EXPECT_EQ(Steps(devmain), kDrawn);
  auto seen = devmain.Seen();
  ASSERT_EQ(seen.size(), kDrawn.size());
  EXPECT_EQ(seen[2].manual.argument[0], 3);  // the stocker
  EXPECT_EQ(std::memcmp(seen[3].manual.element, &d.element, sizeof d.element), 0);
  EXPECT_EQ(std::memcmp(seen[3].manual.params, &d.block, sizeof d.block), 0);
  EXPECT_EQ(std::string(seen[3].manual.extra, 2), std::string(" \0", 2));
  EXPECT_TRUE(log.boxes().empty());
  EXPECT_EQ(ProgDlg_Window(), 0u);
  // The session's print sheet went away with the session.
  EXPECT_FALSE(std::filesystem::exists(root_.dir() + "/spool/102/MANUAL.PS"));
}

TEST_F(ManualDrawTest, KindThreeAsksForTheLimitSwitch) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  reinterpret_cast<uint8_t*>(&record_.print)[kManualKindAt] = 3;
  ManualDraw d = Line(10, 20, 30, 40);
  EXPECT_EQ(Manual_DrawElement(0, &d), kManualDrawn);
  auto steps = Steps(devmain);
  ASSERT_EQ(steps.size(), kDrawn.size());
  EXPECT_EQ(steps[1], Step(5, 51));
  EXPECT_EQ(steps.back(), Step(6, -1));
}

// A point off the drawable area: one error box, no drawing order, and the
// session still ends with the switch and the end order.
TEST_F(ManualDrawTest, ALimitErrorSendsNoDrawingOrderButEndsTheSession) {
  FakeDevMain devmain(kMid, FakeDevMain::Answer(0));
  BoxLog log;
  ManualDraw d = Line(10, 20, 1000.001, 40);
  EXPECT_EQ(Manual_DrawElement(0, &d), kManualOutside);
  EXPECT_EQ(Steps(devmain), (std::vector<Step>{{4, -1}, {5, 50}, {5, 50}, {6, -1}}));
  Manual_ShowDrawResult(0, kManualOutside);
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"装置有効作画範囲を越えています",
                                                   "描画座標がリミットエラーを起こしています"}));
}

// A refused pen, element or execution ends the element there: nothing after
// it is sent, the result says so, and the session is closed all the same.
TEST_F(ManualDrawTest, ARefusalAtAnyOrderStopsTheElement) {
  struct Case {
    int refused_sub;
    std::vector<Step> steps;
  } cases[] = {
      {kDevManualPen, {{4, -1}, {5, 50}, {5, 1}, {5, 50}, {6, -1}}},
      {kDevManualElement, {{4, -1}, {5, 50}, {5, 1}, {5, 2}, {5, 50}, {6, -1}}},
      {kDevManualExecute, kDrawn},
  };
  for (const Case& c : cases) {
    FakeDevMain devmain(kMid, FakeDevMain::AnswerBy({{{kDevOrderManual, c.refused_sub}, 1}}));
    BoxLog log;
    ManualDraw d = Line(10, 20, 30, 40);
    EXPECT_EQ(Manual_DrawElement(0, &d), kManualRefused) << c.refused_sub;
    EXPECT_EQ(Steps(devmain), c.steps) << c.refused_sub;
    EXPECT_TRUE(log.boxes().empty());
    Manual_ShowDrawResult(0, kManualRefused);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"装置が描画指令を受け付けませんでした"});
  }
}

TEST_F(ManualDrawTest, AnOfflineDeviceOpensNoSession) {
  BoxLog log;
  {
    FakeDevMain devmain(kMid, FakeDevMain::AnswerBy({{{kDevOrderManualBegin, -1}, 1}}));
    ManualDraw d = Line(10, 20, 30, 40);
    EXPECT_EQ(Manual_DrawElement(0, &d), kManualNoSession);
    EXPECT_EQ(Steps(devmain), (std::vector<Step>{{4, -1}}));
  }
  ManualDraw d = Line(10, 20, 30, 40);  // no device main program at all
  EXPECT_EQ(Manual_DrawElement(0, &d), kManualNoSession);
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､実行できません",
                                                   "ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､実行できません"}));
  EXPECT_EQ(ProgDlg_Window(), 0u);
}

// While the device holds its answer to the element, the progress window is up
// and says what runs. The drawing thread waits in the order, so the message
// is read from the window layer's store, never by a message sent to it.
TEST_F(ManualDrawTest, TheProgressWindowIsUpWhileTheDeviceDraws) {
  HWND during = 0;
  std::string message = "(no window)";
  FakeDevMain devmain(kMid, [&during, &message](DevOrder* o) {
    if (FakeDevMain::SubCode(*o) == kDevManualElement) {
      during = ProgDlg_Window();
      char text[64] = "";
      if (during) Ui_GetStoredText(GetDlgItem(during, PROGDLG_ID_MESSAGE), text, sizeof text);
      message = text;
    }
    DevOrder_SetReply(o, 0);
    return true;
  });
  ManualDraw d = Line(10, 20, 30, 40);
  EXPECT_EQ(Manual_DrawElement(0, &d), kManualDrawn);
  EXPECT_NE(during, 0u);
  EXPECT_EQ(message, "描画中");
  EXPECT_EQ(ProgDlg_Window(), 0u);
}

TEST_F(ManualDrawTest, SheetAndDevicePointsMapBothWays) {
  double x = 10, y = 20;
  Manual_SheetToDevice(&record_, &x, &y);
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  EXPECT_NEAR(x, 2 * (10 * c - 20 * s) + 100, 1e-9);
  EXPECT_NEAR(y, 2 * (10 * s + 20 * c) + 50, 1e-9);
  Manual_DeviceToSheet(&record_, &x, &y);
  EXPECT_NEAR(x, 10, 1e-9);
  EXPECT_NEAR(y, 20, 1e-9);
  // A transform without inverse: device points are taken as sheet points.
  std::memset(record_.print.transform, 0, sizeof record_.print.transform);
  x = 7, y = 8;
  Manual_DeviceToSheet(&record_, &x, &y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

}  // namespace
