// The host of the automatic division tool: the result panel with the
// monitor and dialog 15000, and the road around it.
#include "platform/kernel/modules.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"
#include "tools/aseat/aseat_dialog.h"
#include "tools/controls/wnd_place_cursor.h"
#include "tools/frame/frame_host.h"
#include "tools/frame/std_sheet_dialog.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/toolscript/toolscript.h"

namespace {

class VekJidouBunkatuWindow : public VekPanelToolWindow {
 public:
  VekJidouBunkatuWindow(VekSheetRecord* block, int count)
      : VekPanelToolWindow("印刷ｼｰﾄ設定(自動分割配置)", "VekJidouBunkatuProp", block, count) {
    if (!GetHwnd()) return;
    const bool high = Disp_IsHighRes() != 0;
    SizeMonitor(high ? 920 : 750, high ? 890 : 650);
    AddMainDialog(VekADivMain_Proc, kADivTemplate, high ? POINT{930, 520} : POINT{760, 400});
    AddHostButtons();
    if (VekButton* direct = FindButton(kVekPanelDirect)) SetWindowTextA(direct->GetHwnd(), "分割／直接印刷");
    if (VekButton* queue = FindButton(kVekPanelQueue)) SetWindowTextA(queue->GetHwnd(), "分割／印刷待機");
    library_ = LoadLibraryA("Q2IRES.DLL");
    if (library_) {
      picture_direct_ = LoadBitmapA(library_, MAKEINTRESOURCEA(high ? 3141 : 3191));
      picture_queue_ = LoadBitmapA(library_, MAKEINTRESOURCEA(high ? 3142 : 3192));
    }
    if (VekButton* direct = FindButton(kVekPanelDirect)) Ctl_SetButtonBitmap(direct->GetHwnd(), picture_direct_);
    if (VekButton* queue = FindButton(kVekPanelQueue)) Ctl_SetButtonBitmap(queue->GetHwnd(), picture_queue_);
    ToolScript_Attach(GetHwnd(), kVekPanelCancel);
  }
  ~VekJidouBunkatuWindow() override {
    if (picture_direct_) DeleteObject(picture_direct_);
    if (picture_queue_) DeleteObject(picture_queue_);
    if (library_) FreeLibrary(library_);
  }

  LRESULT ToolMessage(HWND, UINT msg, WPARAM wp, LPARAM) override {
    if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_CLOSE) SetResult(kVekPanelCancel);
    return 0;
  }

 private:
  HMODULE library_ = 0;
  HBITMAP picture_direct_ = 0, picture_queue_ = 0;
};

VekFrameHost* MakeHost(VekSheetRecord* block, int count, void*) { return new VekJidouBunkatuWindow(block, count); }

}  // namespace

int VekADiv_Run(int argc, char** argv) {
  VekADiv_RegisterTemplate();
  StdSheet_RegisterTemplate();
  VekFrameRun run;
  run.make = MakeHost;
  run.exit_code = VekFrame_ExitPanel;
  run.no_argument_code = 1;
  run.cancel_result = kVekPanelCancel;
  return VekFrame_RunTool(argc, argv, run);
}
