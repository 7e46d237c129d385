// The queue listing held for threads that never wait: a listing that hangs
// holds none of them, and a print system that stops answering leaves the
// queues it listed last.
#include "platform/print/queue_cache.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A print system whose every listing waits until the test lets it answer.
class HeldSource {
 public:
  PrnQueueAnswer List() {
    std::unique_lock<std::mutex> hold(lock_);
    ++asked_;
    let_go_.wait(hold, [this] { return answers_ > 0; });
    --answers_;
    return next_;
  }
  void Answer(PrnQueueAnswer answer) {
    std::lock_guard<std::mutex> hold(lock_);
    next_ = std::move(answer);
    ++answers_;
    let_go_.notify_all();
  }
  int Asked() {
    std::lock_guard<std::mutex> hold(lock_);
    return asked_;
  }

 private:
  std::mutex lock_;
  std::condition_variable let_go_;
  PrnQueueAnswer next_;
  int answers_ = 0, asked_ = 0;
};

PrnQueueAnswer Queues(std::initializer_list<const char*> names, bool answered = true) {
  PrnQueueAnswer answer;
  answer.answered = answered;
  for (const char* name : names) {
    PrnPrinter p;
    p.kind = PrnKind::Queue;
    p.name = p.queue = name;
    answer.queues.push_back(p);
  }
  if (answered && names.size()) answer.defaultQueue = *names.begin();
  return answer;
}

std::vector<std::string> Names(const std::vector<PrnPrinter>& queues) {
  std::vector<std::string> out;
  for (const PrnPrinter& p : queues) out.push_back(p.name);
  return out;
}

TEST(PrnQueueCache, AHangingListingHoldsNoneThatNeverWaitsAndSilenceKeepsTheLastQueues) {
  HeldSource source;
  PrnQueueCache cache([&source] { return source.List(); }, 0);  // every look is stale

  // Nothing listed yet, and the listing hangs: the answer is at once empty.
  PrnQueueView view = cache.Now();
  EXPECT_EQ(view.state, PrnAnswerState::kNotAsked);
  EXPECT_TRUE(view.queues.empty());
  EXPECT_EQ(cache.Now().state, PrnAnswerState::kNotAsked);  // one listing in flight, not a second
  source.Answer(Queues({"lp1", "lp2"}));
  cache.Settle();
  EXPECT_EQ(source.Asked(), 1);
  view = cache.Now();  // starts the next listing, which hangs again
  EXPECT_EQ(view.state, PrnAnswerState::kAnswering);
  EXPECT_EQ(Names(view.queues), (std::vector<std::string>{"lp1", "lp2"}));
  EXPECT_EQ(view.defaultQueue, "lp1");

  // The print system stops answering: the queues known stay, marked so.
  source.Answer(Queues({}, false));
  cache.Settle();
  view = cache.Now();  // starts another listing
  EXPECT_EQ(view.state, PrnAnswerState::kNotAnswering);
  EXPECT_EQ(Names(view.queues), (std::vector<std::string>{"lp1", "lp2"}));

  // A thread that waits gets the listing as it is: none.
  std::vector<PrnPrinter> listed(1);
  std::thread lister([&] { listed = cache.ListNow().queues; });
  source.Answer(Queues({}, false));
  source.Answer(Queues({}, false));
  lister.join();
  cache.Settle();
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(Names(cache.Now().queues), (std::vector<std::string>{"lp1", "lp2"}));

  // Answering again, it is believed again.
  source.Answer(Queues({"lp3"}));
  cache.Settle();
  view = cache.Now();
  EXPECT_EQ(view.state, PrnAnswerState::kAnswering);
  EXPECT_EQ(Names(view.queues), (std::vector<std::string>{"lp3"}));
  source.Answer(Queues({"lp3"}));  // the listing the last look started
}

TEST(PrnQueueCache, AFreshListingIsNotRepeated) {
  HeldSource source;
  PrnQueueCache cache([&source] { return source.List(); }, 60000);
  source.Answer(Queues({"lp1"}));
  cache.Now();
  cache.Settle();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Names(cache.Now().queues), (std::vector<std::string>{"lp1"}));
  EXPECT_EQ(source.Asked(), 1);
  cache.Forget();
  EXPECT_EQ(cache.Now().state, PrnAnswerState::kNotAsked);
  source.Answer(Queues({"lp2"}));
  cache.Settle();
  EXPECT_EQ(Names(cache.Now().queues), (std::vector<std::string>{"lp2"}));
}

}  // namespace
