// The passes of a job run in the test process: the progress they report.
#include <gtest/gtest.h>

#include <string>

#include <cstdint>

#include "driver/plot/drv_job.h"
#include "driver/plot/drv_pass.h"
#include "driver/plot/tests/drv_root_fixture.h"
#include "maker/drawdb/tests/generated_drawing.h"
#include "spooler/state/vek_state.h"

namespace {

class DrvPassTest : public DrvJobTest {
 protected:
  void SetUp() override {
    DrvJobTest::SetUp();
    ASSERT_EQ(VekState_StopGetInit(), 1);
  }
  void TearDown() override {
    VekState_StopGetTerm();
    DrvJobTest::TearDown();
  }
};

// Every pass steps the bar once per element, a pass with nothing to write
// (the fills' pass on a drawing without fills) too: the count ends at the
// total the job announced for the load and the two passes.
TEST_F(DrvPassTest, APassWithNothingToWriteStillStepsTheBar) {
  ASSERT_TRUE(Drv_WriteGeneratedDrawing(Data("GEN.DRW"), 600));
  Sheet("S", 103, "GEN.DRW", {"copies=0"});
  VekDrvJob job;
  job.variant = &kVekDrvVk;
  ASSERT_TRUE(VekDrv_RunJob(&job, Job("S.PMP", {{"GEN.DRW", "S"}}).c_str()));
  EXPECT_EQ(job.progress_total, 3 * 600);
  EXPECT_EQ(job.progress_count, job.progress_total);
}

// A drawing of several parts of the helpers' work, with texts among its
// lines, arcs and points: helped and unhelped, the same script byte for byte,
// the bar stepped as often.
TEST_F(DrvPassTest, HelpedPassesWriteTheScriptOfOneThread) {
  ASSERT_TRUE(Drv_WriteGeneratedDrawing(Data("GEN.DRW"), 30000));
  Sheet("S", 103, "GEN.DRW", {"copies=0"});
  std::string scripts[2];
  long steps[2] = {};
  for (int helped = 0; helped < 2; ++helped) {
    DraftRast_SetHelpedPassFrom(helped ? 1 : SIZE_MAX);
    VekDrvJob job;
    job.variant = &kVekDrvVk;
    const int done = VekDrv_RunJob(&job, Job("S.PMP", {{"GEN.DRW", "S"}}).c_str());
    DraftRast_SetHelpedPassFrom(kVekDrvHelpedPassFrom);
    ASSERT_TRUE(done);
    scripts[helped] = progrun::ReadFile(Data("S.PMP"));
    steps[helped] = job.progress_count;
  }
  EXPECT_GT(scripts[0].size(), 30000u * 20);
  EXPECT_EQ(scripts[1].size(), scripts[0].size());
  EXPECT_TRUE(scripts[1] == scripts[0]);
  EXPECT_EQ(steps[1], steps[0]);
}

}  // namespace
