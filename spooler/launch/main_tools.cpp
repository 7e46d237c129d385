// The settings tools started from the main dialog. The dialog writes the
// frame file and keeps the controls disabled (and the start rule and list
// requests waiting) until the tool's end code arrives; the frame file is
// read back on the dialog's thread, never under a job being dispatched.
#include <atomic>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/crt.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/down_level.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/launch/frame_tool.h"
#include "spooler/launch/tool_dialog.h"
#include "spooler/launch/tool_launch.h"
#include "spooler/launch/vek_spool.h"
#include "spooler/monitor_lock.h"
#include "tools/devlink/devlink.h"
#include "toolframe/temp_names.h"

namespace {

constexpr uintptr_t kNoThread = static_cast<uintptr_t>(-1);

// The running tool's files and the window its end goes to: set by the
// dialog before the tool's thread starts and changed again only after its
// end code arrived, so the thread reads them unguarded.
std::string g_frame;
// The print-condition list the pen tool was given (empty: none); the dialog
// deletes it with the frame at the tool's end.
std::string g_list;
HWND g_tool_dialog = 0;
// Whether the frame holds the head job's records: a tool started on an
// empty list gets one blank record, which is no job's and is not read back
// over a job that arrived while the tool ran.
bool g_frame_of_job = false;
// Set by the running tool's thread just before it posts its end code: an
// end code posted at once for a refused second launch must not read back
// the frame, or give up the lock, while the first tool still works on it.
std::atomic<bool> g_tool_thread_done{false};
// The main dialog's part, handed in when the dialog is made.
VekSpoolToolDialog g_dialog;

// The dialog's own tools get the frame file as their only argument.
void DialogToolThread(const char* program, int end_code) {
  FrameToolRun run;
  run.program = program;
  run.frame = g_frame;
  run.args = {run.frame};
  run.rule = FrameToolRule::kDialogTool;
  VekSpool_RunFrameTool(run);
  PostMessageA(g_tool_dialog, kSpoolMsgToolEnd, 0, end_code);
}

void StartDialogTool(void (*thread)(void*), int end_code) {
  if (crt_beginthread(thread, 0, nullptr) != kNoThread) return;
  DbgPrt_Printf("VekSpool_LaunchTool !thread %d\n", end_code);
  VekSpool_FrameToolNotStarted(g_frame);
  PostMessageA(g_tool_dialog, kSpoolMsgToolEnd, 0, end_code);
}

}  // namespace

void VekSpool_SetToolDialog(const VekSpoolToolDialog& dialog) { g_dialog = dialog; }

int VekSpool_RunFrameTool(const FrameToolRun& run) {
  if (!run.bring_down.empty())
    DbgPrt_Printf("VekSpool_ToolThread VekDbmk_Convert [%s] %d\n", run.bring_down.c_str(),
                  VekDbmk_Convert(run.bring_down.c_str(), 0));
  const int code = VekSpool_RunAndWait(run.program, run.args);
  DbgPrt_Printf("VekSpool_ToolThread %s exit code %d\n", run.program, code);
  const bool nothing_back =
      run.rule == FrameToolRule::kLauncherTool ? code != 0 : (code == 0 || code == -1);
  if (nothing_back) crt_remove(run.frame.c_str());
  g_tool_thread_done = true;
  return code;
}

void VekSpool_FrameToolNotStarted(const std::string& frame) {
  crt_remove(frame.c_str());
  g_tool_thread_done = true;
}

void VekSpool_PsetThread(void*) { DialogToolThread("VEKPSET.EXE", kToolPaperOrientation); }
void VekSpool_ExPrnThread(void*) { DialogToolThread("VEKEXPRN.EXE", kToolSpecialPrint); }
void VekSpool_PenOfThread(void*) { DialogToolThread("VEKPENOF.EXE", kToolPenOffset); }

int VekSpool_LaunchTool(HWND dialog, int tool) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  if (ctx.tool_running) {
    // One tool at a time: a second click ends at once.
    PostMessageA(dialog, kSpoolMsgToolEnd, 0, tool);
    return 1;
  }
  if (!VekMon_Lock(dialog, ctx.mid)) return 0;
  ctx.tool_running = true;
  g_dialog.disable_all(dialog);
  char frame[MAX_PATH] = "";
  char list[MAX_PATH] = "";
  TmpFile_UniqueName(static_cast<int>(ctx.mid), frame);
  // No name for the list: the plain pen tool, as for other sheets.
  const bool with_list = tool == kToolPenGroup && VekSpool_ListPshReady() &&
                         TmpFile_UniqueName(static_cast<int>(ctx.mid), list);
  g_frame = frame;
  g_list = list;
  g_tool_dialog = dialog;
  g_tool_thread_done = false;
  g_frame_of_job = VekQueue_Count() > 0;
  FrameExe_Init(frame, list);
  // The dialog is the tools' owner window and end-message target.
  const uint32_t owner = static_cast<uint32_t>(dialog);
  switch (tool) {
    case kToolPaperOrientation: StartDialogTool(VekSpool_PsetThread, tool); break;
    case kToolSpecialPrint: StartDialogTool(VekSpool_ExPrnThread, tool); break;
    case kToolPenOffset: StartDialogTool(VekSpool_PenOfThread, tool); break;
    case kToolHardware: VekTool_LaunchHard(dialog, owner, 0, 1, frame); break;
    case kToolPaperSettings: VekTool_LaunchYoshi(dialog, owner, 0, 1, frame); break;
    case kToolPenGroup:
      if (with_list)
        VekTool_LaunchPenAu(dialog, owner, 0, 1, frame, list);
      else
        VekTool_LaunchPen(dialog, owner, 0, 1, frame, VekQueue_SheetRecord(1, 0));
      break;
    default:
      // Not a tool of the frame file: nothing ran.
      VekSpool_FrameToolNotStarted(g_frame);
      PostMessageA(dialog, kSpoolMsgToolEnd, 0, tool);
      break;
  }
  return 1;
}

void VekSpool_ToolEnded(HWND dialog, int code) {
  VekSpoolContext& ctx = VekSpool_Ctx();
  switch (code) {
    case kToolDefaults:
    case 36:
      // A tool still working on the frame keeps the controls until its end.
      if (!ctx.tool_running) g_dialog.enable(dialog);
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
    if (g_frame_of_job) FrameExe_Finish(g_frame.c_str());
    crt_remove(g_frame.c_str());
  }
  g_frame.clear();
  if (!g_list.empty()) crt_remove(g_list.c_str());
  g_list.clear();
  ctx.tool_running = false;
  VekMon_Unlock();
  if (ctx.devmain_used) Dev_to_MainWatchRetarget(dialog);
  g_dialog.fill_list(dialog);
  SetFocus(g_dialog.item(dialog, kSpoolList));
  if (ctx.start_pending) {
    ctx.start_pending = false;
    g_dialog.start_next(dialog);
  }
}
