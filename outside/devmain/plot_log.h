// A plot log: CP932 lines ending in CR LF, each flushed at once, so a
// program killed in the middle of a job leaves what it did.
#pragma once

#include <cstdio>
#include <string>

class DevMainLog {
 public:
  DevMainLog() = default;
  explicit DevMainLog(const std::string& path) { Open(path); }
  ~DevMainLog() { Close(); }
  DevMainLog(const DevMainLog&) = delete;
  DevMainLog& operator=(const DevMainLog&) = delete;

  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  FILE* file_ = nullptr;
};
