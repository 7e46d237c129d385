// Writes a script's full buffers on a thread of its own, in the order they
// were filled, so that the writer fills its next buffer while the system
// copies the ones before it: for a sheet of half a million elements the
// copies are a good part of the time a job takes.
//
// The buffers form a ring. With two of them, a job on a busy machine waited
// for the writing thread at every other buffer whenever that thread had not
// yet been given a core (up to a third of the job's time): with several,
// the filling goes on while the thread waits for its turn, and only a
// writing thread that lags the whole ring holds it up.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/win_types.h"

class PmpFileWriter {
 public:
  // depth buffers of buffer_bytes each (at least one of each). With
  // empty_first, the file (opened at its start) is cut to nothing by the
  // writing thread before its first write: cutting a former run's script
  // of tens of megabytes waits tens of milliseconds on its pages, which the
  // filling spends on its work meanwhile.
  PmpFileWriter(HANDLE file, size_t buffer_bytes, size_t depth, bool empty_first = false);
  ~PmpFileWriter();
  PmpFileWriter(const PmpFileWriter&) = delete;
  PmpFileWriter& operator=(const PmpFileWriter&) = delete;

  size_t BufferBytes() const { return buffer_bytes_; }
  // The buffer to fill next: free of every write in flight, its bytes
  // undefined.
  char* Current() const { return buffers_[fill_].get(); }
  // Hands the first n bytes of Current() over to be written after the
  // buffers before it, and makes the next buffer current, waiting while
  // the ring is full. 0 while every write so far succeeded, else the first
  // failure's code: then nothing more is written.
  DWORD Submit(size_t n);
  // Waits until every buffer handed over is written: 0 or the first
  // failure's code.
  DWORD Finish();

 private:
  void Run();
  DWORD WriteNow(const char* data, size_t n) const;
  DWORD EmptyNow() const;
  void StartThread();

  HANDLE file_;
  size_t buffer_bytes_;
  std::vector<std::unique_ptr<char[]>> buffers_;
  size_t fill_ = 0;  // the buffer being filled (the producer's own)

  std::mutex mutex_;
  std::condition_variable work_;  // a buffer handed over, or quit
  std::condition_variable room_;  // a buffer written
  std::vector<size_t> sizes_;    // bytes of each buffer handed over
  size_t head_ = 0;               // the next buffer to write
  size_t queued_ = 0;             // buffers handed over, not yet written
  bool writer_idle_ = false;      // the thread sleeps on work_
  bool producer_waits_ = false;   // Submit or Finish sleeps on room_
  bool quit_ = false;
  bool emptying_ = false;  // the file is still to be cut to nothing
  DWORD failure_ = 0;
  std::thread thread_;  // made with the first buffer handed over (at once to empty the file)
  bool no_thread_ = false;
};
