// Writes a script's full buffers on a thread of its own, one at a time, so
// that the writer fills its next buffer while the system copies the last
// one: for a sheet of half a million elements the copies are a good part of
// the time a job takes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/kernel/win_types.h"

class PmpFileWriter {
 public:
  explicit PmpFileWriter(HANDLE file) : file_(file) {}
  ~PmpFileWriter();
  PmpFileWriter(const PmpFileWriter&) = delete;
  PmpFileWriter& operator=(const PmpFileWriter&) = delete;

  // Hands over n bytes at data, which stay untouched until Wait returns.
  // Only after Wait: one buffer is in flight at a time.
  void Start(const char* data, size_t n);
  // Waits for the buffer in flight (none: at once). 0 when it was written
  // whole, else the error code.
  DWORD Wait();
  // Writes n bytes on the caller's thread: 0 or the error code.
  DWORD WriteNow(const char* data, size_t n) const;

 private:
  void Run();

  HANDLE file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const char* data_ = nullptr;
  size_t size_ = 0;
  bool busy_ = false;
  bool quit_ = false;
  DWORD result_ = 0;
  std::thread thread_;  // made with the first buffer handed over
};
