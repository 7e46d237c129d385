// tuf2drw: the stand-in for the maker's TUF converter. TUF is the maker's
// own format, specified nowhere we have: the answer is always "cannot", and
// no drawing is left behind for the caller to mistake for a conversion.
#include <string>

#include "outside/xchgcad/dxf_cli.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

const KernelProgram kTuf2drw{"tuf2drw",
                             "usage: tuf2drw TUFFILE DRAWING\n"
                             "  exits 5: TUF files are the maker's own format and cannot be converted here\n"
                             "  (2 when TUFFILE cannot be read, 1 for a wrong command line)\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc == 2 && Kernel_IsHelpArgument(argv[1])) return Kernel_ShowUsage(kTuf2drw);
  if (const char* option = Kernel_FirstOption(argc, argv))
    return Dxf_UsageError(kTuf2drw, "unknown option '" + Dxf_ArgText(option) + "'");
  if (argc != 3) return Dxf_UsageError(kTuf2drw, "expected TUFFILE and DRAWING");
  DeleteFile(argv[2]);
  // A file that is not there is named as such before its format is judged.
  const DWORD attributes = GetFileAttributes(argv[1]);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    const std::string why = attributes == INVALID_FILE_ATTRIBUTES ? Kernel_ErrorText(GetLastError()) : "it is a folder";
    Dxf_Message(kTuf2drw.name, "error", "cannot read " + Kernel_UserPath(argv[1]) + ": " + why);
    return kDxfUnreadable;
  }
  Dxf_Message(kTuf2drw.name, "error", "TUF files are the maker's own format and cannot be converted here");
  return kDxfForeign;
}
