// Test stand-in of the cutting program, steered by its environment so the
// division job's tests decide what the cutting leaves and how it ends:
// $LDIVTEST_RAN (a file written to show it ran), $LDIVTEST_COPY_FROM and
// $LDIVTEST_COPY_TO (a file copied, e.g. the parameter file kept or a part
// list put in place; native paths), $LDIVTEST_PARTS (a native folder whose
// files it copies beside $LDIVTEST_COPY_TO, as the parts it cut),
// $LDIVTEST_EXIT (its exit code, 0 when unset).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

const KernelProgram kCutter{"ldivtest-cutter",
                            "usage: ldivtest-cutter INF\n"
                            "  test stand-in of the cutting program: copies $LDIVTEST_COPY_FROM to\n"
                            "  $LDIVTEST_COPY_TO, marks $LDIVTEST_RAN and exits with $LDIVTEST_EXIT\n"
                            "       ldivtest-cutter --help\n"};

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kCutter);
  if (const char* option = Kernel_FirstOption(argc, argv)) return Kernel_BadArgument(kCutter, option);
  if (const char* ran = std::getenv("LDIVTEST_RAN")) std::ofstream(ran) << argc - 1 << "\n";
  const char* from = std::getenv("LDIVTEST_COPY_FROM");
  const char* to = std::getenv("LDIVTEST_COPY_TO");
  if (from && to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    if (const char* parts = std::getenv("LDIVTEST_PARTS")) {
      const std::filesystem::path beside = std::filesystem::path(to).parent_path();
      for (const auto& part : std::filesystem::directory_iterator(parts))
        std::filesystem::copy_file(part.path(), beside / part.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
  }
  const char* code = std::getenv("LDIVTEST_EXIT");
  return code ? std::atoi(code) : 0;
}
