// The road of a settings tool: arguments, frame file, host, loop, records
// written back, exit code.
#include <cstdio>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/program_usage.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/bounded_format.h"
#include "toolframe/msg_box.h"
#include "toolframe/printsheet/sheet_links.h"
#include "tools/frame/frame_file.h"
#include "tools/frame/frame_host.h"

int VekFrame_ExitOkIs1(int result) { return result == 1 ? 1 : 0; }
int VekFrame_ExitOkIs0(int result) { return result == 1 ? 0 : 1; }
int VekFrame_ExitPanel(int result) { return result; }

namespace {

int exitCode(const VekFrameRun& run, int result) { return run.exit_code ? run.exit_code(result) : result; }

// The program's name for its messages: argv[0] without its folder.
std::string ProgramName(const char* argv0) {
  return Path_FileName(argv0 ? argv0 : "");
}

}  // namespace

int VekFrame_OpenWindow(VekSheetRecord* block, int count, const VekFrameRun& run) {
  if (VekFrame_Get()) return count;
  if (!run.make) return 0;
  VekFrameHost* host = run.make(block, count, run.context);
  if (!host) return 0;
  if (!host->GetHwnd()) {
    delete host;
    return 0;
  }
  VekFrame_SetOpenHost(host);
  SetFocus(host->GetHwnd());
  host->MessageLoop();
  const int result = host->Result();
  delete host;
  VekFrame_SetOpenHost(nullptr);
  return result;
}

int VekFrame_CheckArguments(const KernelProgram& program, int argc, char** argv) {
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(program);
  if (argc < 2) {
    std::fputs(program.usage, stderr);
    return 1;
  }
  if (argv[1][0] == '-' && argv[1][1] == '-') return Kernel_BadArgument(program, argv[1]);
  return -1;
}

int VekFrame_RunTool(int argc, char** argv, const VekFrameRun& run) {
  if (argc < 2 || !argv || !argv[1]) return run.no_argument_code;
  const char* path = argv[1];
  VekSheetRecord* block = nullptr;
  int count = 0;
  if (!FrameExeFile_Read(path, &block, &count)) {
    const DWORD code = GetLastError();
    DbgPrt_Printf("frame file %s cannot be read: nothing written\n", path);
    // The exit code stays the tool's "nothing changed"; a person who ran
    // the tool by hand reads why.
    Kernel_PrintPathError(ProgramName(argv[0]).c_str(), "read the frame file", path, code);
    return 0;
  }
  // A file without one whole record gives no sheet to show: the starter
  // never writes one, and the tool leaves it as it is.
  if (count < 1 || !block) {
    DbgPrt_Printf("frame file %s holds no whole sheet record: nothing written\n", path);
    Kernel_PrintError(ProgramName(argv[0]).c_str(),
                      "the frame file " + Kernel_UserPath(path) + " holds no whole sheet record");
    FrameExeFile_Free(block);
    return 0;
  }
  VekSheet_LinkBlock(block, count);
  if (run.prepare) run.prepare(block, count, run.context);
  int code = exitCode(run, VekFrame_OpenWindow(block, count, run));
  if (!FrameExeFile_Write(path, block, count)) {
    // The old file stays whole; the starter must not take it as changed.
    DbgPrt_Printf("frame file %s cannot be written: the records of this run are lost\n", path);
    char text[kMsgBoxTextSize];
    Str_FormatBounded(text, sizeof text, "シート情報を書き込めません。\n%s", path);
    Msg_PrintError(0, text);
    code = exitCode(run, run.cancel_result);
  }
  VekSheet_UnlinkBlock(block);
  FrameExeFile_Free(block);
  return code;
}
