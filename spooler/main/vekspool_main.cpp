// vekspool <mid> [file]: the spooler of one machine.
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "spooler/main/vek_spool.h"

namespace {

const KernelProgram kVekspool{
    "vekspool",
    "usage: vekspool MID [FILE]\n"
    "  runs the spooler of machine MID (one per machine); with FILE, sends the\n"
    "  file to that spooler through VEKMETRA and ends\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekspool);
  return VekSpool_Main(argc, argv);
}
