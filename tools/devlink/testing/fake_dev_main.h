// A scripted device main program for tests: serves "\PIPE\MD<mid>" on a
// thread, keeps a copy of every order it read and hands each order to the
// script, which may change it into the answer; a script that returns false
// drops the connection without an answer. A script may also block (hold its
// answer) while the test looks at the requester.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/win_types.h"
#include "tools/devlink/dev_records.h"

class FakeDevMain {
 public:
  using Script = std::function<bool(DevOrder*)>;
  FakeDevMain(int machine_id, Script script);
  ~FakeDevMain();
  FakeDevMain(const FakeDevMain&) = delete;
  FakeDevMain& operator=(const FakeDevMain&) = delete;

  // Whether the pipe could be made (another server of the machine: no).
  bool Serving() const;
  // The orders read so far, in order.
  std::vector<DevOrder> Seen();

  // A script answering every order with the reply word (at 64 for kind 5, 603
  // for kind 1, and so on for the kind).
  static Script Answer(int16_t reply);
  // A script answering by the order's kind and, for manual orders (kind 5),
  // its sub-code: the reply of {kind, sub-code} (sub-code -1 for the other
  // kinds), 0 for an order the table does not name.
  using Replies = std::map<std::pair<int, int>, int16_t>;
  static Script AnswerBy(Replies replies);
  // The sub-code of a manual order, -1 for every other kind.
  static int SubCode(const DevOrder& order);

  // Writes a status message into the status pipe named by the last order
  // read, as the device does when it reports (a coordinate read, a job's
  // end); true when the requester took it.
  bool SendStatus(const DevStatusMsg& message);

 private:
  void Serve();
  Script script_;
  HANDLE pipe_;
  std::thread thread_;
  std::mutex lock_;
  std::vector<DevOrder> seen_;
};
