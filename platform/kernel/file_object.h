// The kernel object behind a file handle.
#pragma once

#include <unistd.h>

#include <string>

#include "platform/kernel/handles.h"

// Owns fd: the destructor closes it unless it is negative, and copying is deleted so no two
// objects close one descriptor. Both fields are const.
class KernelFile : public KernelObject {
 public:
  KernelFile(int fd, std::string native_path) : fd(fd), native_path(std::move(native_path)) {}
  ~KernelFile() override {
    if (fd >= 0) ::close(fd);
  }
  KernelFile(const KernelFile&) = delete;
  KernelFile& operator=(const KernelFile&) = delete;
  KernelObjectKind kind() const override { return KernelObjectKind::File; }

  const int fd;
  const std::string native_path;
};
