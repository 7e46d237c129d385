// The demo's host: the main dialog, the sheet list and the monitor drawing
// of the current sheet (the drawing placed on the machine's frame or valid
// area, the paper outline and the sheet frame); and the script run from the
// message loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/present.h"
#include "platform/user/window.h"
#include "maker/settings/settings.h"
#include "toolframe/dbcal.h"
#include "toolframe/dlg_template.h"
#include "toolframe/drafts/drafts.h"
#include "tools/monitor/wnd_mon.h"
#include "toolframe/placement/paper_sizes.h"
#include "tools/demo/tooldemo.h"
#include "tools/demo/tooldemo_dialog.h"

namespace {

// A private message that runs one script step each time it arrives. Because each step is posted
// behind the messages earlier steps posted, such as redraws, those are handled before the next
// step runs.
constexpr UINT kMsgStep = WM_USER + 500;

// The machine's frame drawing exists in the sheet folder.
bool hasFrameDrawing(const VekDeviceDef* device) {
  // With no frame name or no sheet folder the answer is false. Otherwise the file is looked up at
  // the sheet folder plus backslash plus the name.
  const char* name = VekDevDef_CutFrameName(device);
  if (!name || !name[0]) return false;
  char dir[MAX_PATH] = "";
  if (!VekIni_GetSheetDir(dir)) return false;
  const std::string path = std::string(dir) + "\\" + name;
  return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class DemoHost : public VekFrameHost {
 public:
  DemoHost(const ToolDemoKind& kind, VekSheetRecord* block, int count, std::vector<ToolDemoStep> steps, bool wait)
      : VekFrameHost("ツール デモ", "VekToolDemoProp", kind.host, block, count), steps_(std::move(steps)) {
    // If the window could not be made, no monitor, dialog or list is added and no script step is
    // posted.
    if (!GetHwnd()) return;
    // The monitor above, the dialog and the sheet list below it.
    const bool high = Disp_IsHighRes() != 0;
    // On a high-resolution display the monitor sits at y 372 and measures 1260 x 560. Otherwise it
    // sits at y 300 and measures 1004 x 390.
    AnchorMonitor(10, high ? 372 : 300);
    SizeMonitor(high ? 1260 : 1004, high ? 560 : 390);
    AddMainDialog(DemoMain_Proc, kToolDemoTemplate, POINT{10, 45});
    AddSheetList(POINT{10, 10});
    AddHostButtons();
    WndMon_Show(1);
    RedrawMonitor();
    // Unless the host waits for the operator, the first step is posted here and runs once the
    // message loop starts.
    if (!wait) PostMessageA(GetHwnd(), kMsgStep, 0, 0);
  }
  ~DemoHost() override { dropDrafts(); }

  // Each redraw throws away the last drafts and builds new ones for the edited copy of the current
  // sheet. The machine-frame draft is used when the frame drawing file exists, and the valid-area
  // draft otherwise. Then the paper outline is added to "*" in paper coordinates through the
  // identity matrix, the sheet frame is added, and the title is set.
  void RedrawMonitor() override {
    VekSheetRecord* record = EditedRecord(Current());
    if (!record) return;
    dropDrafts();
    Mtx matrix{};
    std::memcpy(&matrix, record->print.transform, sizeof matrix);
    char draft[MAX_PATH] = "";
    char drawing[MAX_PATH] = "";
    VekSheet_DrawingPath(record, drawing, sizeof drawing);
    with_frame_ = hasFrameDrawing(&record->device);
    const int made = with_frame_
                         ? VekDb_Machine_and_Draft(drawing, &record->device, &record->print, &matrix, draft)
                         : VekDb_MachineLimit_and_Draft(drawing, &record->device, &record->print, &matrix, draft);
    // drawing_ is set only once a draft was made, so dropDrafts deletes only what exists and calls
    // the delete that matches with_frame_.
    if (!made) return;
    drawing_ = drawing;
    if (WndMon_LoadDraft(draft, VekSheet_MachineId(record), record->print.mirror == 2) != 0) return;
    DBCB dbcb{};
    if (DB_OPEN(&dbcb, "*") == 0) {
      double paper_h = 0, paper_w = 0;
      VekPrn_PaperSize(&record->print.paper, &paper_h, &paper_w);
      Mtx identity{};
      Mtx_Identity(&identity);
      VekDb_PaperFrame(&dbcb, paper_w, paper_h, &identity);
      DB_CLOSE(&dbcb);
    }
    char name[36] = "";
    VekSheet_SheetName(record, name, sizeof name);
    MachineFrameDraft_SheetEdit(name, record->drawing_width, record->drawing_height, &matrix);
    WndMon_SetTitle(name);
    WndMon_Redraw();
  }

  // Only kMsgStep is handled, and it still answers 1 after the steps run out. An end step posts no
  // further step, because its command ends the run.
  LRESULT ToolMessage(HWND window, UINT msg, WPARAM, LPARAM) override {
    if (msg != kMsgStep) return 0;
    if (next_ < steps_.size()) {
      const ToolDemoStep step = steps_[next_++];
      run(window, step);
      if (step.kind != ToolDemoStep::kEnd) PostMessageA(window, kMsgStep, 0, 0);
    }
    return 1;
  }

 private:
  void dropDrafts() {
    WndMon_UnloadDraft();
    // With no draft made, only the monitor's draft is unloaded.
    if (drawing_.empty()) return;
    if (with_frame_)
      VekDb_Machine_and_DraftDel(drawing_.c_str());
    else
      VekDb_MachineLimit_and_DraftDel();
    drawing_.clear();
  }

  void run(HWND window, const ToolDemoStep& step) {
    HWND dialog = GetChildDialog(1);
    HWND view = WndMon_GetHwnd();
    switch (step.kind) {
      case ToolDemoStep::kSheet:
        // Script sheets count from 1 and combo items from 0, so sheet=2 selects item 1.
        if (GetSheetCombo()) Ui_SelectItem(GetSheetCombo()->GetHwnd(), step.number - 1);
        break;
      case ToolDemoStep::kOrigin: {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", step.x);
        SetDlgItemTextA(dialog, kDemoIdOriginX, text);
        std::snprintf(text, sizeof text, "%.3f", step.y);
        SetDlgItemTextA(dialog, kDemoIdOriginY, text);
        // Apply is called directly because writing the text does not move the focus, so the
        // dialog's EN_KILLFOCUS path would not run. The pump then handles the posted redraw before
        // the next step.
        DemoMain_Apply(dialog);
        Ui_Pump();
        break;
      }
      case ToolDemoStep::kZoom: {
        // "in" sends command 4517 and "out" sends 4518. Any other word sends 4519; the parser
        // accepts only "all" besides these.
        const UINT command = step.text == "in" ? 4517 : step.text == "out" ? 4518 : 4519;
        SendMessageA(view, WM_COMMAND, command, 0);
        break;
      }
      case ToolDemoStep::kClick: {
        int px = 0, py = 0;
        // The click is sent only when the world point maps to a client pixel. Otherwise the step
        // does nothing.
        if (Mon_WorldToClient(WndMon_Get(), step.x, step.y, &px, &py) == 0) {
          Ui_MouseDown(view, px, py);
          Ui_MouseUp(view, px, py);
        }
        break;
      }
      case ToolDemoStep::kSnapshot:
        // A failed snapshot is only reported on stderr, and the script goes on.
        if (!Ui_Snapshot(window, step.text)) std::fprintf(stderr, "vektooldemo: cannot write the snapshot %s\n", step.text.c_str());
        break;
      case ToolDemoStep::kEnd:
        // End number 0 asks for a system close. Any other number is posted as that command, for
        // example 1, 2 or 101.
        if (step.number == 0)
          PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        else
          PostMessageA(window, WM_COMMAND, step.number, 0);
        break;
    }
  }

  std::vector<ToolDemoStep> steps_;
  size_t next_ = 0;
  bool with_frame_ = false;
  std::string drawing_;
};

// Carries the kind, the steps and the wait flag through VekFrameRun's untyped context to makeHost.
// It lives on ToolDemo_RunFrame's stack for the whole run.
struct DemoContext {
  ToolDemoKind kind;
  std::vector<ToolDemoStep> steps;
  bool wait;
};

VekFrameHost* makeHost(VekSheetRecord* block, int count, void* context) {
  auto* c = static_cast<DemoContext*>(context);
  return new DemoHost(c->kind, block, count, c->steps, c->wait);
}

}  // namespace

int ToolDemo_RunFrame(int argc, char** argv) {
  // The program name in argv[0] picks the host and the exit rule, so a link named vekldiv runs as
  // a panel tool.
  DemoContext context{ToolDemo_KindOf(argv[0]), {}, false};
  const char* script = std::getenv("VEK_TOOLDEMO");
  std::string error;
  if (!ToolDemo_ParseScript(script, context.kind.host, &context.steps, &error)) {
    // A bad script: said, and the run ends as Cancel would.
    std::fprintf(stderr, "vektooldemo: %s\n", error.c_str());
    ToolDemoStep cancel{};
    cancel.kind = ToolDemoStep::kEnd;
    // A bad script is replaced by one cancel step: kVekPanelCancel on a panel host, 2 otherwise.
    // Its exit code then comes from exit_code like any Cancel, which is why "jump=1" exits 0 under
    // vektooldemo.
    cancel.number = context.kind.host == kVekHostPanel ? kVekPanelCancel : 2;
    context.steps.assign(1, cancel);
  }
  // Presented without a script, the window waits for the operator.
  context.wait = !script && Ui_Presenting();
  // The template must exist before VekFrame_RunTool makes the host, whose constructor adds dialog
  // 30000.
  ToolDemo_RegisterTemplate();
  VekFrameRun run;
  run.make = makeHost;
  run.exit_code = context.kind.exit_code;
  run.cancel_result = context.kind.cancel_result;
  run.no_argument_code = context.kind.no_argument_code;
  run.context = &context;
  return VekFrame_RunTool(argc, argv, run);
}
