// The queues as the print system last listed them, for a thread that must
// never wait on it (a dialog's): such a thread gets the listing held now,
// and a listing older than its freshness starts a new one in the
// background. A print system that stops answering leaves the queues it
// listed last, marked as not answering, so a printer that was there is not
// taken for gone.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/print/queue_backend.h"

enum class PrnAnswerState { kNotAsked, kAnswering, kNotAnswering };

struct PrnQueueView {
  PrnAnswerState state = PrnAnswerState::kNotAsked;
  std::vector<PrnPrinter> queues;
  std::optional<std::string> defaultQueue;
};

class PrnQueueCache {
 public:
  // source lists the queues (bounded by the print system's own deadline).
  explicit PrnQueueCache(std::function<PrnQueueAnswer()> source, int fresh_ms = 2000);
  ~PrnQueueCache();  // waits for a listing in flight
  PrnQueueCache(const PrnQueueCache&) = delete;
  PrnQueueCache& operator=(const PrnQueueCache&) = delete;

  // The listing held now; never waits.
  PrnQueueView Now();
  // Lists now and keeps what it learns; the answer as listed (no queues
  // when the print system did not answer).
  PrnQueueAnswer ListNow();
  // Forgets every listing (a new backend), after a listing in flight ends.
  void Forget();
  // Waits until no listing is in flight (tests).
  void Settle();

 private:
  void Keep(const PrnQueueAnswer& answer);
  void Refresh();
  std::function<PrnQueueAnswer()> source_;
  const int fresh_ms_;
  std::mutex lock_;
  std::condition_variable idle_;
  PrnQueueView view_;
  int64_t listed_at_ = 0;  // monotonic ms of the last listing's end
  uint64_t generation_ = 0;
  bool refreshing_ = false;
  std::thread refresher_;
};
