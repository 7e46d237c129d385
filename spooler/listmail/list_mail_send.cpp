// Publishing the reservation list: the record is built on the caller's
// thread; a sender thread delivers the newest one to every subscriber, each
// exchange bounded, so a dead subscriber costs the others at most its
// time-outs and never blocks the dialog.
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "spooler/listmail/list_mail_internal.h"
#include "spooler/reservations/queue_list.h"
#include "toolframe/printsheet/fixed_text.h"

namespace {

// The open limit bounds the wait for a subscriber's pipe. The exchange limit bounds the write of
// the record and the read of the 4-byte answer.
constexpr DWORD kOpenLimitMs = 2000;
constexpr DWORD kExchangeLimitMs = 5000;

// Delivers to one subscriber: opens its pipe, writes the whole record and expects 4 bytes back. A
// short write or read counts as failure, and after a successful open the handle is closed on every
// path.
bool SendOne(const ListMailSubscriber& subscriber, const ListMailRecord* record) {
  HANDLE pipe = Nmp_OpenTimeout(subscriber.pipe.c_str(), kOpenLimitMs);
  if (pipe == INVALID_HANDLE_VALUE) {
    DbgPrt_Printf("SpoolListMailSend !Open[%s]\n", subscriber.pipe.c_str());
    return false;
  }
  Nmp_SetTimeout(pipe, kExchangeLimitMs);
  DWORD moved = 0;
  bool ok = Nmp_Write(pipe, record, sizeof *record, &moved) && moved == sizeof *record;
  if (!ok) {
    DbgPrt_Printf("SpoolListMailSend !Write=%ld\n", static_cast<long>(moved));
  } else {
    int32_t reply = 0;
    moved = 0;
    ok = Nmp_Read(pipe, &reply, sizeof reply, &moved) && moved == sizeof reply;
    if (!ok) DbgPrt_Printf("SpoolListMailSend !Read=%ld\n", static_cast<long>(moved));
  }
  Nmp_Close(pipe);
  return ok;
}

// One sender thread; the record it has pending is always the newest.
class Sender {
 public:
  ~Sender() { Stop(); }
  // Any record not yet picked up is replaced, so only the newest is sent. The thread starts on
  // first use and again after a Stop, because a joined thread is no longer joinable.
  void Post(std::unique_ptr<ListMailRecord> record) {
    std::lock_guard<std::mutex> hold(lock_);
    pending_ = std::move(record);
    if (!thread_.joinable()) {
      stopping_ = false;
      thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
  }
  // Pending work is dropped, but a send in progress runs to its end, since Run checks stopping_
  // only between sends. The join happens outside the lock because Run needs the lock to leave its
  // wait.
  void Stop() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
      pending_.reset();
      wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }
  // Idle means nothing is pending and no send is under way; Run notifies after each send so this
  // predicate is checked again.
  bool WaitIdle(unsigned ms) {
    std::unique_lock<std::mutex> hold(lock_);
    return wake_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return !pending_ && !busy_; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return pending_ || stopping_; });
      if (stopping_) return;
      // The lock is released for the send, so Post can queue a newer record and WaitIdle can wait
      // while subscribers are slow.
      std::unique_ptr<ListMailRecord> record = std::move(pending_);
      // busy_ covers the time when pending_ is already empty but the send has not finished, so
      // WaitIdle does not report idle too early.
      busy_ = true;
      hold.unlock();
      SpoolListMailSend(record.get());
      hold.lock();
      busy_ = false;
      wake_.notify_all();
    }
  }
  std::mutex lock_;
  std::condition_variable wake_;
  std::thread thread_;
  std::unique_ptr<ListMailRecord> pending_;
  bool busy_ = false, stopping_ = false;
};

Sender& TheSender() {
  static Sender sender;
  return sender;
}

// Sends never overlap: a closing record goes after any list record.
std::mutex& SendLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void VekSpool_BuildListRecord(ListMailRecord* out, bool closing) {
  // Zeroing first leaves every unused byte, and every entry past count, at zero. A closing record
  // carries only kind, machine and net id, with count 0.
  std::memset(out, 0, sizeof *out);
  out->kind = closing ? kListMailKindClosing : kListMailKindList;
  out->machine_id = ListMail_MachineId();
  out->net_id = static_cast<int16_t>(ListMail_NetId());
  if (closing) return;
  out->head_state = static_cast<uint16_t>(VekQueue_HeadState());
  int count = VekQueue_Count();
  // Jobs past the 199th are left out, so 250 queued jobs give count 199.
  if (count > kListMailMaxEntries) count = kListMailMaxEntries;
  // Queue positions are 1-based: position i goes to entries[i - 1], at byte 128 + 120 (i - 1).
  for (int i = 1; i <= count; ++i) {
    char name[36] = "", display[80] = "";
    if (const VekSheetRecord* first = VekQueue_SheetRecord(i, 0)) VekSheet_SheetName(first, name, sizeof name);
    if (const VekQueueNode* node = VekQueue_JobNode(i)) VekQueueNode_Display(node, display, sizeof display);
    char line[160];
    // The sheet name is padded to 21 columns and followed by a space, so the display text starts
    // at column 22. A missing sheet or job leaves its part empty.
    std::snprintf(line, sizeof line, "%-21s %s", name, display);
    FixedText_Put(out->entries[i - 1], kListMailEntrySize, line);
  }
  out->count = static_cast<uint16_t>(count);
}

int SpoolListMailSend(const ListMailRecord* record) {
  // The lock is held across the whole loop, so the sender thread and a closing send never
  // interleave their exchanges.
  std::lock_guard<std::mutex> hold(SendLock());
  int all = 1;
  // The loop walks a copy of the list, so the subscriber lock is not held during pipe I/O and
  // requests may change the list meanwhile. With no subscribers the result is 1.
  for (const ListMailSubscriber& subscriber : ListMail_Subscribers()) {
    bool sent = SendOne(subscriber, record);
    ListMail_NoteSend(subscriber, sent);
    if (!sent) all = 0;
  }
  return all;
}

void VekSpool_PublishList(HWND dialog) {
  // Nothing is built when there is no net id or nobody to send to.
  if (ListMail_NetId() == 0 || ListMail_Subscribers().empty()) return;
  auto record = std::make_unique<ListMailRecord>();
  VekSpool_BuildListRecord(record.get(), dialog == 0);
  if (dialog) {
    TheSender().Post(std::move(record));
    return;
  }
  // The closing record: nothing after it, sent before the spooler goes.
  TheSender().Stop();
  SpoolListMailSend(record.get());
}

void ListMail_StopSender() { TheSender().Stop(); }

int ListMail_WaitIdle(unsigned ms) { return TheSender().WaitIdle(ms) ? 1 : 0; }
