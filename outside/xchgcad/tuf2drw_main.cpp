// tuf2drw: the stand-in for the maker's TUF converter. TUF is the maker's
// own format, specified nowhere we have: the answer is always "cannot", and
// no drawing is left behind for the caller to mistake for a conversion.
#include <string>

#include "outside/xchgcad/dxf_cli.h"
#include "platform/kernel/files.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

const KernelProgram kTuf2drw{"tuf2drw",
                             "usage: tuf2drw TUFFILE DRAWING\n"
                             "  always exits 5: TUF files are the maker's own format and cannot be converted here\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc == 2 && Kernel_IsHelpArgument(argv[1])) return Kernel_ShowUsage(kTuf2drw);
  if (const char* option = Kernel_FirstOption(argc, argv)) {
    Dxf_Message(kTuf2drw.name, "error", std::string("unknown option '") + option + "'");
    return kDxfUsage;
  }
  if (argc != 3) {
    Dxf_Message(kTuf2drw.name, "error", "expected TUFFILE and DRAWING");
    return kDxfUsage;
  }
  DeleteFile(argv[2]);
  Dxf_Message(kTuf2drw.name, "error", "TUF files are the maker's own format and cannot be converted here");
  return kDxfForeign;
}
