/*
 * Tests the progress values the controller posts to the driver window held in a machine's state
 * slot. RastCtl_ProgressValue turns a step counter and a pass count into a value from 0 to 25.
 * RastCtl_ProgressStart takes a job, and each RastCtl_Progress call posts WM_COMMAND with
 * kRastCtlProgressCommand. Most tests pass Record in place of the real post and compare g_posts.
 * The last test posts through a real window and reads its queue.
 */
#include "raster/rastctl/progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/system.h"
#include "platform/user/message.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"
#include "raster/rastimg/tests/rast_image_fixture.h"
#include "spooler/state/vek_state.h"

namespace {

// One captured post; the defaulted == lets whole vectors of posts be compared.
struct Post {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const Post&) const = default;
};
// Global because Record is a plain function with no context; SetUp clears it before each test.
std::vector<Post> g_posts;
void Record(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  g_posts.push_back({window, message, wparam, lparam});
}

class RastCtlProgressTest : public rastimgtest::RastImgFiles {
 protected:
  void SetUp() override {
    g_posts.clear();
    ASSERT_EQ(VekState_StopGetInit(), 1);
  }
  void TearDown() override { VekState_StopGetTerm(); }
  static RasterJob Job(long passes, int pass, int thread) {
    RasterJob job;
    job.record.print.machine_id = 8651;
    job.totalPasses = passes;
    job.pass = pass;
    job.thread = static_cast<uint16_t>(thread);
    return job;
  }
  // The lParams of the posts, each checked to be WM_COMMAND 4503 to the window.
  static std::vector<LPARAM> Values(HWND window) {
    std::vector<LPARAM> values;
    for (const Post& p : g_posts) {
      EXPECT_EQ(p.window, window);
      EXPECT_EQ(p.message, static_cast<UINT>(WM_COMMAND));
      EXPECT_EQ(p.wparam, kRastCtlProgressCommand);
      values.push_back(p.lparam);
    }
    return values;
  }
};

}  // namespace

// Worked examples: 2 of 3 gives 2/15 x 25 = 3.33, so 3; 1 of 7 gives 0.71, so 0; zero passes gives
// 0 with no division.
TEST(RastCtlProgressValue, RealArithmetic) {
  // d = trunc(counter / (5 x passes) x 25)
  const long cases[][3] = {{0, 1, 0}, {1, 1, 5}, {5, 1, 25}, {1, 3, 1}, {2, 3, 3}, {15, 3, 25}, {1, 7, 0}, {3, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(RastCtl_ProgressValue(c[0], c[1]), c[2]) << c[0] << " of " << c[1];
}

// With two processors thread 2 is the last one, so it is the thread that posts.
TEST_F(RastCtlProgressTest, TheLastThreadPostsZeroThenTheValuePerStep) {
  Kernel_ScopedProcessorCount cpus(2);
  ASSERT_LT(VekState_ClaimSlot(8651), VEKSTATE_SLOTS);
  ASSERT_EQ(VekState_SetDrvWindow(8651, 0x4711), 1);

  // Pass 2 of 3: the counter runs 6 to 10.
  RastCtlProgress p = RastCtl_ProgressStart(Job(3, 2, 2), Record);
  for (int step = 0; step < 5; ++step) RastCtl_Progress(&p);
  // Counters 6 to 10 of 15 give 10, 11.67, 13.33, 15 and 16.67, truncated; each value follows a 0.
  EXPECT_EQ(Values(0x4711), (std::vector<LPARAM>{0, 10, 0, 11, 0, 13, 0, 15, 0, 16}));

  // Thread 1 of two processors reports nothing; neither does a job without passes.
  g_posts.clear();
  for (const RasterJob& job : {Job(3, 2, 1), Job(0, 1, 2)}) {
    RastCtlProgress q = RastCtl_ProgressStart(job, Record);
    RastCtl_Progress(&q);
  }
  EXPECT_TRUE(g_posts.empty());

  // Pass 1 of 7: the first step's value is 0 and is not posted twice.
  RastCtlProgress r = RastCtl_ProgressStart(Job(7, 1, 2), Record);
  // Counter 1 of 35 truncates to 0, which is posted once rather than as both the leading 0 and the
  // value.
  RastCtl_Progress(&r);
  EXPECT_EQ(Values(0x4711), (std::vector<LPARAM>{0}));
  // Clearing the window keeps it from reaching later tests that use slot 8651.
  VekState_SetDrvWindow(8651, 0);
}

// Machine 8653 has no slot, and 8652 has a slot with no window; neither posts.
TEST_F(RastCtlProgressTest, NothingWithoutASlotOrWindow) {
  Kernel_ScopedProcessorCount cpus(1);
  RasterJob job = Job(1, 1, 1);
  job.record.print.machine_id = 8653;  // no slot claimed
  RastCtlProgress p = RastCtl_ProgressStart(job, Record);
  RastCtl_Progress(&p);
  ASSERT_LT(VekState_ClaimSlot(8652), VEKSTATE_SLOTS);  // a slot, no window
  job.record.print.machine_id = 8652;
  p = RastCtl_ProgressStart(job, Record);
  RastCtl_Progress(&p);
  EXPECT_TRUE(g_posts.empty());
}

TEST_F(RastCtlProgressTest, PostsReachTheDriverWindow) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "RastCtlProgressTest";
  RegisterClassExA(&wc);
  const HWND window = CreateWindowExA(0, "RastCtlProgressTest", "driver", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_NE(window, 0u);
  Kernel_ScopedProcessorCount cpus(1);
  ASSERT_LT(VekState_ClaimSlot(8651), VEKSTATE_SLOTS);
  ASSERT_EQ(VekState_SetDrvWindow(8651, window), 1);
  // The whole of pass 1 of 1 through the window layer's post.
  RastCtlProgress p = RastCtl_ProgressStart(Job(1, 1, 1));
  for (int step = 0; step < 5; ++step) RastCtl_Progress(&p);
  std::vector<LPARAM> values;
  MSG m;
  while (PeekMessageA(&m, window, 0, 0, PM_REMOVE)) {
    EXPECT_EQ(m.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(m.wParam, kRastCtlProgressCommand);
    values.push_back(m.lParam);
  }
  // Pass 1 of 1 runs the counter 1 to 5 of 5, giving 5, 10, 15, 20 and 25.
  EXPECT_EQ(values, (std::vector<LPARAM>{0, 5, 0, 10, 0, 15, 0, 20, 0, 25}));
  VekState_SetDrvWindow(8651, 0);
  DestroyWindow(window);
}
