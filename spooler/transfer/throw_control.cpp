#include "spooler/transfer/throw_control.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <map>
#include <thread>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/pipe_error_box.h"
#include "platform/kernel/pipes.h"
#include "platform/user/message.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/transfer/throw_block.h"
#include "spooler/transfer/throw_pipe_stream.h"
#include "spooler/transfer/throw_receive.h"
#include "spooler/machine/machine.h"
#include "toolframe/nmp/nmp.h"

namespace {

// One box at a time on a thread of its own; reports that come while one is
// open are traced and not queued, so a stream of errors costs nothing.
class Reporter {
 public:
  ~Reporter() { Stop(); }
  void Start(std::function<void(const std::string&)> box) {
    box_ = std::move(box);
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
  }
  void Report(const std::string& text) {
    std::lock_guard<std::mutex> hold(lock_);
    if (busy_ || pending_) {
      DbgPrt_Printf("ThrowControl report while a box is open: %s\n", text.c_str());
      return;
    }
    pending_ = true;
    text_ = text;
    wake_.notify_one();
  }
  // A report still waiting for its box when the reception stops goes to the
  // trace: left pending, it would open at the next start as that run's own.
  void Stop() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
      wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> hold(lock_);
    if (pending_) DbgPrt_Printf("ThrowControl report not shown, reception stopped: %s\n", text_.c_str());
    pending_ = false;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return pending_ || stopping_; });
      if (stopping_) return;
      std::string text = text_;
      pending_ = false;
      busy_ = true;
      hold.unlock();
      if (box_) box_(text);
      hold.lock();
      busy_ = false;
    }
  }
  std::function<void(const std::string&)> box_;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool pending_ = false, busy_ = false, stopping_ = false;
  std::string text_;
};

// Connections served at once. A sender beyond them is taken and waits for
// a slot; the connection that has waited longest for its sender's next
// bytes gives its slot up once it has waited kIdleAtCapMs (or the idle
// limit, when that is shorter): idle clients must not lock out a live one.
constexpr size_t kMaxConnections = 32;
constexpr long long kIdleAtCapMs = 1000;

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Since when a connection waits for its sender (0 while the reception
// works on what came): a connection is idle only while it waits.
using WaitingSince = std::shared_ptr<std::atomic<long long>>;

// The pipe stream that keeps its connection's waiting time.
class PipeStream : public VekThrowPipeStream {
 public:
  PipeStream(HANDLE pipe, WaitingSince since) : VekThrowPipeStream(pipe), since_(std::move(since)) {}
  size_t Read(void* buffer, size_t count) override {
    since_->store(NowMs());
    size_t got = VekThrowPipeStream::Read(buffer, count);
    since_->store(0);
    return got;
  }

 private:
  WaitingSince since_;
};

struct State {
  int machine_id = 0;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HWND dialog = 0;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::atomic<DWORD> idle_ms{kThrowControlIdleMs};
  std::atomic<bool> flush{true};
  std::function<void(const std::string&)> box;
  Reporter reporter;
  // The connections being served, each by a worker of its own. Workers
  // stay for the next connection: a thread made per job cost more than the
  // job (its generator seeded, its buffers made anew).
  std::mutex lock;
  std::condition_variable changed;
  std::map<HANDLE, WaitingSince> clients;
  size_t serving = 0;
  std::deque<HANDLE> waiting;  // taken, for the next idle worker
  std::condition_variable work;
  std::vector<std::thread> workers;
  size_t idle = 0;
  bool workers_end = false;
};

State& ControlState() {
  static State state;
  return state;
}

void HandOver(State& s, std::unique_ptr<VekSheetJob> job) {
  VekSheetJob* handed = job.release();
  if (!s.dialog || !PostMessageA(s.dialog, 0x400, 0, reinterpret_cast<LPARAM>(handed))) {
    // No dialog to take it: the save file brings the job back at the
    // next start.
    DbgPrt_Printf("ThrowControl !PostMessage job %ld\n", handed->number);
    VekQueue_ReleaseJob();
    delete handed;
  }
}

// One sender's connection, on a thread of its own: a sender that stalls
// delays nobody but itself, and is dropped after the idle limit.
void ServeSender(State& s, const VekThrowReception& rx, HANDLE client, WaitingSince since) {
  Nmp_SetTimeout(client, s.idle_ms);
  NmpPeer peer{};
  bool in_process = Nmp_GetPeer(client, &peer) && !peer.remote && peer.pid == static_cast<int32_t>(getpid());
  PipeStream stream(client, std::move(since));
  std::unique_ptr<VekSheetJob> job;
  VekThrowResult result = VekThrow_ReceiveJob(stream, rx, in_process, &job);
  {
    // Closed here unless the stop closed it already.
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.clients.erase(client)) Nmp_Close(client);
  }
  if (result == VekThrowResult::kStop) s.stopping = true;  // no further sender is taken
  if (result == VekThrowResult::kJob) HandOver(s, std::move(job));
  std::lock_guard<std::mutex> hold(s.lock);
  --s.serving;
  s.changed.notify_all();
}

// A worker: serves the connections handed to it until the reception ends.
void Work(State& s, const VekThrowReception& rx) {
  for (;;) {
    HANDLE client;
    WaitingSince since;
    {
      std::unique_lock<std::mutex> hold(s.lock);
      ++s.idle;
      s.work.wait(hold, [&s] { return !s.waiting.empty() || s.workers_end; });
      --s.idle;
      if (s.waiting.empty()) return;
      client = s.waiting.front();
      s.waiting.pop_front();
      auto it = s.clients.find(client);
      since = it != s.clients.end() ? it->second : std::make_shared<std::atomic<long long>>(0);
    }
    ServeSender(s, rx, client, std::move(since));
  }
}

// A sender is waiting: returns once a slot is free (or the reception
// stops), ending the connection that has waited longest for its sender
// when every slot is taken and it has waited long enough.
void WaitForSlot(State& s, std::unique_lock<std::mutex>& hold) {
  const long long limit = std::min<long long>(kIdleAtCapMs, s.idle_ms.load());
  while (s.serving >= kMaxConnections && !s.stopping) {
    HANDLE longest = INVALID_HANDLE_VALUE;
    long long since = 0;
    for (auto& [client, waiting] : s.clients) {
      long long t = waiting->load();
      if (t != 0 && (since == 0 || t < since)) since = t, longest = client;
    }
    long long waited = since ? NowMs() - since : 0;
    if (longest != INVALID_HANDLE_VALUE && waited >= limit) {
      // Closed as the stop closes it: the worker's read fails, it lets the
      // slot go, and the sender keeps its job to send again.
      DbgPrt_Printf("ThrowControl idle connection dropped for a waiting sender (%lld ms)\n", waited);
      s.clients.erase(longest);
      Nmp_Close(longest);
      s.changed.wait(hold, [&s] { return s.serving < kMaxConnections || s.stopping; });
      break;
    }
    long long rest = longest != INVALID_HANDLE_VALUE ? limit - waited : limit;
    s.changed.wait_for(hold, std::chrono::milliseconds(std::max<long long>(rest, 10)));
  }
}

void Receive() {
  State& s = ControlState();
  VekThrowReception rx;
  rx.machine_id = s.machine_id;
  device_cache_read(s.machine_id, &rx.own_device);
  rx.flush = s.flush;
  rx.report = [&s](const std::string& text) { s.reporter.Report(text); };
  rx.message = [](const std::string& text) { VekTool_RunMsg(0, text.c_str()); };
  ThrowControl_SaveFiles(&rx);
  while (!s.stopping) {
    if (!Nmp_Connect(s.pipe)) {
      if (s.stopping) break;
      DbgPrt_Printf("ThrowControl !Connect\n");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    HANDLE client = Kernel_PipeTakeClient(s.pipe);
    if (client == INVALID_HANDLE_VALUE) {
      Nmp_DisConnect(s.pipe);
      continue;
    }
    std::unique_lock<std::mutex> hold(s.lock);
    WaitForSlot(s, hold);
    if (s.stopping) {
      Nmp_Close(client);
      break;
    }
    // Not waiting until its worker reads: a connection still queued for a
    // worker is never the one ended (its handle may be taken again).
    s.clients.emplace(client, std::make_shared<std::atomic<long long>>(0));
    ++s.serving;
    s.waiting.push_back(client);
    if (s.idle > s.waiting.size() - 1) s.work.notify_one();
    else s.workers.emplace_back(Work, std::ref(s), std::cref(rx));
  }
  // The connections still served end now: their clients are closed, which
  // fails the calls they wait in (a job without its last reply is dropped
  // and its sender keeps it), and rx lives until the last has let go.
  std::unique_lock<std::mutex> hold(s.lock);
  for (auto& [client, waiting] : s.clients) Nmp_Close(client);
  s.clients.clear();
  s.changed.wait(hold, [&s] { return s.serving == 0; });
  s.workers_end = true;
  s.work.notify_all();
  std::vector<std::thread> workers = std::move(s.workers);
  hold.unlock();
  for (std::thread& worker : workers) worker.join();
  hold.lock();
  s.workers.clear();
  s.workers_end = false;
}

}  // namespace

void ThrowControl_SaveFiles(VekThrowReception* rx) {
  rx->write_job_file = [](VekSheetJob* job) { return VekQueue_WritePendingJobFile(job); };
  rx->commit_job_file = [](const VekSheetJob* job) { return VekQueue_CommitJobFile(job); };
  rx->settle_job_file = [](const VekSheetJob*) { VekQueue_SyncFolder(); };
}

int ThrowControlInit(int machine_id) {
  State& s = ControlState();
  char name[64];
  std::snprintf(name, sizeof name, "%s%d", kVekThrowPipePrefix, machine_id);
  HANDLE pipe = Nmp_MakePipe(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_WRITE_THROUGH,
                             PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, kVekThrowBlockSize);
  if (pipe == INVALID_HANDLE_VALUE) {
    DbgPrt_Printf("ThrowControlInit !Open[%s]\n", name);
    return 0;
  }
  s.machine_id = machine_id;
  s.pipe = pipe;
  return 1;
}

int ThrowControl_Start(HWND dialog) {
  State& s = ControlState();
  if (s.pipe == INVALID_HANDLE_VALUE || s.thread.joinable()) return 0;
  s.dialog = dialog;
  s.stopping = false;
  auto box = s.box ? s.box : [dialog](const std::string& text) { VekPipe_ErrorBox(dialog, text.c_str()); };
  s.reporter.Start(box);
  s.thread = std::thread(Receive);
  return 1;
}

void ThrowControl_Stop() {
  State& s = ControlState();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.stopping = true;
    s.changed.notify_all();
  }
  if (s.pipe != INVALID_HANDLE_VALUE) Nmp_Close(s.pipe);
  if (s.thread.joinable()) s.thread.join();
  s.pipe = INVALID_HANDLE_VALUE;
  s.reporter.Stop();
}

void ThrowControl_SetIdleLimit(DWORD ms) { ControlState().idle_ms = ms; }
void ThrowControl_SetReporter(std::function<void(const std::string& text)> box) { ControlState().box = std::move(box); }
void ThrowControl_SetFlushes(bool on) { ControlState().flush = on; }
