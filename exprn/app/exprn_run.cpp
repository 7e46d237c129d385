#include "exprn/app/exprn_run.h"

#include <string>

#include "base/dbgprt/dbgprt.h"
#include "exprn/app/draw_test.h"
#include "exprn/app/frame_window.h"
#include "exprn/app/info_file.h"
#include "exprn/app/panel.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/window.h"
#include "platform/user/x11/presenter.h"
#include "toolframe/bounded_format.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/sheet_record.h"
#include "tools/controls/dlg_helpers.h"
#include "tools/devlink/devlink.h"
#include "tools/toolscript/toolscript.h"

namespace {

const KernelProgram kVekexprn = {
    "vekexprn",
    "usage: vekexprn [FRAME-FILE]\n"
    "The special printing tool: shows the sheets of the frame file the spooler hands over, with\n"
    "the monitor and the panel of special printing functions (long-sheet joining, joining marks,\n"
    "pick and cut drawing, manual drawing, test draw). Exit code 1 when a confirmed long-sheet\n"
    "joining rewrote the frame file, else 0. Without an argument it ends at once with 0.\n"
    "With VEK_TOOLSCRIPT set it is driven headless by those steps (the sheet tools' script: click=ID,\n"
    "type=ID:TEXT, key=ID:enter, mon=X:Y, digitize=X:Y, wait=ID, close, ...); a step that fails is\n"
    "named on standard error, the tool closes, and the exit code is 255 unless a joining was\n"
    "confirmed (then 1, the frame file rewritten). A function that failed and said why in its box\n"
    "(a drawing that would not open, the drawing-database manager lost) makes it 255 as well.\n",
};

int g_machine = 0;

}  // namespace

int VekExPrn_Init(const char* path, VekSheetRecord** head, int* count) {
  g_machine = 0;
  InfoFile_Read(path, head, count);
  const int machine = *head ? VekSheet_MachineId(*head) : 0;
  if (*count < 1 || machine == 0) {
    // The device link needs the first record's machine: nothing to run.
    DbgPrt_Printf("VekExPrn: %s holds no sheet record with a machine: nothing to do\n", path ? path : "");
    const char* why = *count >= 1                         ? " names no machine"
                      : !path || crt_access(path, 0) != 0 ? " does not exist"
                      : !*InfoFile_Path()                 ? " cannot be opened"
                                                          : " holds no sheet record";
    Kernel_PrintError(kVekexprn.name, "the frame file " + Kernel_UserPath(path ? path : "") + why);
    SheetList_Free(head);
    *count = 0;
    return 1;
  }
  VekSys_NoErrorBoxes();
  InfoFile_MarkMissingDrawing(*head);
  g_machine = machine;
  Dev_to_MainLink(machine, kDevListenerSpecialTool);
  return 0;
}

int VekExPrn_Term(int changed, VekSheetRecord** head) {
  if (g_machine) Dev_to_MainClose(g_machine, kDevListenerSpecialTool);
  g_machine = 0;
  int code = changed;
  if (changed && !InfoFile_Write(*head)) {
    // The spooler must not read back a file that was not written: the old
    // one stays whole and the exit code says nothing changed.
    char text[kMsgBoxTextSize];
    Str_FormatBounded(text, sizeof text, "シート情報を書き込めません。\n%s", InfoFile_Path());
    Msg_PrintError(0, text);
    code = 0;
  }
  SheetList_Free(head);
  return code;
}

int VekExPrn_Run(const char* path) {
  VekExPrn_ClearChanged();
  VekExPrn_ClearFailed();
  VekSheetRecord* head = nullptr;
  int count = 0;
  if (VekExPrn_Init(path, &head, &count) != 0) return 0;
  auto* window = new VekFrameExPrnWindow(head, count);
  if (window->GetHwnd()) {
    SetFocus(window->GetHwnd());
    window->MessageLoop();
  } else {
    // Nothing was shown, so nothing changed: the spooler keeps its records.
    Kernel_PrintError(kVekexprn.name, "the window cannot be made (see the trace)");
  }
  int code = VekExPrn_Term(VekExPrn_Changed(), &head);
  delete window;
  // A script that failed, or a function that failed and said so in its box,
  // did not do what it was run for; -1 is the code the spooler reads as
  // "nothing to read back", and a rewritten frame keeps 1.
  if (code == 0 && (ToolScript_Failed() || VekExPrn_Failed())) code = -1;
  return code;
}

int VekExPrn_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekexprn);
  if (argc < 2) return 0;
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kVekexprn, option);
  if (argc > 2) return Kernel_BadArgument(kVekexprn, argv[2]);
  DrawTest_Register();
  return VekExPrn_Run(argv[1]);
}
