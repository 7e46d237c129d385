// vekspool <mid> [file]: the spooler of one machine.
#include <cstdlib>

#include "maker/resources/resources.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"
#include "spooler/launch/vek_spool.h"

namespace {

const KernelProgram kVekspool{
    "vekspool",
    "usage: vekspool MID [FILE]\n"
    "  runs the spooler of machine MID (one per machine); with FILE, sends the\n"
    "  file to that spooler through VEKMETRA and ends\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // The operator sees the main dialog when a display is there.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekspool);
  // A machine id that is no number is a wrong argument, not machine 0.
  if (argc >= 2) {
    char* end = nullptr;
    std::strtol(argv[1], &end, 10);
    if (!*argv[1] || *end) return Kernel_BadArgument(kVekspool, argv[1]);
  }
  if (argc > 3) return Kernel_BadArgument(kVekspool, argv[3]);
  // The printer selection and the image adjustment take their templates
  // from the resource library.
  VekRes_Register();
  return VekSpool_Main(argc, argv, {VekSpool_RegisterTemplate, VekSpool_DialogProc, VekSpool_StartNext});
}
