// A stand-in manager for client tests: a thread serving "\PIPE\DBMAN" in a
// temporary run directory. Every request is recorded; the handler turns it
// into the packets to send back (by default the block echoed).
#pragma once

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/pipes.h"
#include "toolframe/dbcal.h"
#include "toolframe/db_display.h"
#include "toolframe/nmp/nmp.h"

// A background thread serves the manager's pipe. Each client's fixed-size request blocks are read
// one at a time and recorded under mutex_, then answered by the raw handler if set, else the block
// handler, else echoed back. When a client closes or a write fails, that connection ends and the
// pipe waits for the next client.
class FakeDbMan {
 public:
  using Handler = std::function<std::vector<DbcalRequest>(const DbcalRequest&)>;
  // Answers as bytes, for replies that are not whole blocks (407's packet).
  using RawHandler = std::function<std::vector<uint8_t>(const DbcalRequest&)>;

  // The pipe is created before the thread. If creation fails no thread starts and ok() is false,
  // so tests should check ok() first.
  explicit FakeDbMan(Handler handler = nullptr) : handler_(std::move(handler)) {
    DbServe_SetStartWait(-1, 0);  // never start a real manager from a test
    pipe_ = Nmp_MakePipe(kDbManagerPipe, PIPE_ACCESS_DUPLEX, 0, 4096);
    if (pipe_ != INVALID_HANDLE_VALUE) thread_ = std::thread([this] { Serve(); });
  }
  ~FakeDbMan() { Stop(); }
  FakeDbMan(const FakeDbMan&) = delete;
  FakeDbMan& operator=(const FakeDbMan&) = delete;

  bool ok() const { return pipe_ != INVALID_HANDLE_VALUE; }
  // Replaces the block handler for the requests that follow.
  void SetRawHandler(RawHandler raw) {
    std::lock_guard<std::mutex> lock(mutex_);
    raw_ = std::move(raw);
  }
  void Stop() {
    // The exchange makes Stop run once, whether called by the test or the destructor. The pipe is
    // closed before the join.
    if (stopped_.exchange(true)) return;
    if (pipe_ != INVALID_HANDLE_VALUE) Nmp_Close(pipe_);
    if (thread_.joinable()) thread_.join();
  }
  // Returns a copy made under the lock, so a test can read it while the thread appends.
  std::vector<DbcalRequest> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // Only the request codes, in arrival order.
  std::vector<int16_t> codes() {
    std::vector<int16_t> out;
    for (const auto& r : requests()) out.push_back(r.code);
    return out;
  }
  int connections() const { return connections_; }

  // Get and Set move a T at a byte offset through memcpy, so unaligned offsets work. The caller
  // must keep offset + sizeof(T) within the block.
  template <typename T>
  static T Get(const DbcalRequest& block, int offset) {
    T v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&block) + offset, sizeof v);
    return v;
  }
  template <typename T>
  static void Set(DbcalRequest& block, int offset, T value) {
    std::memcpy(reinterpret_cast<uint8_t*>(&block) + offset, &value, sizeof value);
  }

 private:
  void Serve() {
    while (!stopped_) {
      if (!Nmp_Connect(pipe_)) return;
      ++connections_;
      for (;;) {
        DbcalRequest block;
        DWORD got = 0;
        // A failed or short read ends this client; only whole blocks are recorded.
        if (!Nmp_Read(pipe_, &block, sizeof block, &got) || got != sizeof block) break;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          requests_.push_back(block);
        }
        // raw_ is copied under the lock and called without it, so a handler may itself call
        // requests() or SetRawHandler without deadlocking on the non-recursive mutex.
        RawHandler raw;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          raw = raw_;
        }
        bool written = true;
        if (raw) {
          const std::vector<uint8_t> bytes = raw(block);
          DWORD put = 0;
          // An empty byte vector writes nothing, which leaves that request unanswered.
          if (!bytes.empty() && !Nmp_Write(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &put))
            written = false;
        } else {
          // A handler may return several blocks, all of which are written in order, or none at
          // all.
          std::vector<DbcalRequest> replies = handler_ ? handler_(block) : std::vector<DbcalRequest>{block};
          for (const auto& reply : replies) {
            DWORD put = 0;
            if (!Nmp_Write(pipe_, &reply, sizeof reply, &put)) written = false;
          }
        }
        if (!written) break;
      }
      // Disconnecting lets the same pipe accept the next client; the outer loop stops once
      // stopped_ is set.
      Nmp_DisConnect(pipe_);
    }
  }

  Handler handler_;
  // Once set, raw_ takes precedence over handler_, which is fixed at construction.
  RawHandler raw_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  std::thread thread_;
  std::atomic<bool> stopped_{false};
  // Counts accepted connections, including those already closed.
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<DbcalRequest> requests_;
};
