#include "driver/pmp/pmp_file_writer.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"

PmpFileWriter::~PmpFileWriter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

DWORD PmpFileWriter::WriteNow(const char* data, size_t n) const {
  DWORD written = 0;
  if (!WriteFile(file_, data, static_cast<DWORD>(n), &written, nullptr)) {
    const DWORD code = GetLastError();
    return code ? code : ERROR_DISK_FULL;
  }
  return written == n ? 0 : ERROR_DISK_FULL;
}

void PmpFileWriter::Start(const char* data, size_t n) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    data_ = data;
    size_ = n;
    busy_ = true;
    result_ = 0;
  }
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread(&PmpFileWriter::Run, this);
    } catch (const std::system_error&) {
      // No thread to be had: the buffer is written here and now.
      std::lock_guard<std::mutex> lock(mutex_);
      result_ = WriteNow(data_, size_);
      busy_ = false;
      return;
    }
  }
  changed_.notify_all();
}

DWORD PmpFileWriter::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  return result_;
}

void PmpFileWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || quit_; });
    if (busy_) {
      const char* data = data_;
      const size_t n = size_;
      lock.unlock();
      const DWORD result = WriteNow(data, n);
      lock.lock();
      result_ = result;
      busy_ = false;
      changed_.notify_all();
      continue;
    }
    return;  // quit, nothing in flight
  }
}
