// The program's command line: --help, --sample DIR, or the frame file.
#include <cstring>
#include <string>

#include "maker/resources/resources.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"
#include "tools/demo/tooldemo.h"

// Defined in tooldemo_host.cpp. It reads VEK_TOOLDEMO, builds the host and hands the frame file to
// the frame framework.
int ToolDemo_RunFrame(int argc, char** argv);

namespace {

// This text is printed for --help and named by usage errors. Its table of names and exit codes
// describes what ToolDemo_KindOf returns for each name.
const KernelProgram kVektooldemo{
    "vektooldemo",
    "usage: vektooldemo FRAMEFILE [ignored...]\n"
    "       vektooldemo --sample DIR\n"
    "A settings tool made only of the framework: shows the sheets of FRAMEFILE on the\n"
    "monitor, writes them back and exits as the tool of its program name would\n"
    "(vektooldemo, vekpset, vekexprn, vekpenof: OK 1, Cancel 0; vekyoshi, vekpen,\n"
    "vekpenwd, vekpenau, vekhard: OK 0, Cancel 1; vekldiv, vekaseat, vekbatch: 101, 102,\n"
    "Cancel 100). VEK_TOOLDEMO runs steps separated by \";\": sheet=N, origin=X:Y,\n"
    "zoom=in|out|all, click=X:Y, snapshot=PATH, then ok, cancel, close, 100, 101 or 102.\n"
    "--sample DIR writes DIR/SAMPLE.DRW and DIR/FRAME.WF (two sheets of machine 101).\n"};

}  // namespace

int ToolDemo_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Help is checked first, so "--sample DIR --help" prints the usage and writes nothing.
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVektooldemo);
  if (argc >= 2 && std::strcmp(argv[1], "--sample") == 0) {
    // --sample takes exactly one folder. A bare "--sample", or "--sample a b", is a usage error
    // and no sample is written.
    if (argc != 3) return Kernel_UsageError(kVektooldemo, "--sample needs one folder");
    std::string error;
    if (!ToolDemo_WriteSample(argv[2], &error)) return Kernel_PrintError(kVektooldemo.name, error);
    return 0;
  }
  // The starter's own arguments ("1", "/Hp:...", "/Ho:...") change nothing;
  // an option of ours in the frame file's place is refused by name.
  if (argc >= 2 && argv[1][0] == '-' && argv[1][1] == '-') return Kernel_BadArgument(kVektooldemo, argv[1]);
  // The presenter and the resources are installed only on the frame-file path. --help and --sample
  // finish before this point and never open a display.
  UiX11_Install();
  VekRes_Register();
  return ToolDemo_RunFrame(argc, argv);
}
