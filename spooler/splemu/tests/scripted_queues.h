// A queue backend for the window's tests: queues and jobs as the test sets
// them (users, pages, states), every control the window sends written to a
// log, and a pause that can be refused as CUPS refuses it without rights.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/print/printers.h"

// Every piece of state sits behind one mutex because the window's threads call the backend while
// the test thread sets it up and reads it. Queues are matched by their queue name throughout;
// `name` is set to the same text.
class ScriptedQueues final : public PrnQueueBackend {
 public:
  void AddQueue(const std::string& name, bool network = false) {
    std::lock_guard<std::mutex> g(lock_);
    PrnPrinter p;
    p.kind = PrnKind::Queue;
    p.name = p.queue = name;
    p.port = "vekfile:/" + name;
    p.network = network;
    queues_.push_back(p);
  }
  void RemoveQueue(const std::string& name) {
    std::lock_guard<std::mutex> g(lock_);
    queues_.erase(std::remove_if(queues_.begin(), queues_.end(), [&](const PrnPrinter& p) { return p.queue == name; }),
                  queues_.end());
  }
  // Replaces all jobs of that queue at once, appending them after the jobs of other queues, which
  // keep their order.
  void SetJobs(const std::string& queue, std::vector<PrnJob> jobs) {
    std::lock_guard<std::mutex> g(lock_);
    jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [&](const auto& j) { return j.first == queue; }),
                jobs_.end());
    for (auto& j : jobs) jobs_.emplace_back(queue, std::move(j));
  }
  // Applies to every queue of that name; an unknown name changes nothing.
  void SetState(const std::string& queue, bool paused, const std::string& reasons = "") {
    std::lock_guard<std::mutex> g(lock_);
    for (auto& p : queues_)
      if (p.queue == queue) {
        p.paused = paused;
        p.reasons = reasons;
      }
  }
  void RefusePause(bool refuse) { refusePause_ = refuse; }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> g(lock_);
    return log_;
  }
  void ClearLog() {
    std::lock_guard<std::mutex> g(lock_);
    log_.clear();
  }
  // An unknown queue reads as not paused.
  bool Paused(const std::string& queue) {
    std::lock_guard<std::mutex> g(lock_);
    for (auto& p : queues_)
      if (p.queue == queue) return p.paused;
    return false;
  }

  std::vector<PrnPrinter> List() override {
    std::lock_guard<std::mutex> g(lock_);
    return queues_;
  }
  // The backend never has a default queue.
  std::optional<std::string> DefaultQueue() override { return std::nullopt; }
  DWORD SetPaused(const PrnPrinter& p, bool paused) override {
    std::lock_guard<std::mutex> g(lock_);
    // The request is logged before the refusal check, so a refused pause still shows in Log()
    // while the queue keeps its state.
    log_.push_back(std::string(paused ? "pause " : "resume ") + p.queue);
    if (refusePause_) return 5;  // access denied
    for (auto& q : queues_)
      if (q.queue == p.queue) q.paused = paused;
    return 0;
  }
  DWORD Purge(const PrnPrinter& p) override {
    std::lock_guard<std::mutex> g(lock_);
    log_.push_back("purge " + p.queue);
    return 0;
  }
  DWORD SetPort(const PrnPrinter& p, const std::string& port) override {
    std::lock_guard<std::mutex> g(lock_);
    log_.push_back("port " + p.queue + " " + port);
    for (auto& q : queues_)
      if (q.queue == p.queue) q.port = port;
    return 0;
  }
  // The bool is ignored; the queue's jobs come back in the order SetJobs gave them.
  std::vector<PrnJob> Jobs(const PrnPrinter& p, bool) override {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<PrnJob> out;
    for (const auto& j : jobs_)
      if (j.first == p.queue) out.push_back(j.second);
    return out;
  }
  DWORD ControlJob(const PrnPrinter& p, int id, int command) override {
    std::lock_guard<std::mutex> g(lock_);
    // Only logs: the jobs stay as they were, so a test calls SetJobs to show a command's outcome.
    log_.push_back("job " + p.queue + " " + std::to_string(id) + " " + std::to_string(command));
    return 0;
  }
  std::unique_ptr<PrnJobWriter> StartJob(const PrnPrinter&, const std::string&,
                                         const std::vector<std::pair<std::string, std::string>>&,
                                         DWORD* error) override {
    // Starting a job always fails with error 5 and no writer.
    if (error) *error = 5;
    return nullptr;
  }

 private:
  std::mutex lock_;
  std::vector<PrnPrinter> queues_;
  std::vector<std::pair<std::string, PrnJob>> jobs_;
  std::vector<std::string> log_;
  bool refusePause_ = false;
};
