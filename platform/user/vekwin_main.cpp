// vekwin: the user's top-level windows across the suite's processes, and
// pictures of them painted by the processes that own them.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/vekwin.h"

namespace {

const KernelProgram kProgram = {
    "vekwin",
    "usage: vekwin list\n"
    "           the top-level windows of every process of the run folder, one a line, fields\n"
    "           apart by tabs: handle, process id, class, title, x,y widthxheight,\n"
    "           shown|minimised|hidden (a minimised window's rectangle is its caption)\n"
    "       vekwin snapshot WINDOW FILE.png [--timeout SECONDS]\n"
    "           the process that owns WINDOW (a handle as vekwin list prints it, or a part of\n"
    "           one window's title) writes its picture, hidden windows too; waits SECONDS\n"
    "           (default 10) for it\n"
    "       vekwin command WINDOW ID\n"
    "           posts the command ID (1 to 65535) to WINDOW, as a click on its button or menu\n"
    "           item of that id would\n"};

constexpr unsigned kDefaultTimeoutS = 10;
constexpr unsigned kLongestTimeoutS = 3600;

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kProgram);
  if (argc < 2) return Kernel_UsageError(kProgram, "a command is missing");
  const std::string command = argv[1];
  if (command == "list") {
    if (argc != 2) return Kernel_BadArgument(kProgram, argv[2]);
    if (std::string why = Kernel_RunDirProblem(); !why.empty()) return Kernel_PrintError(kProgram.name, why);
    return VekWin_List(stdout);
  }
  if (command == "snapshot") {
    const char* positional[2] = {nullptr, nullptr};
    int count = 0;
    unsigned timeoutS = kDefaultTimeoutS;
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--timeout") == 0) {
        if (i + 1 >= argc) return Kernel_UsageError(kProgram, "--timeout needs a number of seconds");
        char* end = nullptr;
        unsigned long s = std::strtoul(argv[i + 1], &end, 10);
        if (!std::isdigit(static_cast<unsigned char>(argv[i + 1][0])) || *end || s == 0 || s > kLongestTimeoutS)
          return Kernel_BadArgument(kProgram, argv[i + 1]);
        timeoutS = static_cast<unsigned>(s);
        ++i;
      } else if (std::strncmp(argv[i], "--", 2) == 0 || count == 2) {
        return Kernel_BadArgument(kProgram, argv[i]);
      } else {
        positional[count++] = argv[i];
      }
    }
    if (count < 1) return Kernel_UsageError(kProgram, "the window is missing");
    if (count < 2) return Kernel_UsageError(kProgram, "the PNG file is missing");
    if (std::string why = Kernel_RunDirProblem(); !why.empty()) return Kernel_PrintError(kProgram.name, why);
    return VekWin_Snapshot(positional[0], positional[1], timeoutS * 1000);
  }
  if (command == "command") {
    if (argc < 3) return Kernel_UsageError(kProgram, "the window is missing");
    if (argc < 4) return Kernel_UsageError(kProgram, "the command id is missing");
    if (argc > 4) return Kernel_BadArgument(kProgram, argv[4]);
    char* end = nullptr;
    const unsigned long id = std::strtoul(argv[3], &end, 10);
    if (!std::isdigit(static_cast<unsigned char>(argv[3][0])) || *end || id == 0 || id > 0xFFFF)
      return Kernel_BadArgument(kProgram, argv[3]);
    if (std::string why = Kernel_RunDirProblem(); !why.empty()) return Kernel_PrintError(kProgram.name, why);
    return VekWin_Command(argv[2], static_cast<int>(id));
  }
  return Kernel_BadArgument(kProgram, argv[1]);
}
