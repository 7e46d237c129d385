// The settings tools started from the main dialog. The dialog writes the
// frame file and keeps the controls disabled (and the start rule and list
// requests waiting) until the tool's end code arrives; the frame file is
// read back on the dialog's thread, never under a job being dispatched.
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "maker/devinfo/devinfo.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/process.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/jobs/queue_list.h"
#include "spooler/main/main_items.h"
#include "spooler/main/vek_spool.h"
#include "spooler/down_level.h"
#include "spooler/drawing_head.h"
#include "spooler/monitor_lock.h"
#include "toolframe/devlink/devlink.h"
#include "toolframe/temp_names.h"

namespace {

std::string g_frame;
// The print-condition list the pen tool was given (empty: none); the dialog
// deletes it with the frame at the tool's end.
std::string g_list;
// Set by the running tool's thread just before it posts its end code: an
// end code posted at once for a refused second launch must not read back
// the frame, or give up the lock, while the first tool still works on it.
std::atomic<bool> g_tool_thread_done{false};

struct ToolRun {
  const char* program;
  bool settings_launcher;  // the launchers' rule: the frame stays only after exit 0
};

ToolRun ToolOf(int tool) {
  switch (tool) {
    case kToolPaperOrientation: return {"VEKPSET.EXE", false};
    case kToolSpecialPrint: return {"VEKEXPRN.EXE", false};
    case kToolPenOffset: return {"VEKPENOF.EXE", false};
    case kToolPaperSettings: return {"VEKYOSHI.EXE", true};
    case kToolPenGroup: return {"VEKPEN.EXE", true};
    case kToolHardware: return {"VEKHARD.EXE", true};
    default: return {"", false};
  }
}

// Pens taken from the drawing on a pen machine: the line-width pen tool.
const char* PenGroupProgram() {
  const VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  if (first && DevInf_VekMachine_IdCheckPenRast(first->print.machine_id) == 1 && first->print.pens_from_drawing == 1)
    return "VEKPENWD.EXE";
  return "VEKPEN.EXE";
}

// A sheet drawn as a STEP drawing, or with its pens from the drawing, is
// brought down to the level the pen tools read before they see it; sheets
// made from other formats (source kind above 0) are left alone. Empty: no
// conversion.
std::string DrawingToBringDown() {
  const VekSheetRecord* first = VekQueue_SheetRecord(1, 0);
  if (!first || first->print.block.tail.source_kind != 0) return "";
  char drawing[MAX_PATH] = "";
  VekSheet_DrawingPath(first, drawing, sizeof drawing);
  if (!drawing[0]) return "";
  if (first->print.pens_from_drawing == 1 || VekDb_IsStepDrawing(drawing) == 1) return drawing;
  return "";
}

struct ToolStart {
  std::string frame;
  std::vector<std::string> args;
  std::string program;
  std::string convert;  // a drawing to bring down first, or empty
};

void ToolThread(HWND dialog, int tool, ToolStart start) {
  const std::string& frame = start.frame;
  ToolRun run = ToolOf(tool);
  run.program = start.program.c_str();
  // Its result is not looked at: a drawing left as it was still goes to
  // the tool, which says what it cannot read.
  if (!start.convert.empty())
    DbgPrt_Printf("VekSpool_ToolThread VekDbmk_Convert [%s] %d\n", start.convert.c_str(),
                  VekDbmk_Convert(start.convert.c_str(), 0));
  const std::vector<std::string>& args = start.args;
  int code = VekSpool_RunAndWait(run.program, args);
  DbgPrt_Printf("VekSpool_ToolThread %s exit code %d\n", run.program, code);
  // No change to read back: the frame goes now.
  bool unchanged = run.settings_launcher ? code != 0 : (code == 0 || code == -1);
  if (unchanged) crt_remove(frame.c_str());
  g_tool_thread_done = true;
  PostMessageA(dialog, kSpoolMsgToolEnd, 0, tool);
}

}  // namespace

int VekSpool_LaunchTool(HWND dialog, int tool) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  if (ctx.tool_running) {
    // One tool at a time: a second click ends at once.
    PostMessageA(dialog, kSpoolMsgToolEnd, 0, tool);
    return 1;
  }
  if (tool == kToolDefaults) {
    long mid = ctx.mid;
    std::thread([dialog, mid] {
      VekSpool_RunAndWait("VEKDEF.EXE", {std::to_string(mid)});
      PostMessageA(dialog, kSpoolMsgToolEnd, 0, kToolDefaults);
    }).detach();
    return 1;
  }
  if (!VekMon_Lock(dialog, ctx.mid)) return 0;
  ctx.tool_running = true;
  VekSpool_DisableAll(dialog);
  char frame[MAX_PATH] = "";
  char list[MAX_PATH] = "";
  TmpFile_UniqueName(static_cast<int>(ctx.mid), frame);
  // No name for the list: the plain pen tool, as for other sheets.
  const bool with_list = tool == kToolPenGroup && VekSpool_ListPshReady() &&
                         TmpFile_UniqueName(static_cast<int>(ctx.mid), list);
  g_frame = frame;
  g_list = list;
  FrameExe_Init(frame, list);
  ToolStart start;
  start.frame = frame;
  start.args = {frame};
  if (ToolOf(tool).settings_launcher) {
    char owner[16];
    std::snprintf(owner, sizeof owner, "/Hp:%u", static_cast<unsigned>(dialog));
    start.args = {frame, "1", owner, "/Ho:0"};
  }
  start.program = ToolOf(tool).program;
  if (with_list) {
    start.program = "VEKPENAU.EXE";
    start.args.push_back(std::string("/P2:") + list);
  } else if (tool == kToolPenGroup) {
    start.program = PenGroupProgram();
    start.convert = DrawingToBringDown();
  }
  g_tool_thread_done = false;
  std::thread(ToolThread, dialog, tool, std::move(start)).detach();
  return 1;
}

void VekSpool_ToolEnded(HWND dialog, int code) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  switch (code) {
    case kToolDefaults:
    case 36:
      VekSpool_Enable(dialog);
      return;
    case kToolPaperOrientation:
    case kToolSpecialPrint:
    case kToolPenOffset:
    case kToolPaperSettings:
    case kToolPenGroup:
    case kToolHardware:
      break;
    default:
      return;
  }
  if (!ctx.tool_running || !g_tool_thread_done) return;
  if (!g_frame.empty() && crt_access(g_frame.c_str(), 0) == 0) {
    FrameExe_Finish(g_frame.c_str());
    crt_remove(g_frame.c_str());
  }
  g_frame.clear();
  if (!g_list.empty()) crt_remove(g_list.c_str());
  g_list.clear();
  ctx.tool_running = false;
  VekMon_Unlock();
  if (ctx.devmain_used) Dev_to_MainWatchRetarget(dialog);
  VekSpool_FillList(dialog);
  SetFocus(VekSpool_Item(dialog, kSpoolList));
  if (ctx.start_pending) {
    ctx.start_pending = false;
    VekSpool_StartNext(dialog);
  }
}
