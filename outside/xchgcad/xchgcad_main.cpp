// xchgcad: the CAD exchange converter the CAD document conversion starts as
// "XCHGCAD.EXE": a DXF file (ASCII or binary) into a drawing.
#include <string>
#include <vector>

#include "outside/xchgcad/dxf_args.h"
#include "outside/xchgcad/dxf_cli.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

// The help text lists the same exit codes as vekdxf, because both end in Dxf_RunConversion.
const KernelProgram kXchgcad{
    "xchgcad",
    "usage: xchgcad /DXF|/DWG CADFILE DRAWING [/Pnn|/Ph,w] [/D1|/D2] [/Ss] [/Z0|/Z1] [/L]\n"
    "  converts an ASCII or binary DXF file into a drawing (the content decides, not the switch)\n"
    "  /P01../P12 A0..A5, B0..B5; /Ph,w a free paper, height first; /P00 none\n"
    "  /D1 portrait, /D2 landscape; /Ss scale; /Z1 survey coordinates (x and y exchanged); /L ignored\n"
    "  exit 0 done, 1 command line or environment, 2 input not readable, 3 not DXF or malformed,\n"
    "  4 output not writable, 5 DWG, 6 a limit exceeded, 7 nothing to draw\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Help counts only as the single argument; every other command line goes to Dxf_ParseCadArgs.
  if (argc == 2 && Kernel_IsHelpArgument(argv[1])) return Kernel_ShowUsage(kXchgcad);
  std::vector<std::string> args(argv, argv + argc);
  DxfCadArgs parsed;
  std::string error;
  if (!Dxf_ParseCadArgs(args, &parsed, &error)) return Dxf_UsageError(kXchgcad, error);
  // The root is checked only after parsing, so a bad command line is reported first.
  if (!Dxf_HaveRoot(kXchgcad.name)) return kDxfUsage;
  // This runs the same conversion as vekdxf with the /-switch options, and the last argument is
  // true.
  return Dxf_RunConversion(kXchgcad.name, parsed.cad, parsed.drawing, parsed.options, true);
}
