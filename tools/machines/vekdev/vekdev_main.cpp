// vekdev: lists and decodes the device definitions of the suite root
// ($VEK_ROOT). Output is UTF-8.
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "tools/machines/vekdev/vekdev_commands.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

std::vector<VekDevCommand>& Commands() {
  static std::vector<VekDevCommand> commands;
  return commands;
}

// Written to the descriptor itself: the kernel's terminal stream would
// convert a second time, and the output is UTF-8 wherever it goes.
void Write(int fd, const std::string& cp932) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::string utf8;
  if (auto converted = Kernel_Cp932ToUtf8(cp932)) {
    utf8 = std::move(*converted);
  } else {
    for (unsigned char c : cp932) utf8.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  size_t done = 0;
  while (done < utf8.size()) {
    const ssize_t n = ::write(fd, utf8.data() + done, utf8.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// The usage is made from the registered commands, so it cannot miss one.
std::string UsageText() {
  std::string text = "usage:\n";
  for (const VekDevCommand& command : Commands())
    text += std::string("  vekdev ") + command.name + (*command.usage ? " " : "") + command.usage + "\n";
  text += "lists and decodes the device definitions of the suite root ($VEK_ROOT)\n";
  return text;
}

}  // namespace

VekDevCommandRegistrar::VekDevCommandRegistrar(const VekDevCommand& command) {
  Commands().push_back(command);
}

void VekDev_Out(const std::string& cp932) { Write(1, cp932); }
void VekDev_Err(const std::string& cp932) { Write(2, cp932); }

int VekDev_BadArguments(const std::string& what_cp932) {
  const std::string usage = UsageText();
  return Kernel_UsageError(KernelProgram{"vekdev", usage.c_str()}, Kernel_MessageText(what_cp932));
}

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) {
    const std::string usage = UsageText();
    return Kernel_ShowUsage(KernelProgram{"vekdev", usage.c_str()});
  }
  if (argc < 2) return VekDev_BadArguments("no command given");
  for (const VekDevCommand& command : Commands())
    if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
  return VekDev_BadArguments(std::string("unknown command '") + argv[1] + "'");
}
