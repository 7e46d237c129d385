#include <unistd.h>

#include <string>

#include "platform/kernel/paths.h"

// The folder of the running executable: the build's bin/ or an installed
// root's bin/. Programs of the suite are looked up there by name.
std::string Kernel_ProgramFolder() {
  static const std::string folder = [] {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string(".");
    std::string exe(buf, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
  }();
  return folder;
}
