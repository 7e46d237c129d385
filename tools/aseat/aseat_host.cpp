// The host of the automatic division tool: the result panel with the
// monitor and dialog 15000, and the road around it.
#include "tools/aseat/aseat_dialog.h"
#include "tools/frame/frame_host.h"
#include "tools/frame/picture_panel.h"
#include "tools/frame/std_sheet_dialog.h"
#include "tools/toolscript/toolscript.h"

namespace {

// The look handed to the picture panel: this file's dialog procedure, template 15000 and the two
// button captions.
const VekPanelLook kLook{VekADivMain_Proc, kADivTemplate,
                         {920, 890}, {750, 650}, {930, 520}, {760, 400},
                         "分割／直接印刷", "分割／印刷待機", {3141, 3142}, {3191, 3192}};

class VekJidouBunkatuWindow : public VekPicturePanelWindow {
 public:
  VekJidouBunkatuWindow(VekSheetRecord* block, int count)
      : VekPicturePanelWindow("印刷ｼｰﾄ設定(自動分割配置)", "VekJidouBunkatuProp", block, count, kLook) {
    // Tool scripts are attached only when the window exists, and are given the cancel result.
    if (GetHwnd()) ToolScript_Attach(GetHwnd(), kVekPanelCancel);
  }
};

VekFrameHost* MakeHost(VekSheetRecord* block, int count, void*) { return new VekJidouBunkatuWindow(block, count); }

}  // namespace

// Both templates are registered before the run, because the panel shows dialog 15000 and the sheet
// menu opens the other; a missing frame file exits with 1.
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
