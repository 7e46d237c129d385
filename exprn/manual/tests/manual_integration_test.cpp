// The manual dialogs in the test process against the real device stand-in
// (devmain 102) and the real drawing manager in a fresh suite root: the
// device's log of each operation against golden logs, the digitiser, an
// empty stocker and an offline device.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/devdef/device_def.h"
#include "exprn/app/exprn_app.h"
#include "exprn/app/frame_window.h"
#include "exprn/app/function_table.h"
#include "exprn/app/panel.h"
#include "exprn/manual/manual_line.h"
#include "exprn/manual/manual_plot.h"
#include "exprn/manual/manual_resources.h"
#include "exprn/manual/manual_str.h"
#include "exprn/manual/manual_stylus.h"
#include "exprn/manual/tests/dialog_input.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/manager_process.h"
#include "toolframe/tests/program_root_test.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/testing/devmain_process.h"

extern char** environ;

using namespace manualtest;

namespace {

constexpr int kDevice = 102;

std::vector<std::string>& IntegrationBoxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class ManualIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tftest::MakeProgramRoot("vek-manual-run", "r", &dir_));
    std::filesystem::create_directories(dir_ + "/r/data");
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    DrawDb_SetFrame(&d, 0, 0, 200, 100);
    std::string error;
    ASSERT_TRUE(DrawDb_Save(dir_ + "/r/data/M.DRW", d, &error)) << error;
    DbServe_SetStartWait(30, 100);
    Ui_SetMsgBoxResponder([](HWND, const char* text, const char*, UINT) {
      IntegrationBoxes().push_back(text);
      return 1;
    });
    IntegrationBoxes().clear();
    std::memset(&sheet_, 0, sizeof sheet_);
    VekSheet_SetDrawingPath(&sheet_, "C:\\data\\M.DRW");
    VekSheet_SetSheetName(&sheet_, "M");
    ASSERT_EQ(device_machine_read(kDevice, &sheet_.device), 1);
    sheet_.print.machine_id = kDevice;
    sheet_.print.output_code = kVekSheetDrawing;
    Mtx m;
    Mtx_Compose(&m, 100, 50, M_PI / 6, 2, 2);
    std::memcpy(sheet_.print.transform, &m, sizeof m);
    VekSheet_LinkBlock(&sheet_, 1);
    VekExPrn_ClearFunctions();
    ManualDlg_Register();
    std::ofstream(dir_ + "/r/vek/VEKEXPRN.TXT") << "";
    VekExPrn_ForgetExtraFunctions();
  }
  void TearDown() override {
    if (window_) {
      if (HWND panel = window_->Panel()) SendMessageA(panel, WM_CLOSE, 0, 0);
      window_.reset();
      Ui_Pump();
    }
    Dev_to_MainClose(kDevice, kDevListenerSpecialTool);
    StopDevMain();
    VekSheet_UnlinkBlock(&sheet_);
    DbServe_SetStartWait(-1, 0);
    Ui_SetMsgBoxResponder(nullptr);
    tftest::RemoveProgramRoot(dir_);
  }
  void StartDevMain() {
    pid_ = DevMainTest_Start(kDevice);
    ASSERT_GT(pid_, 0);
  }
  void StopDevMain() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  HWND Open(int button) {
    if (!window_) {
      window_ = std::make_unique<VekFrameExPrnWindow>(&sheet_, 1);
      ShowWindow(window_->GetHwnd(), SW_SHOW);
      Ui_Pump();
      Dev_to_MainLink(kDevice, kDevListenerSpecialTool);
    }
    EXPECT_TRUE(Ui_ClickItem(window_->Panel(), button));
    Ui_Pump();
    return VekExPrn_OpenFunctionDialog();
  }
  // The device's log of operation n with the root written as <root>.
  std::string Log(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/r/spool/102/PLOT/%08d.LOG", n);
    std::string text = ReadAll(dir_ + name);
    for (const std::string& root : {std::string("C:\\spool\\102"), dir_ + "/r/spool/102"}) {
      for (size_t at; (at = text.find(root)) != std::string::npos;) text.replace(at, root.size(), "<spool>");
    }
    return text;
  }
  static std::string GoldenPath(const char* name) {
    return (std::filesystem::path(__FILE__).parent_path() / "testdata" / name).string();
  }
  std::string dir_;
  VekSheetRecord sheet_;
  std::unique_ptr<VekFrameExPrnWindow> window_;
  pid_t pid_ = 0;
};

TEST_F(ManualIntegration, EachOperationLeavesTheGoldenLog) {
  StartDevMain();
  HWND line = Open(kExPrnButtonLine);
  ASSERT_NE(line, 0u);
  TypeLine(line, "10", "20", "30", "40");
  Click(line, IDOK);
  Type(line, 16108, "50");
  Type(line, 16109, "20");
  Click(line, IDOK);
  Click(line, IDCANCEL);

  HWND text = Open(kExPrnButtonText);
  ASSERT_NE(text, 0u);
  Type(text, kStrText, "P-1");
  Type(text, 16207, "0");
  Type(text, 16208, "0");
  Type(text, 16209, "100");
  Type(text, 16210, "0");
  Click(text, IDOK);
  Click(text, IDCANCEL);

  HWND stylus = Open(kExPrnButtonStylus);
  ASSERT_NE(stylus, 0u);
  Type(stylus, kStylusTargetX, "10");
  Type(stylus, kStylusTargetY, "20");
  Click(stylus, IDOK);
  Click(stylus, IDCANCEL);

  HWND plot = Open(kExPrnButtonCoordPlot);
  ASSERT_NE(plot, 0u);
  Click(plot, kPlotMark1 + 7);
  Click(plot, kPlotPosition1 + 4);
  Type(plot, kPlotText, "P-1");
  Type(plot, kPlotX, "10");
  Type(plot, kPlotY, "20");
  Click(plot, IDOK);
  Click(plot, IDCANCEL);

  EXPECT_TRUE(IntegrationBoxes().empty());
  const char* goldens[] = {"line1.log", "line2.log", "text.log", "stylus.log", "plot.log"};
  for (int i = 0; i < 5; ++i) {
    const std::string got = Log(i + 1);
    EXPECT_EQ(got, ReadAll(GoldenPath(goldens[i]))) << goldens[i];
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/r/spool/102/MANUAL.PS"));
}

// Two presses written after the dialog opened: focusing the start takes the
// first, and the focus moving to the end takes the second.
TEST_F(ManualIntegration, DigitisedPressesFillStartAndEnd) {
  StartDevMain();
  HWND line = Open(kExPrnButtonLine);
  ASSERT_NE(line, 0u);
  std::filesystem::create_directories(dir_ + "/r/spool/102/PLOT");
  std::ofstream(dir_ + "/r/spool/102/PLOT/DIGITIZE.TXT") << "200 150\r\n300 250\r\n";
  Click(line, 16106);
  struct Wait {
    HWND dialog;
  } wait{line};
  Ui_PumpUntil([](void* w) { return GetFocus() == GetDlgItem(static_cast<Wait*>(w)->dialog, IDOK); }, &wait, 5000);
  // Device points on a sheet placed at (100, 50), 30 degrees, scale 2.
  auto sheet = [](double x, double y) {
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    return std::pair{((x - 100) * c + (y - 50) * s) / 2, (-(x - 100) * s + (y - 50) * c) / 2};
  };
  auto shown = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return std::string(text);
  };
  const auto start = sheet(200, 150), end = sheet(300, 250);
  EXPECT_EQ(Field(line, 16106), shown(start.first));
  EXPECT_EQ(Field(line, 16107), shown(start.second));
  EXPECT_EQ(Field(line, 16108), shown(end.first));
  EXPECT_EQ(Field(line, 16109), shown(end.second));
  EXPECT_EQ(GetFocus(), GetDlgItem(line, IDOK));
}

// The drawing the monitor holds, as the manager serves it: each element's
// number, kind and layer; deleted elements (kind 0) and the echo layer left
// out.
using HeldElement = std::tuple<int32_t, int16_t, int16_t>;
std::vector<HeldElement> MonitorDrawing() {
  std::vector<HeldElement> out;
  DBCB dbcb{};
  if (DB_OPEN(&dbcb, "***") != 0) {
    ADD_FAILURE() << "the monitor drawing does not open";
    return out;
  }
  if (DB_REWIND(&dbcb) == 0) {
    for (int32_t element = 0; !DB_EOF(&dbcb, &element);) {
      uint8_t head[kDbHeadSize];
      if (DB_HEAD(&dbcb, head, nullptr) != 0) break;
      int16_t kind, layer;
      std::memcpy(&kind, head, 2);
      std::memcpy(&layer, head + 2, 2);
      if (kind != 0 && layer != kManualEchoLayer) out.push_back({element, kind, layer});
      if (DB_NEXT(&dbcb) != 0) break;
    }
  }
  DB_CLOSE(&dbcb);
  return out;
}

// A stocker the device reports empty: the box, the points kept, no element
// order in the device's log and nothing committed to the monitor drawing;
// once the stocker is filled the same 開始 commits the line.
TEST_F(ManualIntegration, AnEmptyStockerIsRefusedWithTheBox) {
  const std::string ini = dir_ + "/r/ini/VEK102.INI";
  std::ofstream(ini, std::ios::app) << "\r\n[DEVMAIN]\r\nEmptyStockers=1\r\n";
  StartDevMain();
  HWND line = Open(kExPrnButtonLine);
  ASSERT_NE(line, 0u);
  TypeLine(line, "10", "20", "30", "40");
  const std::vector<HeldElement> before = MonitorDrawing();
  Click(line, IDOK);
  EXPECT_EQ(IntegrationBoxes(), std::vector<std::string>{"装置が描画指令を受け付けませんでした"});
  EXPECT_EQ(Field(line, 16108), "30.0000");  // the points stay
  const std::string log = Log(1);
  EXPECT_NE(log.find("PEN 1 REPLY 1"), std::string::npos) << log;
  EXPECT_EQ(log.find("DRAW"), std::string::npos) << log;
  EXPECT_EQ(MonitorDrawing(), before);

  // devmain reads its empty stockers at each operation's start.
  std::string settings = ReadAll(ini);
  settings.replace(settings.find("EmptyStockers=1"), 15, "EmptyStockers=3");
  std::ofstream(ini, std::ios::binary | std::ios::trunc) << settings;
  IntegrationBoxes().clear();
  Click(line, IDOK);
  EXPECT_TRUE(IntegrationBoxes().empty());
  std::vector<HeldElement> after = MonitorDrawing();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(std::get<1>(after.back()), kManualLine);
  EXPECT_EQ(std::get<2>(after.back()), kManualDrawnLayer);
  after.pop_back();
  EXPECT_EQ(after, before);
  Click(line, IDCANCEL);
}

// The manager killed while the line dialog is open: its monitor drawing went
// with it. Both lines still go out whole (their attribute 0, as for a sheet
// without a monitor drawing), the error box says once that the manager
// ended (nothing at all said so before), and the dialog closes as ever.
TEST_F(ManualIntegration, AManagerKilledUnderTheLineIsSaidOnceAndTheLinesStillGoOut) {
  StartDevMain();
  HWND line = Open(kExPrnButtonLine);
  ASSERT_NE(line, 0u);
  TypeLine(line, "10", "20", "30", "40");
  ASSERT_TRUE(tftest::KillManager());
  IntegrationBoxes().clear();
  Click(line, IDOK);
  Type(line, 16108, "50");
  Type(line, 16109, "20");
  Click(line, IDOK);
  EXPECT_EQ(IntegrationBoxes(), std::vector<std::string>{"図面データベースの管理プログラムが終了しました。"});
  for (int n : {1, 2}) {
    const std::string log = Log(n);
    EXPECT_NE(log.find("\nDRAW 2 1 0 0 "), std::string::npos) << log;
    EXPECT_NE(log.find("END MANUAL"), std::string::npos) << log;
  }
  Click(line, IDCANCEL);
  EXPECT_FALSE(IsWindow(line));
  EXPECT_EQ(VekExPrn_OpenFunctionDialog(), 0u);
  EXPECT_EQ(VekExPrn_Failed(), 0);
}

// No manager serves nor can be started: the monitor drawing cannot be
// opened, and the dialog that ends at once says so (it vanished without a
// word before); the tool's run counts as failed, so its exit code says so.
// Lines that still go out with the manager lost fail nothing.
TEST_F(ManualIntegration, AMonitorDrawingThatCannotBeOpenedIsSaidAndFailsTheRun) {
  VekExPrn_ClearFailed();
  DbServe_SetStartWait(-1, 0);
  HWND line = Open(kExPrnButtonLine);
  Ui_Pump();
  EXPECT_FALSE(IsWindow(line));
  EXPECT_EQ(VekExPrn_OpenFunctionDialog(), 0u);
  ASSERT_FALSE(IntegrationBoxes().empty());
  EXPECT_EQ(IntegrationBoxes().back(), "異常オープン");
  EXPECT_EQ(VekExPrn_Failed(), 1);
  VekExPrn_ClearFailed();
}

TEST_F(ManualIntegration, WithoutTheDeviceEachDialogSaysItIsOffline) {
  HWND line = Open(kExPrnButtonLine);
  ASSERT_NE(line, 0u);
  EXPECT_EQ(IntegrationBoxes(), std::vector<std::string>{"装置がオンラインされていません"});
  Click(line, IDCANCEL);
  IntegrationBoxes().clear();
  HWND stylus = Open(kExPrnButtonStylus);
  Ui_Pump();
  EXPECT_EQ(IntegrationBoxes(), std::vector<std::string>{"ﾌﾟﾛｯﾀがｵﾌﾗｲﾝの為､実行できません"});
  EXPECT_FALSE(IsWindow(stylus));
  EXPECT_EQ(VekExPrn_OpenFunctionDialog(), 0u);
}

}  // namespace
