/*
 * Keeps the latest queue listing behind one mutex, so a caller that must not block reads it
 * through Now. When the listing is stale or was never asked for, Now starts a background thread
 * that lists through ListNow and then clears refreshing_ and wakes idle_. Forget and Settle wait
 * on idle_ for that flag, and Forget bumps generation_ so a listing begun before it is thrown
 * away.
 */
#include "platform/print/queue_cache.h"

#include <time.h>

namespace {

int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

PrnQueueCache::PrnQueueCache(std::function<PrnQueueAnswer()> source, int fresh_ms)
    : source_(std::move(source)), fresh_ms_(fresh_ms) {}

PrnQueueCache::~PrnQueueCache() {
  Settle();
  if (refresher_.joinable()) refresher_.join();
}

PrnQueueView PrnQueueCache::Now() {
  std::lock_guard<std::mutex> hold(lock_);
  // With fresh_ms_ at 2000, a listing kept at 10000 ms is reused up to 11999 ms and refreshed from
  // 12000 ms on.
  const bool stale = view_.state == PrnAnswerState::kNotAsked || NowMs() - listed_at_ >= fresh_ms_;
  if (stale && !refreshing_) {
    // The thread before has ended its work: it cleared refreshing_ last.
    if (refresher_.joinable()) refresher_.join();
    refreshing_ = true;
    refresher_ = std::thread([this] { Refresh(); });
  }
  return view_;
}

PrnQueueAnswer PrnQueueCache::ListNow() {
  uint64_t generation;
  {
    std::lock_guard<std::mutex> hold(lock_);
    generation = generation_;
  }
  // source_ runs without the lock, so a slow print system never blocks Now.
  PrnQueueAnswer answer = source_();
  std::lock_guard<std::mutex> hold(lock_);
  if (generation == generation_) Keep(answer);  // not for a backend forgotten meanwhile
  return answer;
}

void PrnQueueCache::Forget() {
  std::unique_lock<std::mutex> hold(lock_);
  idle_.wait(hold, [this] { return !refreshing_; });
  ++generation_;
  view_ = PrnQueueView();
  listed_at_ = 0;
}

void PrnQueueCache::Settle() {
  std::unique_lock<std::mutex> hold(lock_);
  idle_.wait(hold, [this] { return !refreshing_; });
}

void PrnQueueCache::Keep(const PrnQueueAnswer& answer) {
  listed_at_ = NowMs();
  if (!answer.answered) {
    view_.state = PrnAnswerState::kNotAnswering;
    return;
  }
  view_.state = PrnAnswerState::kAnswering;
  view_.queues = answer.queues;
  view_.defaultQueue = answer.defaultQueue;
}

void PrnQueueCache::Refresh() {
  ListNow();
  std::lock_guard<std::mutex> hold(lock_);
  refreshing_ = false;
  idle_.notify_all();
}
