// The passes of a job run in the test process: the progress they report.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "driver/plot/drv_job.h"
#include "driver/plot/drv_pass.h"
#include "driver/plot/tests/drv_root_fixture.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "maker/drawdb/records.h"
#include "maker/drawdb/tests/generated_drawing.h"
#include "maker/idlist/idl_terms.h"
#include "spooler/state/vek_state.h"

namespace {

// Where the pen block (the pen terms) lies in a print sheet file.
constexpr int kPenBlock = 762;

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

// A pasted image is printed by its layer as a face is: a sheet whose pen
// terms print layer 1 alone writes the image of layer 1 and leaves that of
// layer 5 off, however the image has no pen.
TEST_F(DrvPassTest, PastedImagesOfALayerTheSheetLeavesOffAreNotWritten) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 200, 200);
  for (const int16_t layer : {1, 5}) {
    DrawDbBytes paste = DrawDb_PasteRecord(100, 100, "C:\\data\\L" + std::to_string(layer) + ".BMP", 0, 0, 0);
    std::memcpy(paste.data() + 2, &layer, 2);
    DrawDb_Append(&d, paste);
  }
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 2);
  std::string error;
  ASSERT_TRUE(DrawDb_Save(Data("LAYERS.DRW"), d, &error)) << error;
  Sheet("S", 103, "LAYERS.DRW", {"copies=0"});
  {
    // One layer-and-pen row: layer 1, every pen, VEK pen 1.
    std::fstream ps(Data("S.PS"), std::ios::in | std::ios::out | std::ios::binary);
    const int16_t row[3] = {1, 0, 1};
    ps.seekp(kPenBlock + kIdlLayPenCount);
    ps.put(1);
    ps.seekp(kPenBlock + kIdlLayPenTable);
    ps.write(reinterpret_cast<const char*>(row), sizeof row);
  }
  VekDrvJob job;
  job.variant = &kVekDrvVk;
  ASSERT_TRUE(VekDrv_RunJob(&job, Job("S.PMP", {{"LAYERS.DRW", "S"}}).c_str()));
  const std::string script = progrun::ReadFile(Data("S.PMP"));
  EXPECT_NE(script.find("L1.BMP"), std::string::npos) << script.substr(0, 3000);
  EXPECT_EQ(script.find("L5.BMP"), std::string::npos) << script.substr(0, 3000);
}

}  // namespace
