// The road of vekyoshi: arguments, frame file, the dialog of the sheet
// class (or the double-sided placement), records written back, exit code.
#include <cstdlib>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "maker/resources/resources.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"
#include "toolframe/bounded_format.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/sheet_links.h"
#include "tools/controls/ctl_lists.h"
#include "tools/controls/dlg_helpers.h"
#include "tools/frame/frame_file.h"
#include "tools/frame/r3util_launcher.h"
#include "tools/toolscript/toolscript.h"
#include "tools/yoshi/yoshi.h"
#include "tools/yoshi/yoshi_calc.h"
#include "tools/yoshi/yoshi_host.h"
#include "tools/yoshi/yoshi_records.h"

namespace {

const KernelProgram kVekyoshi{
    "vekyoshi",
    "usage: vekyoshi FRAMEFILE [START [MODE]] [ignored...]\n"
    "The paper settings tool: places each drawing of FRAMEFILE on the paper (fixed or\n"
    "automatic placement, origin, rotation, scales, margins, binding, face, print items)\n"
    "and sets how its pasted images print; for calculation sheets, texts and documents\n"
    "the page range, page number, date, titles and double-sided binding.\n"
    "START is the starter's number (1 from the spooler); a MODE whose number is not 0\n"
    "opens the double-sided placement of the whole job instead (exit 100 取消,\n"
    "101 直接印刷, 102 印刷待機). Otherwise exits 0 after 設定 and 1 after 取消, for a\n"
    "frame file that cannot be read or a sheet kind that has no paper settings.\n"
    "VEK_TOOLSCRIPT runs steps separated by \";\" (or @FILE, one a line): type=ID:TEXT,\n"
    "click=ID, key=[ID:]K, select=ID:N|#N, slider=ID:POS, spin=ID:up|down, sleep=MS,\n"
    "mon=X:Y, wait=ID, show=ID, dump=PATH, snapshot=[host:|T:]PATH, preview=PATH,\n"
    "msgbox=ok|cancel, ok, cancel, close.\n"};

int g_start_number = 0;

int runDialogs(VekSheetRecord* block, int count) {
  char drawing[MAX_PATH] = "";
  VekSheet_DrawingPath(block, drawing, sizeof drawing);
  const bool no_drawing = !Path_Exists(drawing);
  int result = 2;
  switch (VekYoshi_SheetClass(block)) {
    case 1:
      result = VekYoshi_OpenWindow(block, count, no_drawing);
      break;
    case 2:
      // The dialog has no host: the script's steps run in its modal loop.
      ToolScript_Attach(0, IDCANCEL);
      result = VekYoshiCalc_Open(block, no_drawing ? kYoshiSheetFileMissing : 0);
      break;
    default:
      Msg_PrintInfo(0, "この種別は用紙設定できません");
      break;
  }
  return result == 1 ? 0 : 1;
}

}  // namespace

int VekYoshi_StartNumber() { return g_start_number; }
void VekYoshi_SetStartNumber(int number) { g_start_number = number; }

int VekYoshi_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekyoshi);
  // The spooler's arguments begin with a digit or "/"; an option is a
  // mistake, refused by name before any window opens.
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-') return Kernel_BadArgument(kVekyoshi, argv[i]);
  if (argc < 2) return Kernel_PrintError(kVekyoshi.name, "a frame file is needed (vekyoshi --help)");
  // The starter's command line, for the trace of a run that went wrong.
  std::string line = "VEKYOSHI.EXE";
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  DbgPrt_Printf("%s\n", line.c_str());
  UiX11_Install();
  VekRes_Register();
  VekYoshi_RegisterTemplates();

  const char* path = argv[1];
  VekSheetRecord* block = nullptr;
  int count = 0;
  // A frame that cannot be read, or holds no whole record, is a failure:
  // the starter reads the records back only after exit code 0.
  if (!FrameExeFile_Read(path, &block, &count)) {
    const DWORD code = GetLastError();
    DbgPrt_Printf("frame file %s cannot be read\n", path);
    return Kernel_PrintPathError(kVekyoshi.name, "read the frame file", path, code);
  }
  if (count < 1 || !block) {
    FrameExeFile_Free(block);
    return Kernel_PrintError(kVekyoshi.name,
                             "the frame file " + Kernel_UserPath(path) + " holds no whole sheet record");
  }
  VekSheet_LinkBlock(block, count);
  if (argc >= 3) {
    g_start_number = int(std::atol(argv[2]));
    for (int i = 0; i < count; ++i) block[i].print.scale_selection = 0;
  }
  int code = 1;
  if (argc >= 4 && std::atol(argv[3]) != 0) {
    ToolScript_Attach(0, kYoshiDuplexCancel);
    code = VekYoshi_DuplexPlacement(block, count);
  } else {
    code = runDialogs(block, count);
  }
  if (!FrameExeFile_Write(path, block, count)) {
    DbgPrt_Printf("frame file %s cannot be written: the records of this run are lost\n", path);
    char text[kMsgBoxTextSize];
    Str_FormatBounded(text, sizeof text, "シート情報を書き込めません。\n%s", path);
    Msg_PrintError(0, text);
    code = 1;
  }
  VekSheet_UnlinkBlock(block);
  FrameExeFile_Free(block);
  // A cabinet registration still running ends first, with its temporary file.
  R3Util_Join();
  return code;
}
