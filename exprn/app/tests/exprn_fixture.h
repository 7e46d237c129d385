// A frame window of the special printing tool over three sheets of machine
// 102, built in-process on the monitor tests' root: a long sheet whose
// drawing exists, a sheet whose drawing is missing, and a plain sheet. Test
// dialogs take the empty rows of the function table.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "exprn/app/exprn_app.h"
#include "exprn/app/frame_window.h"
#include "exprn/app/function_table.h"
#include "exprn/app/panel.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/devlink/devlink.h"
#include "tools/monitor/tests/monitor_fixture.h"

namespace exprntest {

// Every sheet, the device link and the spool directories belong to this machine.
constexpr int kMid = 102;

// Collects the text of each message box the responder answers, in order. Tests clear it before the
// step they check.
inline std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

// A record of machine 102 with its drawing path, name, sheet sub-kind and
// pen 1 in use.
inline VekSheetRecord Sheet(const char* drawing, const char* name, int16_t sub_kind) {
  // Zeroed first, so every field the helper does not set is 0.
  VekSheetRecord r;
  std::memset(&r, 0, sizeof r);
  VekSheet_SetDrawingPath(&r, drawing);
  VekSheet_SetSheetName(&r, name);
  r.print.machine_id = kMid;
  r.print.sheet_sub_kind = sub_kind;
  // Bit 1 marks pen 1 as in use.
  r.print.pen_use_bits[0] = 1 << 1;
  r.print.output_code = kVekSheetDrawing;
  return r;
}

class ExPrnWindowTest : public ::testing::Test {
 protected:
  // The order matters: files and config must exist before the device link is made, and the sheets
  // are linked last.
  void SetUp() override {
    montest::UseRoot();
    dir_ = montest::RootDir();
    std::filesystem::create_directories(dir_ + "/vek");
    std::filesystem::create_directories(dir_ + "/exprn");
    // Only LONG and PLAIN get drawing files, so GONE is the sheet whose drawing is missing.
    std::ofstream(dir_ + "/exprn/LONG.DRW") << "x";
    std::ofstream(dir_ + "/exprn/PLAIN.DRW") << "x";
    // With the marker present, the extra function buttons (coordinate plot, stylus, draw test) are
    // enabled.
    SetMarker(true);
    Ui_SetMsgBoxResponder([](HWND, const char* text, const char*, UINT) {
      Boxes().push_back(text);
      return 1;
    });
    Boxes().clear();
    // Machine 102 has a port, so print jobs can be sent.
    std::ofstream(dir_ + "/vek.conf") << "[drives]\nC = .\n[network]\nnetid = 1\n[ports]\n102 = COM 1\n";
    Kernel_ConfigReload();
    // Links machine 102 for the special tool; print jobs and status reports depend on this link.
    ASSERT_EQ(Dev_to_MainLink(kMid, kDevListenerSpecialTool), 1);
    VekExPrn_ClearFunctions();
    VekExPrn_ClearChanged();
    // Sub-kind 3 is the long-sheet kind that the panel requires for joining and long-sheet
    // buttons.
    sheets_[0] = Sheet("C:\\exprn\\LONG.DRW", "LONG", 3);
    sheets_[1] = Sheet("C:\\exprn\\GONE.DRW", "GONE", 3);
    sheets_[2] = Sheet("C:\\exprn\\PLAIN.DRW", "PLAIN", 1);
    // Links the three records in array order, as a read file would be, and VekSheet_Next walks
    // them.
    VekSheet_LinkBlock(sheets_, 3);
  }
  // The window is closed before the sheets are unlinked, because the window holds pointers into
  // them.
  void TearDown() override {
    CloseWindow();
    VekSheet_UnlinkBlock(sheets_);
    Dev_to_MainClose(kMid, kDevListenerSpecialTool);
    Ui_SetMsgBoxResponder(nullptr);
    SetMarker(false);
  }
  // The cached answer is forgotten after each change, so the next check sees the file as it is
  // now.
  void SetMarker(bool present) {
    const std::string marker = dir_ + "/vek/VEKEXPRN.TXT";
    if (present) std::ofstream(marker) << "";
    else std::filesystem::remove(marker);
    VekExPrn_ForgetExtraFunctions();
  }
  void OpenWindow() {
    window_ = std::make_unique<VekFrameExPrnWindow>(sheets_, 3);
    ASSERT_NE(window_->GetHwnd(), 0u);
    ShowWindow(window_->GetHwnd(), SW_SHOW);
    Ui_Pump();
  }
  void CloseWindow() {
    if (!window_) return;
    // WM_CLOSE to the panel closes any open function dialog and frees its brush and parameter
    // before the frame is destroyed.
    if (HWND panel = window_->Panel()) SendMessageA(panel, WM_CLOSE, 0, 0);
    window_.reset();
    Ui_Pump();
  }
  HWND Panel() const { return window_->Panel(); }
  HWND Combo() const { return GetDlgItem(window_->SheetList(), kExPrnSheetCombo); }
  HWND CloseButton() const { return window_->FindButton(IDOK)->GetHwnd(); }
  bool Enabled(int id) const { return IsWindowEnabled(GetDlgItem(Panel(), id)) != FALSE; }
  bool CloseItemGreyed() const {
    return (GetMenuState(GetSystemMenu(window_->GetHwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
  }
  // sheet is the combo index, and the list holds the sheets in array order.
  void Choose(int sheet) {
    ASSERT_TRUE(Ui_SelectItem(Combo(), sheet));
    Ui_Pump();
  }
  void Press(int button) {
    ASSERT_TRUE(Ui_ClickItem(Panel(), button));
    Ui_Pump();
  }
  std::string dir_;
  VekSheetRecord sheets_[3];
  std::unique_ptr<VekFrameExPrnWindow> window_;
};

}  // namespace exprntest
