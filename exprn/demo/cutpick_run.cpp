/*
 * A command-line demo. --sample writes the sample files. Otherwise the program reads a frame file,
 * uses its first sheet record, links to that machine's device main program, opens a tool window
 * and runs the parsed VEK_CUTPICK steps. Beeps are printed to stdout, and the exit code reports
 * step, file and cut or pick failures.
 */
#include "exprn/demo/cutpick_run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "exprn/demo/cutpick_sample.h"
#include "exprn/demo/cutpick_script.h"
#include "exprn/app/panel.h"
#include "toolframe/dlg_template_box.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/text.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/system.h"
#include "platform/user/window.h"
#include "platform/user/x11/presenter.h"
#include "tools/devlink/devlink.h"
#include "toolframe/dlg_template.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/frame/frame_file.h"
#include "tools/monitor/wnd_mon.h"
#include "tools/window/base_window.h"

namespace {

const KernelProgram kCutPickDemo = {
    "cutpickdemo",
    "usage: cutpickdemo --sample DIR\n"
    "       cutpickdemo FRAME-FILE\n"
    "The first form writes the sample drawing CUTPICK.DRW, its copy SELF.C01 and the frame files\n"
    "FRAME.WF, BACK.WF (back side) and SELF.WF of machine 102 into DIR.\n"
    "The second runs the steps of the environment variable VEK_CUTPICK (separated by \";\") on the\n"
    "first sheet of the frame file, as the special printing tool's cut and pick do:\n"
    "  cut, pick        open the cut or the pick dialog\n"
    "  radio=ID         click that control of the open dialog (button=ID the same)\n"
    "  click=X:Y        click the monitor at the drawing point\n"
    "  pens=N,N...      check exactly these manual pens in the pen dialog\n"
    "  start            click 開始 and wait (at most 60 s) for the device's end of the job\n"
    "  close            click 閉じる of the innermost dialog\n"
    "  snapshot=PATH    write a PNG of the window\n"
    "  where=X:Y        print the pixel of the drawing point in a snapshot of the window\n"
    "Without VEK_CUTPICK it ends at once. Exit code 0 when every step ran and no dialog is left\n"
    "open, 1 when the frame file or a step fails or the cut or the pick failed and said why in\n"
    "its box, 2 for a wrong argument or step.\n",
};

// Each beep becomes a line on stdout, flushed at once so a reading process sees it as it happens.
void PrintBeep(DWORD frequency, DWORD duration) {
  std::printf("beep %lu %lu\n", static_cast<unsigned long>(frequency), static_cast<unsigned long>(duration));
  std::fflush(stdout);
}

int RunScript(const char* frame, const std::string& script) {
  std::vector<CutPickStep> steps;
  std::string error;
  // The script is parsed before anything opens, so a bad step fails without touching the frame
  // file.
  if (!CutPickScript_Parse(script, &steps, &error)) return Kernel_UsageError(kCutPickDemo, error);
  VekSheetRecord* block = nullptr;
  int count = 0;
  crt_stat_t info{};
  if (crt_stat(frame, &info) != 0 || !FrameExeFile_Read(frame, &block, &count)) {
    return Kernel_PrintError(kCutPickDemo.name, "the frame file " + Kernel_UserPath(frame) + " cannot be read");
  }
  // At least one record is needed, and the file must be large enough to hold a whole one; the
  // block is freed before returning.
  if (count < 1 || static_cast<uint64_t>(info.size) < kFrameRecordSize) {
    FrameExeFile_Free(block);
    return Kernel_PrintError(kCutPickDemo.name,
                             "the frame file " + Kernel_UserPath(frame) + " holds no whole sheet record");
  }
  VekSheetRecord* record = block;
  const int machine = VekSheet_MachineId(record);
  // The link, the beep sink and the block are released after the window's scope, in reverse order.
  Dev_to_MainLink(machine, kDevListenerSpecialTool);
  Beep_SetSink(PrintBeep);
  int code = 0;
  {
    // The inner scope destroys the window before the sink is reset and the link is closed.
    VekToolWindow window("cutpickdemo");
    if (!window.GetHwnd()) {
      code = Kernel_PrintError(kCutPickDemo.name, "the window cannot be made");
    } else {
      // The monitor is 1010x870 on a high-resolution display and 800x620 otherwise.
      const bool large = Disp_IsHighRes() != 0;
      if (large) window.SizeMonitor(1010, 870);
      else window.SizeMonitor(800, 620);
      WndMon_SetRefreshOnUnload(1);
      ShowWindow(window.GetHwnd(), SW_SHOW);
      // The failure flag is cleared so that VekExPrn_Failed reports only this run.
      VekExPrn_ClearFailed();
      // A step error takes precedence over a failure reported by the cut or the pick.
      if (CutPickScript_Run(window.GetHwnd(), record, steps, &error) != 0)
        code = Kernel_PrintError(kCutPickDemo.name, error);
      else if (VekExPrn_Failed())
        code = Kernel_PrintError(kCutPickDemo.name, "the cut or the pick failed (its box said why)");
    }
  }
  Beep_SetSink(nullptr);
  Dev_to_MainClose(machine, kDevListenerSpecialTool);
  FrameExeFile_Free(block);
  return code;
}

}  // namespace

int CutPickDemo_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kCutPickDemo);
  // --sample must be the first argument and must be followed by exactly one folder.
  if (argc >= 2 && std::string(argv[1]) == "--sample") {
    if (argc != 3) return Kernel_UsageError(kCutPickDemo, "--sample takes one folder");
    std::string error;
    if (!CutPickSample_Write(argv[2], &error)) return Kernel_PrintError(kCutPickDemo.name, error);
    return 0;
  }
  // Any other option is reported as a bad argument before the argument count is checked.
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kCutPickDemo, option);
  if (argc != 2) return Kernel_UsageError(kCutPickDemo, argc < 2 ? "a frame file is needed" : "one frame file only");
  const char* script = std::getenv("VEK_CUTPICK");
  // Without a script the program returns 0 without opening anything.
  if (!script) return 0;
  // The X11 presenter is installed only when a script will actually run.
  UiX11_Install();
  return RunScript(argv[1], script);
}
