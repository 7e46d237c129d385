/*
 * An acceptor thread takes each connection to the trace pipe and starts one reader thread per
 * client. Each reader cuts its bytes into texts at zero bytes and appends them under lock_, waking
 * waiters through arrived_. stop() tears this down in order: server, acceptor, clients, readers.
 */
#include "base/dbgprt/tests/test_monitor.h"

#include "platform/kernel/files.h"
#include "platform/kernel/trace_pipe.h"

// One pipe instance is allowed, with 4096-byte buffers each way; the name is the trace pipe name
// after a \\. prefix.
HANDLE MakeTraceServer() {
  std::string name("\\\\.");
  name.append(kKernelTracePipeName);
  return CreateNamedPipe(name.c_str(), PIPE_ACCESS_DUPLEX, 0, 1, 4096, 4096, 0, nullptr);
}

TestMonitor::TestMonitor() {
  server_ = MakeTraceServer();
  if (!serving()) return;
  acceptor_ = std::thread([this] {
    // The loop ends only when ConnectNamedPipe fails, and stop() brings that about by closing
    // server_ before it joins this thread.
    while (ConnectNamedPipe(server_, nullptr)) {
      HANDLE client = Kernel_PipeTakeClient(server_);
      if (client == INVALID_HANDLE_VALUE) continue;
      KernelPipePeer peer;
      // pid stays 0 when the peer cannot be read.
      const int32_t pid = Kernel_PipeGetPeer(client, &peer) ? peer.pid : 0;
      std::lock_guard<std::mutex> hold(lock_);
      clients_.push_back(client);
      // The number is taken under lock_, so each connection's number is its place in clients_ and
      // follows the order the connections were taken.
      const size_t connection = clients_.size() - 1;
      readers_.emplace_back([this, client, connection, pid] { readClient(client, connection, pid); });
    }
  });
}

void TestMonitor::readClient(HANDLE client, size_t connection, int32_t pid) {
  // Byte by byte: a pipe read waits for its whole count, and a trace
  // connection stays open between texts.
  std::string text;
  char c = 0;
  DWORD got = 0;
  while (ReadFile(client, &c, 1, &got, nullptr) && got == 1) {
    if (c != '\0') {
      text.push_back(c);
      continue;
    }
    // A zero byte ends a text; bytes after the last zero are dropped when the read ends.
    std::lock_guard<std::mutex> hold(lock_);
    arrivals_.push_back({text, connection, pid});
    text.clear();
    arrived_.notify_all();
  }
}

std::vector<std::string> TestMonitor::waitFor(size_t count, int ms) {
  std::unique_lock<std::mutex> hold(lock_);
  // On timeout the texts so far are returned, which may be fewer than count; more than count can
  // also come back.
  arrived_.wait_for(hold, std::chrono::milliseconds(ms), [&] { return arrivals_.size() >= count; });
  std::vector<std::string> texts;
  for (const Arrival& a : arrivals_) texts.push_back(a.text);
  return texts;
}

bool TestMonitor::waitForText(const std::string& part, size_t count, int ms) {
  std::unique_lock<std::mutex> hold(lock_);
  return arrived_.wait_for(hold, std::chrono::milliseconds(ms), [&] {
    size_t seen = 0;
    for (const Arrival& a : arrivals_)
      if (a.text.find(part) != std::string::npos) ++seen;
    return seen >= count;
  });
}

size_t TestMonitor::connections() {
  std::lock_guard<std::mutex> hold(lock_);
  return clients_.size();
}

std::vector<TestMonitor::Arrival> TestMonitor::arrivals() {
  std::lock_guard<std::mutex> hold(lock_);
  return arrivals_;
}

void TestMonitor::stop() {
  if (!serving()) return;
  CloseHandle(server_);
  server_ = INVALID_HANDLE_VALUE;
  // Once the acceptor is joined, clients_ and readers_ no longer grow, so they are read below
  // without lock_. A second call finds serving() false and returns.
  acceptor_.join();
  // No new client comes now; closing a client ends its reader's wait.
  for (HANDLE client : clients_) CloseHandle(client);
  for (std::thread& reader : readers_) reader.join();
  clients_.clear();
  readers_.clear();
}
