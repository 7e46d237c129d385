// The special printing tool's frame window over one long sheet of machine
// 102 (frame 400 x 100, placed at (11, 22) with scales (2, 0.5)), with the
// real manager's request handler served in-process (or the manager program
// itself) and the machine's frame drawing in the sheet folder: the joining
// dialogs opened from the panel and driven by control ids against a
// scripted device.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "exprn/app/exprn_app.h"
#include "exprn/app/frame_window.h"
#include "exprn/app/function_table.h"
#include "exprn/app/panel.h"
#include "exprn/app/tests/sheet_window.h"
#include "exprn/join/join_resources.h"
#include "maker/settings/settings.h"
#include "outside/dbserve/dbsv_server.h"
#include "outside/dbserve/tests/dbsv_pipe_host.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/testing/fake_dev_main.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/db_display.h"
#include "toolframe/tests/fake_dbman.h"
#include "toolframe/tests/manager_process.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/tests/monitor_fixture.h"
#include "tools/monitor/wnd_mon.h"

namespace jointest {

// The machine that the sheet record, the port in vek.conf, the tmp/102 folder and the device link
// all use.
constexpr int kMid = 102;

// A function-local static that outlives each test. The message-box responder below is a
// captureless lambda, so it can reach only this store and not the fixture. SetUp clears it for
// each test.
inline std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

class JoinDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    montest::UseRoot();
    dir_ = montest::RootDir();
    std::filesystem::create_directories(dir_ + "/exprn");
    std::filesystem::create_directories(dir_ + "/ini");
    std::filesystem::create_directories(dir_ + "/tmp/102");
    // Removed so that settings saved by an earlier test never carry over. With no ini, the joining
    // dialog's distance starts at 0.
    std::filesystem::remove(dir_ + "/ini/VEK102.INI");
    std::ofstream(dir_ + "/vek.conf") << "[drives]\nC = .\n[network]\nnetid = 1\n[ports]\n102 = COM 1\n";
    Kernel_ConfigReload();
    // A derived fixture sets real_manager_ before calling this SetUp, so the choice is made here
    // and undone in TearDown.
    if (real_manager_) {
      // The manager program, started by the first drawing request.
      ASSERT_EQ(tftest::ManagerPid(), 0) << "a manager already serves this run directory";
      DbServe_SetStartWait(30, 100);
    } else {
      server_ = Dbsv_Create();
      host_ = DbsvServeInProcess(server_);
      ASSERT_TRUE(host_->ok());
    }
    // The drawing's 400 x 100 frame matches drawing_width and drawing_height set below.
    montest::SaveDrawing("exprn/LONG.DRW", 400, 100);
    char sheets[260];
    ASSERT_TRUE(VekIni_GetSheetDir(sheets));
    std::filesystem::create_directories(dir_ + "/sheets");
    montest::SaveDrawing("sheets/FC102.TUF", 1000, 800);
    Boxes().clear();
    // Every box is answered with 1 (IDOK) at once, and its text is kept, so tests compare Boxes()
    // against the exact messages shown.
    Ui_SetMsgBoxResponder([](HWND, const char* text, const char*, UINT) {
      Boxes().push_back(text);
      return 1;
    });
    // The special tool's link to the main program for machine 102. TearDown closes it after the
    // window.
    ASSERT_EQ(Dev_to_MainLink(kMid, kDevListenerSpecialTool), 1);
    VekExPrn_ClearFunctions();
    VekExPrn_ClearChanged();
    JoinDlg_Register();
    // Zeroed so that fields not set here are 0 and the record's bytes are fixed. The tests compare
    // whole records with memcmp and byte ranges.
    std::memset(&sheet_, 0, sizeof sheet_);
    VekSheet_SetDrawingPath(&sheet_, "C:\\exprn\\LONG.DRW");
    VekSheet_SetSheetName(&sheet_, "LONG");
    // Six bytes with no terminator. The memset above supplies the terminating zero.
    std::memcpy(sheet_.print.name, "LONG-1", 6);
    sheet_.drawing_width = 400;
    sheet_.drawing_height = 100;
    sheet_.device.prm.width_mm = 1000;
    sheet_.device.prm.height_mm = 800;
    sheet_.device.pen.pen_count = 8;
    sheet_.device.pen.dot_stocker = 8;
    std::strcpy(sheet_.device.common.cut_frame_name, "FC102.TUF");
    sheet_.print.machine_id = kMid;
    sheet_.print.sheet_sub_kind = 3;
    sheet_.print.output_code = kVekSheetDrawing;
    sheet_.print.x_offset = 11;
    sheet_.print.y_offset = 22;
    sheet_.print.x_scale = 2;
    sheet_.print.y_scale = 0.5;
    // Built from the same offset (11, 22), angle 0 and scales (2, 0.5) as the fields above, so the
    // transform and the fields agree.
    Mtx m;
    Mtx_Compose(&m, 11, 22, 0, 2, 0.5);
    std::memcpy(sheet_.print.transform, &m, sizeof m);
  }
  void TearDown() override {
    // The window goes first, while the device link, the responder and the server it uses still
    // exist.
    CloseWindow();
    Dev_to_MainClose(kMid, kDevListenerSpecialTool);
    Ui_SetMsgBoxResponder(nullptr);
    if (real_manager_) {
      tftest::StopManager();
      DbServe_SetStartWait(-1, 0);
    } else {
      // The in-process host is released before the server it serves is destroyed.
      host_.reset();
      Dbsv_Destroy(server_);
    }
  }
  HWND Open(int button) {
    return exprntest::OpenSheetWindow(&sheet_, button, &window_);
  }
  void CloseWindow() { exprntest::CloseSheetWindow(&sheet_, &window_); }
  void Type(HWND dialog, int id, const char* text) {
    ASSERT_TRUE(Ui_TypeText(GetDlgItem(dialog, id), text));
    Ui_Pump();
  }
  void Press(HWND dialog, int id) {
    ASSERT_TRUE(Ui_ClickItem(dialog, id));
    Ui_Pump();
  }
  // The Enter key as the frame hands it to the dialog.
  void Enter(HWND dialog) {
    // Character 13 is the carriage return that Enter produces.
    SendMessageA(dialog, WM_CHAR, 13, 0);
    Ui_Pump();
  }
  std::string Field(HWND dialog, int id) {
    char text[128] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
  }
  int FocusId() { return GetDlgCtrlID(GetFocus()); }
  // A real click on the monitor view at the drawing point.
  void Click(double x, double y) {
    int px = 0, py = 0;
    // Maps the drawing point to the monitor's client pixels. A nonzero return means the point
    // could not be mapped, and the test stops.
    ASSERT_EQ(Mon_WorldToClient(WndMon_Get(), x, y, &px, &py), 0);
    ASSERT_TRUE(Ui_MouseDown(WndMon_GetHwnd(), px, py));
    ASSERT_TRUE(Ui_MouseUp(WndMon_GetHwnd(), px, py));
    Ui_Pump();
  }

  bool real_manager_ = false;  // the manager program instead of its handler in-process
  std::string dir_;
  VekSheetRecord sheet_;
  // Filled by Open through OpenSheetWindow and released by CloseWindow.
  std::unique_ptr<VekFrameExPrnWindow> window_;
  DbsvServer* server_ = nullptr;
  std::unique_ptr<FakeDbMan> host_;
};

}  // namespace jointest
