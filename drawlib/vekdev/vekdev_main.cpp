// vekdev: lists and decodes the device definitions of the suite root
// ($VEK_ROOT). Output is UTF-8.
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "drawlib/vekdev/vekdev_commands.h"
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

int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const VekDevCommand& command : Commands())
    std::fprintf(stderr, "  vekdev %s%s%s\n", command.name, *command.usage ? " " : "", command.usage);
  return 2;
}

}  // namespace

VekDevCommandRegistrar::VekDevCommandRegistrar(const VekDevCommand& command) {
  Commands().push_back(command);
}

void VekDev_Out(const std::string& cp932) { Write(1, cp932); }
void VekDev_Err(const std::string& cp932) { Write(2, cp932); }

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc < 2) return Usage();
  for (const VekDevCommand& command : Commands())
    if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
  std::fprintf(stderr, "vekdev: unknown command %s\n", argv[1]);
  return Usage();
}
