// vek_datagen HERSHEY_DIR COPYRIGHT_FILE OUT_DIR: writes the suite's data tree.
#include <cstdio>
#include <string>

#include "data/datagen.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

// The usage text shared by the help output and every argument error.
const KernelProgram kDatagen{
    "vek_datagen",
    "usage: vek_datagen HERSHEY_DIR COPYRIGHT_FILE OUT_DIR\n"
    "  writes the suite's data tree (machines, stroke fonts, symbols, patterns, paint) into OUT_DIR\n"
    "  from the Hershey fonts in HERSHEY_DIR and their acknowledgement in COPYRIGHT_FILE\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Help comes first, then any option is refused, then exactly three paths are needed: a fourth is
  // a bad argument, fewer a usage error.
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kDatagen);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kDatagen, option);
  if (argc > 4) return Kernel_BadArgument(kDatagen, argv[4]);
  if (argc < 4) return Kernel_UsageError(kDatagen, "HERSHEY_DIR, COPYRIGHT_FILE and OUT_DIR are needed");
  std::string error, log;
  bool ok = DataGen_Run(argv[1], argv[2], argv[3], &error, &log);
  // The notes print whether or not the run succeeded, before any error.
  std::fputs(log.c_str(), stdout);
  if (!ok) {
    // The generator's messages are CP932, as standard error is.
    std::fflush(stdout);
    std::fprintf(stderr, "vek_datagen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
