// The launchers of the settings tools that work on the head job's frame
// file, and of the default settings program. Each launch is one heap block
// that its thread owns; the dialog learns of the end only by the posted
// end code.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "maker/devinfo/devinfo.h"
#include "platform/kernel/crt.h"
#include "platform/user/message.h"
#include "spooler/drawing_head.h"
#include "spooler/launch/frame_tool.h"
#include "spooler/launch/tool_launch.h"
#include "spooler/launch/vek_spool.h"

namespace {

constexpr uintptr_t kNoLaunchThread = static_cast<uintptr_t>(-1);

// The pending tool launch: made zero-filled by the launcher, freed by its
// worker thread just before the end code goes out.
struct ToolLaunch {
  uint16_t sheet_arg = 0;
  uint16_t kind = 0;
  std::string frame;
  std::string list;            // print-condition list for VEKPENAU, or empty
  uint32_t by_line_width = 0;  // kind 3 runs VEKPENWD
  std::string bring_down;      // a drawing to convert down before the pen tool
  // Kept beside it for the thread.
  HWND dialog = 0;
  uint32_t hp = 0;
  uint32_t ho = 0;
};

// Set from a launcher's call until its worker frees the launch. An atomic,
// because the worker clears it while the dialog may be launching.
std::atomic<bool> g_launch_pending{false};

const char* ProgramOf(const ToolLaunch& launch) {
  switch (launch.kind) {
    case kToolLaunchHard: return "VEKHARD.EXE";
    case kToolLaunchYoshi: return "VEKYOSHI.EXE";
    case kToolLaunchPen:
      if (!launch.list.empty()) return "VEKPENAU.EXE";
      return launch.by_line_width ? "VEKPENWD.EXE" : "VEKPEN.EXE";
    default: return nullptr;
  }
}

// The launch is freed, so that a new one is accepted, before the dialog
// learns of the end.
void EndLaunch(std::unique_ptr<ToolLaunch> launch) {
  const HWND dialog = launch->dialog;
  const int kind = launch->kind;
  launch.reset();
  g_launch_pending = false;
  VekTool_PostEnd(dialog, kind);
}

void ToolLaunchThread(void* block) {
  std::unique_ptr<ToolLaunch> launch(static_cast<ToolLaunch*>(block));
  if (const char* program = ProgramOf(*launch)) {
    FrameToolRun run;
    run.program = program;
    char value[32];
    run.args.push_back(launch->frame);
    std::snprintf(value, sizeof value, "%d", launch->sheet_arg);
    run.args.push_back(value);
    std::snprintf(value, sizeof value, "%s%u", "/Hp:", launch->hp);
    run.args.push_back(value);
    std::snprintf(value, sizeof value, "%s%u", "/Ho:", launch->ho);
    run.args.push_back(value);
    if (!launch->list.empty()) run.args.push_back("/P2:" + launch->list);
    run.frame = launch->frame;
    run.bring_down = launch->bring_down;
    run.rule = FrameToolRule::kLauncherTool;
    VekSpool_RunFrameTool(run);
  } else {
    VekSpool_FrameToolNotStarted(launch->frame);
  }
  EndLaunch(std::move(launch));
}

// Step one of every launcher: the pending launch, or none when one is
// already pending (its end code is posted at once).
std::unique_ptr<ToolLaunch> NewLaunch(HWND dialog, uint32_t hp, uint32_t ho, int sheet_arg, const char* frame,
                                      int kind) {
  if (g_launch_pending.exchange(true)) {
    VekTool_PostEnd(dialog, kind);
    return nullptr;
  }
  auto launch = std::make_unique<ToolLaunch>();
  launch->sheet_arg = static_cast<uint16_t>(sheet_arg);
  launch->kind = static_cast<uint16_t>(kind);
  launch->frame = frame ? frame : "";
  launch->dialog = dialog;
  launch->hp = hp;
  launch->ho = ho;
  return launch;
}

// The last step: the worker thread takes the launch. Without a thread the
// tool counts as not started, so the dialog still gets its end code.
int StartLaunch(std::unique_ptr<ToolLaunch> launch) {
  ToolLaunch* block = launch.release();
  if (crt_beginthread(ToolLaunchThread, 0, block) != kNoLaunchThread) return 1;
  DbgPrt_Printf("VekTool_Launch !thread kind %d\n", block->kind);
  launch.reset(block);
  VekSpool_FrameToolNotStarted(launch->frame);
  EndLaunch(std::move(launch));
  return 0;
}

// A drawing of our own (multi-sheet kind 0) drawn as a STEP drawing, or
// with its pens from the drawing, is brought down to the level the pen
// tools read; sheets made from other formats are left alone. Empty: none.
std::string DrawingToBringDown(const VekSheetRecord& first) {
  if (first.print.block.tail.source_kind != 0) return "";
  char drawing[MAX_PATH] = "";
  VekSheet_DrawingPath(&first, drawing, sizeof drawing);
  if (!drawing[0]) return "";
  if (first.print.pens_from_drawing == 1 || VekDb_IsStepDrawing(drawing) == 1) return drawing;
  return "";
}

struct DefaultsRun {
  HWND dialog;
  long machine_id;
};

void DefaultsThread(void* block) {
  std::unique_ptr<DefaultsRun> run(static_cast<DefaultsRun*>(block));
  char mid[24];
  std::snprintf(mid, sizeof mid, "%ld", run->machine_id);
  const int code = VekSpool_RunAndWait("VEKDEF.EXE", {mid});
  DbgPrt_Printf("VekTool_LaunchDef exit code %d\n", code);
  PostMessageA(run->dialog, kSpoolMsgToolEnd, 0, kToolDefaults);
}

}  // namespace

int VekTool_LaunchHard(HWND dialog, uint32_t hp, uint32_t ho, int sheet_arg, const char* frame) {
  auto launch = NewLaunch(dialog, hp, ho, sheet_arg, frame, kToolLaunchHard);
  return launch ? StartLaunch(std::move(launch)) : 0;
}

int VekTool_LaunchYoshi(HWND dialog, uint32_t hp, uint32_t ho, int sheet_arg, const char* frame) {
  auto launch = NewLaunch(dialog, hp, ho, sheet_arg, frame, kToolLaunchYoshi);
  return launch ? StartLaunch(std::move(launch)) : 0;
}

int VekTool_LaunchPen(HWND dialog, uint32_t hp, uint32_t ho, int sheet_arg, const char* frame,
                      const VekSheetRecord* first) {
  auto launch = NewLaunch(dialog, hp, ho, sheet_arg, frame, kToolLaunchPen);
  if (!launch) return 0;
  if (first) {
    if (DevInf_VekMachine_IdCheckPenRast(first->print.machine_id) == 1)
      launch->by_line_width = first->print.pens_from_drawing == 1 ? 1 : 0;
    launch->bring_down = DrawingToBringDown(*first);
  }
  return StartLaunch(std::move(launch));
}

int VekTool_LaunchPenAu(HWND dialog, uint32_t hp, uint32_t ho, int sheet_arg, const char* frame, const char* list) {
  auto launch = NewLaunch(dialog, hp, ho, sheet_arg, frame, kToolLaunchPen);
  if (!launch) return 0;
  launch->list = list ? list : "";
  return StartLaunch(std::move(launch));
}

void VekTool_PostEnd(HWND dialog, int kind) {
  int code = kToolOtherKindEnd;
  switch (kind) {
    case kToolLaunchHard: code = kToolHardware; break;
    case kToolLaunchYoshi: code = kToolPaperSettings; break;
    case kToolLaunchPen: code = kToolPenGroup; break;
    default: break;
  }
  PostMessageA(dialog, kSpoolMsgToolEnd, 0, code);
}

int VekTool_LaunchDef(HWND dialog, long machine_id) {
  auto* run = new DefaultsRun{dialog, machine_id};
  if (crt_beginthread(DefaultsThread, 0, run) != kNoLaunchThread) return 1;
  DbgPrt_Printf("VekTool_LaunchDef !thread\n");
  delete run;
  return 0;
}
