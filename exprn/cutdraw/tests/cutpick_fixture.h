// The special printing tool's frame window over one sheet of machine 102
// whose drawing is the cut-and-pick sample, with the real manager's request
// handler served in-process: the cut and pick dialogs are opened from the
// panel and driven by control ids and real clicks on the monitor view.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exprn/app/exprn_app.h"
#include "exprn/app/frame_window.h"
#include "exprn/app/function_table.h"
#include "exprn/app/panel.h"
#include "exprn/app/tests/sheet_window.h"
#include "tools/cut/sample/cut_sample.h"
#include "exprn/cutdraw/cut_draw.h"
#include "exprn/cutdraw/cutdraw_ids.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "outside/dbserve/dbsv_server.h"
#include "outside/dbserve/tests/dbsv_pipe_host.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/kernel/system.h"
#include "platform/user/paint.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/tests/devlink_fixture.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/fake_dbman.h"
#include "tools/monitor/tests/monitor_fixture.h"

namespace cutpicktest {

constexpr int kMid = 102;

struct Box {
  std::string text, title;
};
inline std::vector<Box>& Boxes() {
  static std::vector<Box> boxes;
  return boxes;
}
inline int& Beeps() {
  static int beeps = 0;
  return beeps;
}

// A record of machine 102 for the drawing: manual pens 1-4 set and 5-10
// not, pens 1-4 drawn by VEK pens 1-4.
inline VekSheetRecord Sheet(const char* drawing) {
  VekSheetRecord r;
  std::memset(&r, 0, sizeof r);
  VekSheet_SetDrawingPath(&r, drawing);
  VekSheet_SetSheetName(&r, "CUTPICK");
  r.print.machine_id = kMid;
  r.print.sheet_sub_kind = 1;
  r.print.output_code = kVekSheetDrawing;
  for (int n = 5; n <= 10; ++n) VekPrn_PenRow(&r.print, n)->holder_kind = -1;
  VekPrnBlockPens& pens = r.print.block.body.pens;
  pens.pen_table_count = 4;
  for (int n = 1; n <= 4; ++n) {
    pens.pen_table[n - 1].pen = static_cast<int16_t>(n);
    pens.pen_table[n - 1].vek_pen = static_cast<int16_t>(n);
  }
  return r;
}

class CutPickDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    montest::UseRoot();
    dir_ = montest::RootDir();
    std::filesystem::create_directories(dir_ + "/exprn");
    std::filesystem::create_directories(dir_ + "/floppy");
    std::ofstream(dir_ + "/vek.conf") << "[drives]\nC = .\nB = ./floppy\n[network]\nnetid = 1\n[ports]\n102 = COM 1\n";
    Kernel_ConfigReload();
    server_ = Dbsv_Create();
    host_ = DbsvServeInProcess(server_);
    ASSERT_TRUE(host_->ok());
    std::string error;
    ASSERT_TRUE(CutSample_Write("C:\\exprn\\CUTPICK.DRW", &error)) << error;
    ASSERT_TRUE(CutSample_Write("B:\\CUTPICK.DRW", &error)) << error;
    Boxes().clear();
    Beeps() = 0;
    Ui_SetMsgBoxResponder([](HWND, const char* text, const char* title, UINT) {
      Boxes().push_back({text, title ? title : ""});
      return 1;
    });
    Beep_SetSink([](DWORD, DWORD) { ++Beeps(); });
    ASSERT_EQ(Dev_to_MainLink(kMid, kDevListenerSpecialTool), 1);
    VekExPrn_ClearFunctions();
    CutDraw_UseSessions(false);
  }
  void TearDown() override {
    Ui_SetDialogHook(nullptr, nullptr);
    CloseWindow();
    Dev_to_MainClose(kMid, kDevListenerSpecialTool);
    Ui_SetMsgBoxResponder(nullptr);
    Beep_SetSink(nullptr);
    host_.reset();
    Dbsv_Destroy(server_);
  }

  // The panel's row of カット描画.
  void RegisterCut() {
    CutDraw_RegisterTemplates();
    VekExPrnFunction row;
    row.button = kExPrnButtonCut;
    row.template_id = kCutDrawTemplate;
    row.proc = CutDraw;
    row.enter_target = row.monitor_notices = true;
    VekExPrn_AddFunction(row);
  }
  // The frame window over the sheet, and the function dialog of the button.
  HWND Open(int button, const char* drawing = "C:\\exprn\\CUTPICK.DRW") {
    sheet_ = Sheet(drawing);
    return exprntest::OpenSheetWindow(&sheet_, button, &window_);
  }
  void CloseWindow() { exprntest::CloseSheetWindow(&sheet_, &window_); }
  // A real click on the monitor view at the drawing point.
  void Click(double x, double y) {
    int px = 0, py = 0;
    ASSERT_EQ(Mon_WorldToClient(WndMon_Get(), x, y, &px, &py), 0);
    ASSERT_TRUE(Ui_MouseDown(WndMon_GetHwnd(), px, py));
    ASSERT_TRUE(Ui_MouseUp(WndMon_GetHwnd(), px, py));
    Ui_Pump();
  }
  void Press(HWND dialog, int id) {
    ASSERT_TRUE(Ui_ClickItem(dialog, id));
    Ui_Pump();
  }
  // Runs `steps` inside the next modal dialog, then closes it with 閉じる.
  void InModal(std::function<void(HWND)> steps) {
    modal_ = std::move(steps);
    Ui_SetDialogHook(
        [](HWND dialog, int, void* context) {
          auto* self = static_cast<CutPickDialogTest*>(context);
          Ui_SetDialogHook(nullptr, nullptr);
          if (self->modal_) self->modal_(dialog);
          if (!IsWindow(dialog)) return;
          if (IsWindowEnabled(GetDlgItem(dialog, IDCANCEL))) {
            Ui_ClickItem(dialog, IDCANCEL);
          } else {
            ADD_FAILURE() << "the modal dialog cannot be closed: 閉じる is disabled";
            SendMessageA(dialog, WM_CLOSE, 0, 0);
          }
        },
        this);
  }
  // A snapshot of the frame window, kept in the test's output folder
  // (snapshots/ where the test runs).
  TestPng Snapshot(const std::string& name) {
    std::filesystem::create_directories("snapshots");
    const std::string path = "snapshots/" + name;
    TestPng png;
    EXPECT_TRUE(Ui_Snapshot(window_->GetHwnd(), path)) << path;
    EXPECT_TRUE(ReadTestPng(path, &png, TestPngRows::Rgb)) << path;
    return png;
  }
  // The snapshot pixel of a drawing point of the monitor view.
  POINT Pixel(double x, double y) {
    POINT p{};
    int px = 0, py = 0;
    Mon_WorldToClient(WndMon_Get(), x, y, &px, &py);
    p = POINT{px, py};
    ClientToScreen(WndMon_GetHwnd(), &p);
    RECT top{};
    GetWindowRect(window_->GetHwnd(), &top);
    return POINT{p.x - top.left, p.y - top.top};
  }
  // How many pixels within `reach` of the drawing point differ between the
  // two snapshots.
  int Changed(const TestPng& before, const TestPng& after, double x, double y, int reach) {
    const POINT c = Pixel(x, y);
    int n = 0;
    for (int py = c.y - reach; py <= c.y + reach; ++py)
      for (int px = c.x - reach; px <= c.x + reach; ++px) {
        if (py < 0 || px < 0 || py >= after.height || px >= after.width || py >= before.height || px >= before.width)
          continue;
        n += std::memcmp(before.rows[py].data() + 3 * px, after.rows[py].data() + 3 * px, 3) != 0;
      }
    return n;
  }
  // The kind of an element of the monitor drawing (0 for a deleted one).
  int16_t MonitorKind(int32_t element) {
    DBCB mon{};
    if (DB_OPEN(&mon, "*") != 0) return -1;
    uint8_t head[kDbHeadSize] = {};
    int16_t kind = -1;
    if (DB_SEEK(&mon, element) == 0 && DB_HEAD(&mon, head, nullptr) == 0) std::memcpy(&kind, head, 2);
    DB_CLOSE(&mon);
    return kind;
  }
  // A drawing file (a path as the suite writes it).
  DrawDbDrawing Load(const std::string& suite_path) {
    DrawDbDrawing d;
    std::string error;
    EXPECT_TRUE(DrawDb_Load(suite_path, &d, &error)) << error;
    return d;
  }

  std::string dir_;
  DbsvServer* server_ = nullptr;
  std::unique_ptr<FakeDbMan> host_;
  VekSheetRecord sheet_{};
  std::unique_ptr<VekFrameExPrnWindow> window_;
  std::function<void(HWND)> modal_;
};

}  // namespace cutpicktest
