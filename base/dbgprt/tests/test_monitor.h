// A debug monitor inside the test: serves the trace pipe, keeps every
// client it takes, and splits what arrives into texts at their zero bytes.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/kernel/pipes.h"

// The trace pipe's server end alone, for tests that accept and read
// themselves (or never do).
HANDLE MakeTraceServer();

class TestMonitor {
 public:
  TestMonitor();
  ~TestMonitor() { stop(); }
  TestMonitor(const TestMonitor&) = delete;
  TestMonitor& operator=(const TestMonitor&) = delete;

  bool serving() const { return server_ != INVALID_HANDLE_VALUE; }
  // Waits until count texts have arrived (at most ms); the texts so far.
  std::vector<std::string> waitFor(size_t count, int ms = 2000);
  // Waits until count texts holding `part` have arrived (at most ms); true
  // once they have. A trace is fire and forget: a text its writer has sent
  // may still be on its way to the reader when the writer's call returns,
  // and stop() closes what has not been read.
  bool waitForText(const std::string& part, size_t count = 1, int ms = 10000);
  // Connections taken so far.
  size_t connections();
  // Each text so far with the connection it came on (numbered in the order
  // taken) and the process at that connection's other end.
  struct Arrival {
    std::string text;
    size_t connection = 0;
    int32_t pid = 0;
  };
  std::vector<Arrival> arrivals();
  // Closes the server and every client, as a monitor that ends does.
  void stop();

 private:
  void readClient(HANDLE client, size_t connection, int32_t pid);

  HANDLE server_ = INVALID_HANDLE_VALUE;
  std::thread acceptor_;
  std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<HANDLE> clients_;
  std::vector<std::thread> readers_;
  std::vector<Arrival> arrivals_;
};
