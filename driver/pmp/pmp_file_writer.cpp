#include "driver/pmp/pmp_file_writer.h"

#include <algorithm>
#include <system_error>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"

PmpFileWriter::PmpFileWriter(HANDLE file, size_t buffer_bytes, size_t depth, bool empty_first)
    : file_(file), buffer_bytes_(std::max<size_t>(buffer_bytes, 1)), sizes_(std::max<size_t>(depth, 1)) {
  buffers_.resize(sizes_.size());
  for (auto& buffer : buffers_) buffer.reset(new char[buffer_bytes_]);
  if (!empty_first) return;
  emptying_ = true;
  StartThread();
  if (no_thread_) {
    emptying_ = false;
    failure_ = EmptyNow();
  }
}

void PmpFileWriter::StartThread() {
  try {
    thread_ = std::thread(&PmpFileWriter::Run, this);
  } catch (const std::system_error&) {
    no_thread_ = true;
  }
}

DWORD PmpFileWriter::EmptyNow() const {
  if (SetEndOfFile(file_)) return 0;
  const DWORD code = GetLastError();
  return code ? code : ERROR_DISK_FULL;
}

PmpFileWriter::~PmpFileWriter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  work_.notify_one();
  thread_.join();
}

DWORD PmpFileWriter::WriteNow(const char* data, size_t n) const {
  DWORD written = 0;
  if (!WriteFile(file_, data, static_cast<DWORD>(n), &written, nullptr)) {
    const DWORD code = GetLastError();
    return code ? code : ERROR_DISK_FULL;
  }
  return written == n ? DWORD{0} : DWORD{ERROR_DISK_FULL};
}

DWORD PmpFileWriter::Submit(size_t n) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (failure_ || n == 0) return failure_;
  if (!thread_.joinable() && !no_thread_) StartThread();
  if (no_thread_) {
    // No thread to be had: each buffer is written here and now.
    failure_ = WriteNow(buffers_[fill_].get(), n);
    return failure_;
  }
  sizes_[fill_] = n;
  ++queued_;
  fill_ = (fill_ + 1) % buffers_.size();
  if (writer_idle_) work_.notify_one();
  // The next buffer is free once fewer than all are queued.
  while (queued_ == buffers_.size() && !failure_) {
    producer_waits_ = true;
    room_.wait(lock);
  }
  producer_waits_ = false;
  return failure_;
}

DWORD PmpFileWriter::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (queued_ > 0 || emptying_) {
    producer_waits_ = true;
    room_.wait(lock);
  }
  producer_waits_ = false;
  return failure_;
}

void PmpFileWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (emptying_) {
    lock.unlock();
    const DWORD code = EmptyNow();
    lock.lock();
    emptying_ = false;
    if (code && !failure_) {
      // Nothing is written over a former script that could not be cut: its
      // tail would follow this one's end.
      failure_ = code;
      head_ = (head_ + queued_) % buffers_.size();
      queued_ = 0;
    }
    if (producer_waits_) room_.notify_one();
  }
  for (;;) {
    while (queued_ == 0 && !quit_) {
      writer_idle_ = true;
      work_.wait(lock);
    }
    writer_idle_ = false;
    if (queued_ == 0) return;  // quit, nothing in flight
    const size_t at = head_;
    const size_t n = sizes_[at];
    lock.unlock();
    const DWORD code = WriteNow(buffers_[at].get(), n);
    lock.lock();
    head_ = (head_ + 1) % buffers_.size();
    --queued_;
    if (code && !failure_) {
      // Nothing after the first failure is written: the script is lost
      // anyway, and a later buffer on the disk would only hide the gap.
      failure_ = code;
      head_ = (head_ + queued_) % buffers_.size();
      queued_ = 0;
    }
    if (producer_waits_) room_.notify_one();
  }
}
