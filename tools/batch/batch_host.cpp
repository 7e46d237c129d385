// The host of the batch placement tool: the result panel with the monitor
// and dialog 16200, and the road around it.
#include <cstdio>

#include "base/dbgprt/dbgprt.h"
#include "toolframe/printsheet/sheet_links.h"
#include "tools/batch/batch_dialog.h"
#include "tools/batch/batch_rules.h"
#include "tools/frame/frame_file.h"
#include "tools/frame/frame_host.h"
#include "tools/frame/picture_panel.h"
#include "tools/toolscript/toolscript.h"

namespace {

const VekPanelLook kLook{VekBatchMain_Proc, kBatchTemplate,
                         {900, 920}, {740, 650}, {900, 550}, {740, 400},
                         "一括／直接印刷", "一括／印刷待機", {3131, 3132}, {3181, 3182}};

class VekIkkatuHaitiWindow : public VekPicturePanelWindow {
 public:
  VekIkkatuHaitiWindow(VekSheetRecord* block, int count)
      : VekPicturePanelWindow("印刷ｼｰﾄ設定(一括配置)", "VekIkkatuHaitiProp", block, count, kLook) {
    if (GetHwnd()) ToolScript_Attach(GetHwnd(), kVekPanelCancel);
  }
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
