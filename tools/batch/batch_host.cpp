// The host of the batch placement tool: the result panel with the monitor
// and dialog 16200, and the road around it.
#include <cstdio>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/modules.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/dlg_template.h"
#include "toolframe/printsheet/sheet_links.h"
#include "tools/batch/batch_dialog.h"
#include "tools/batch/batch_rules.h"
#include "tools/controls/wnd_place_cursor.h"
#include "tools/frame/frame_file.h"
#include "tools/frame/frame_host.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/toolscript/toolscript.h"

namespace {

class VekIkkatuHaitiWindow : public VekPanelToolWindow {
 public:
  VekIkkatuHaitiWindow(VekSheetRecord* block, int count)
      : VekPanelToolWindow("印刷ｼｰﾄ設定(一括配置)", "VekIkkatuHaitiProp", block, count) {
    if (!GetHwnd()) return;
    const bool high = Disp_IsHighRes() != 0;
    SizeMonitor(high ? 900 : 740, high ? 920 : 650);
    AddMainDialog(VekBatchMain_Proc, kBatchTemplate, high ? POINT{900, 550} : POINT{740, 400});
    AddHostButtons();
    if (VekButton* direct = FindButton(kVekPanelDirect)) SetWindowTextA(direct->GetHwnd(), "一括／直接印刷");
    if (VekButton* queue = FindButton(kVekPanelQueue)) SetWindowTextA(queue->GetHwnd(), "一括／印刷待機");
    library_ = LoadLibraryA("Q2IRES.DLL");
    if (library_) {
      picture_direct_ = LoadBitmapA(library_, MAKEINTRESOURCEA(high ? 3131 : 3181));
      picture_queue_ = LoadBitmapA(library_, MAKEINTRESOURCEA(high ? 3132 : 3182));
    }
    if (VekButton* direct = FindButton(kVekPanelDirect)) Ctl_SetButtonBitmap(direct->GetHwnd(), picture_direct_);
    if (VekButton* queue = FindButton(kVekPanelQueue)) Ctl_SetButtonBitmap(queue->GetHwnd(), picture_queue_);
    ToolScript_Attach(GetHwnd(), kVekPanelCancel);
  }
  ~VekIkkatuHaitiWindow() override {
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

VekFrameHost* MakeHost(VekSheetRecord* block, int count, void*) { return new VekIkkatuHaitiWindow(block, count); }

// What must hold before any window: pen-group modes that agree (else 0)
// and at least one drawing sheet (else 100); both leave the file as it is.
// -1 when the road may go on (an unreadable file is the road's to report).
int Precheck(const char* path) {
  VekSheetRecord* block = nullptr;
  int count = 0;
  if (!FrameExeFile_Read(path, &block, &count) || count < 1 || !block) {
    FrameExeFile_Free(block);
    return -1;
  }
  VekSheet_LinkBlock(block, count);
  int code = -1;
  bool drawing = false;
  for (int i = 0; i < count; ++i) drawing = drawing || VekBatch_IsDrawing(block + i);
  if (!VekBatch_CheckPenMode(block, count)) {
    code = 0;
  } else if (!drawing) {
    DbgPrt_Printf("VekBatch_Run: %s holds no drawing sheet: nothing written\n", path);
    code = kVekPanelCancel;
  }
  VekSheet_UnlinkBlock(block);
  FrameExeFile_Free(block);
  return code;
}

}  // namespace

int VekBatch_Run(int argc, char** argv) {
  if (argc >= 2 && argv && argv[1]) {
    const int early = Precheck(argv[1]);
    if (early >= 0) return early;
  }
  VekBatch_RegisterTemplate();
  VekFrameRun run;
  run.make = MakeHost;
  run.exit_code = VekFrame_ExitPanel;
  run.no_argument_code = 1;
  run.cancel_result = kVekPanelCancel;
  return VekFrame_RunTool(argc, argv, run);
}
