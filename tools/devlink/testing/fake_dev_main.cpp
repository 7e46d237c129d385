/*
 * Runs a one-pipe server on its own thread, with one order per connection. The order is recorded
 * under the lock, handed to the script, and written back only when the script returns true. The
 * destructor closes the pipe and joins the thread. The static helpers build scripts that write
 * reply words. SendStatus reports into the status pipe named in the last recorded order.
 */
#include "tools/devlink/testing/fake_dev_main.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "toolframe/nmp/nmp.h"

FakeDevMain::FakeDevMain(int machine_id, Script script) : script_(std::move(script)) {
  char name[32];
  std::snprintf(name, sizeof name, "\\PIPE\\MD%d", machine_id);
  // The pipe buffer holds exactly one order. When the pipe cannot be made, no thread starts and
  // Serving returns false.
  pipe_ = Nmp_MakePipe(name, PIPE_ACCESS_DUPLEX, 0, kDevOrderSize);
  if (pipe_ != INVALID_HANDLE_VALUE) thread_ = std::thread([this] { Serve(); });
}

FakeDevMain::~FakeDevMain() {
  if (pipe_ == INVALID_HANDLE_VALUE) return;
  // Serve loops only while Nmp_Connect succeeds, so the join depends on the closed pipe ending
  // that loop. A script that is still blocking delays the join.
  Nmp_Close(pipe_);
  thread_.join();
}

bool FakeDevMain::Serving() const { return pipe_ != INVALID_HANDLE_VALUE; }

void FakeDevMain::Serve() {
  while (Nmp_Connect(pipe_)) {
    DevOrder order;
    DWORD n = 0;
    // After a failed read the requester is dropped and its order is not recorded.
    if (!Nmp_Read(pipe_, order.bytes, kDevOrderSize, &n)) {
      Nmp_DisConnect(pipe_);
      continue;
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      seen_.push_back(order);
    }
    // The script runs outside the lock, so a blocking script does not stall Seen or SendStatus.
    if (script_(&order)) Nmp_Write(pipe_, order.bytes, kDevOrderSize, &n);
    Nmp_DisConnect(pipe_);
  }
}

std::vector<DevOrder> FakeDevMain::Seen() {
  std::lock_guard<std::mutex> hold(lock_);
  return seen_;
}

FakeDevMain::Script FakeDevMain::Answer(int16_t reply) {
  return [reply](DevOrder* order) {
    DevOrder_SetReply(order, reply);
    return true;
  };
}

int FakeDevMain::SubCode(const DevOrder& order) {
  // Because other kinds give -1, AnswerBy keys for non-manual orders use -1 as their sub-code.
  return order.head.kind == kDevOrderManual ? order.manual.sub_command : -1;
}

FakeDevMain::Script FakeDevMain::AnswerBy(Replies replies) {
  return [replies = std::move(replies)](DevOrder* order) {
    auto found = replies.find({order->head.kind, SubCode(*order)});
    // An order whose key is missing from the table is answered with reply 0.
    DevOrder_SetReply(order, found == replies.end() ? 0 : found->second);
    return true;
  };
}

bool FakeDevMain::SendStatus(const DevStatusMsg& message) {
  std::string pipe_name;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Before any order arrives there is no status pipe name to send to.
    if (seen_.empty()) return false;
    const char* name = seen_.back().head.status_pipe;
    // strnlen stops at kDevPipeNameSize, so a name without a terminator is cut there.
    pipe_name.assign(name, strnlen(name, kDevPipeNameSize));
  }
  constexpr DWORD kTimeoutMs = 10000;
  return Nmp_SendEchoed(pipe_name.c_str(), &message, sizeof message, kTimeoutMs);
}
