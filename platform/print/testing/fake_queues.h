// A queue backend for tests: printers, jobs and states the test sets, and
// the documents the layer hands over (kept whole, with their options).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/print/printers.h"

class PrnFakeQueues final : public PrnQueueBackend {
 public:
  struct Document {
    std::string queue, title, data;
    std::vector<std::pair<std::string, std::string>> options;
    int job = 0;
  };

  // A queue with the given media (PWG names), the first its default.
  void AddQueue(const std::string& name, const std::vector<std::string>& media, bool color = true,
                bool duplex = false);
  void RemoveQueue(const std::string& name);
  void SetDefault(const std::string& name) { default_ = name; }
  // Documents of this queue are refused with `error` (0: taken again).
  void Refuse(const std::string& name, DWORD error);
  void SetReasons(const std::string& name, const std::string& reasons);
  std::vector<Document> Documents() const;
  std::vector<PrnJob> AllJobs() const;

  std::vector<PrnPrinter> List() override;
  std::optional<std::string> DefaultQueue() override;
  DWORD SetPaused(const PrnPrinter& p, bool paused) override;
  DWORD Purge(const PrnPrinter& p) override;
  DWORD SetPort(const PrnPrinter& p, const std::string& port) override;
  std::vector<PrnJob> Jobs(const PrnPrinter& p, bool finished_too) override;
  DWORD ControlJob(const PrnPrinter& p, int id, int command) override;
  std::unique_ptr<PrnJobWriter> StartJob(const PrnPrinter& p, const std::string& title,
                                         const std::vector<std::pair<std::string, std::string>>& options,
                                         DWORD* error) override;

  // Called by the fake's writers.
  DWORD Deliver(Document doc);

 private:
  struct Queue {
    PrnPrinter printer;
    DWORD refuse = 0;
  };
  Queue* Find(const std::string& name);
  mutable std::mutex lock_;
  std::vector<Queue> queues_;
  std::vector<Document> documents_;
  std::vector<std::pair<std::string, PrnJob>> jobs_;
  std::string default_;
  int nextJob_ = 1;
};
