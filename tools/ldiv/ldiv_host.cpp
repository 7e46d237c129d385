// The host of the long-sheet division tool: the result panel whose 101
// stays greyed for the whole run, the monitor and dialog 14000 beside it.
#include <cstring>

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"
#include "tools/controls/wnd_place_cursor.h"
#include "tools/frame/frame_host.h"
#include "tools/frame/std_sheet_dialog.h"
#include "tools/ldiv/ldiv_dialog.h"
#include "tools/ldiv/ldiv_state.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/toolscript/toolscript.h"

namespace {

class VekChoujyakuBunkatuWindow : public VekPanelToolWindow {
 public:
  VekChoujyakuBunkatuWindow(VekSheetRecord* block, int count)
      : VekPanelToolWindow("印刷ｼｰﾄ設定(長尺分割配置)", "VekChoujyakuBunkatuProp", block, count) {
    if (!GetHwnd()) return;
    const bool high = Disp_IsHighRes() != 0;
    SizeMonitor(high ? 920 : 750, high ? 920 : 650);
    AddMainDialog(VekLDivMain_Proc, kLDivMainTemplate, high ? POINT{930, 600} : POINT{760, 430});
    AddHostButtons();
    if (VekButton* direct = FindButton(kVekPanelDirect)) SetWindowTextA(direct->GetHwnd(), "分割／直接印刷");
    if (VekButton* queue = FindButton(kVekPanelQueue)) SetWindowTextA(queue->GetHwnd(), "分割／印刷待機");
    // The pictures of the resource library; 101 loses its own at once.
    if (HMODULE library = LoadLibraryA("Q2IRES.DLL")) {
      picture_direct_ = LoadBitmapA(library, MAKEINTRESOURCEA(high ? 3141 : 3191));
      picture_queue_ = LoadBitmapA(library, MAKEINTRESOURCEA(high ? 3142 : 3192));
    }
    if (VekButton* direct = FindButton(kVekPanelDirect)) {
      Ctl_SetButtonBitmap(direct->GetHwnd(), picture_direct_);
      Ctl_SetButtonBitmap(direct->GetHwnd(), 0);
    }
    EnableControls(1);
    WndMon_Show(1);
    ToolScript_Attach(GetHwnd(), kVekPanelCancel);
  }

  // Only 取消 and 分割／印刷待機 ever take a press: 101 stays greyed.
  void EnableControls(int flag) override {
    if (VekButton* direct = FindButton(kVekPanelDirect)) EnableWindow(direct->GetHwnd(), FALSE);
    if (VekButton* cancel = FindButton(kVekPanelCancel)) EnableWindow(cancel->GetHwnd(), flag == 1 ? TRUE : FALSE);
    if (VekButton* queue = FindButton(kVekPanelQueue)) {
      Ctl_SetButtonBitmap(queue->GetHwnd(), flag == 1 ? picture_queue_ : 0);
      EnableWindow(queue->GetHwnd(), flag == 1 ? TRUE : FALSE);
    }
  }

  LRESULT ToolMessage(HWND window, UINT msg, WPARAM wp, LPARAM) override {
    if (msg == WM_COMMAND) {
      const int id = LOWORD(wp);
      if (id == kVekPanelDirect || id == kVekPanelQueue) {
        // The division runs in dialog 14000; the tool ends when it succeeded.
        SetResult(id);
        if (HWND dialog = GetChildDialog(1)) PostMessageA(dialog, WM_COMMAND, 1, 0);
        return 1;
      }
      return 0;
    }
    if (msg == WM_USER_SUBDLGEND) {
      PostMessageA(window, WM_DESTROY, 0, 0);
      return 1;
    }
    if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_CLOSE) SetResult(kVekPanelCancel);
    return 0;
  }

 private:
  HBITMAP picture_direct_ = 0, picture_queue_ = 0;
};

VekFrameHost* MakeHost(VekSheetRecord* block, int count, void*) {
  return new VekChoujyakuBunkatuWindow(block, count);
}

// Whatever the end, the record goes back as given but for the division's
// mark; the parts come with the part list.
int ExitCode(int result) {
  VekLDiv_GiveBack();
  if (!VekLDiv_Divided()) return kVekPanelCancel;
  return result;
}

}  // namespace

int VekLDiv_Run(int argc, char** argv) {
  VekLDiv_RegisterTemplates();
  VekLDiv_RegisterMoveTemplate();
  VekLDiv_RegisterStretchTemplate();
  StdSheet_RegisterTemplate();
  VekFrameRun run;
  run.make = MakeHost;
  run.exit_code = ExitCode;
  run.no_argument_code = 1;
  run.cancel_result = kVekPanelCancel;
  return VekFrame_RunTool(argc, argv, run);
}
