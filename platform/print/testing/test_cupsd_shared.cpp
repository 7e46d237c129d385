// The one test scheduler of a test binary: started when a test first asks,
// stopped when the tests end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/print/testing/test_cupsd.h"

namespace {

// Null until a start succeeds, and again after the program ends.
std::unique_ptr<PrnTestCupsd> g_cupsd;
// The reason for a start that failed; it is reported to every later caller.
std::string g_startError;
// A start is tried at most once per binary: a failure is not retried, and later tests get the same
// answer.
bool g_tried = false;
// Guards all three values, since tests and the end listener may reach them from different threads.
std::mutex g_lock;

class StopAtEnd : public ::testing::EmptyTestEventListener {
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    std::lock_guard<std::mutex> g(g_lock);
    // The error log is printed only when some test failed.
    if (g_cupsd) g_cupsd->Stop(unit.Failed());
    g_cupsd.reset();
  }
};

}  // namespace

PrnTestCupsd* PrnTestCupsd_Shared(std::string* why, bool* must_fail) {
  std::lock_guard<std::mutex> g(g_lock);
  if (!g_tried) {
    g_tried = true;
    if (PrnTestCupsd::Available()) {
      auto cupsd = std::make_unique<PrnTestCupsd>();
      if (cupsd->Start({"vektest_a", "vektest_b"}, &g_startError)) {
        g_cupsd = std::move(cupsd);
        ::testing::UnitTest::GetInstance()->listeners().Append(new StopAtEnd);
      }
    } else {
      g_startError.clear();
    }
  }
  if (g_cupsd) return g_cupsd.get();
  // A missing cupsd is a skip unless VEK_REQUIRE_CUPSD=1, while a cupsd that exists but would not
  // start always fails.
  if (!PrnTestCupsd::Available()) {
    *why = "no /usr/sbin/cupsd: the test scheduler's tests are skipped";
    *must_fail = PrnTestCupsd::Required();
    if (*must_fail) *why += ", but VEK_REQUIRE_CUPSD=1 asks for them";
  } else {
    *why = "the test scheduler did not start: " + g_startError;
    *must_fail = true;
  }
  return nullptr;
}
