// The passes of a job run in the test process: the progress they report.
#include <gtest/gtest.h>

#include <string>

#include "driver/plot/drv_job.h"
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

}  // namespace
