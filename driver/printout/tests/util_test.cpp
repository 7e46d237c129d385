// The stage's small services at their edges: the stop flag reads a
// machine's slot only once it was told which machine it prints for, and a
// temporary name whose renamed form is always taken gives up after its
// retries instead of looping, leaving no file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver/printout/prn_util.h"
#include "driver/printout/tests/stage_root.h"
#include "spooler/state/vek_state.h"

class StageUtil : public StageRoot {};

TEST_F(StageUtil, StopFlagIsReadOnlyForTheMachineSetAfterOpening) {
  ASSERT_EQ(VekState_StopGetInit(), 1);
  ASSERT_LT(VekState_ClaimSlot(101), VEKSTATE_SLOTS);
  ASSERT_EQ(VekState_StopSet(101, 1), 1);

  EXPECT_EQ(DrvStop_Get(), 0) << "not open";
  DrvStop_SetId(101);  // not open yet: forgotten
  DrvStop_Open();
  EXPECT_EQ(DrvStop_Get(), 0) << "open, no machine: id 0";
  DrvStop_SetId(101);
  EXPECT_EQ(DrvStop_Get(), 1);
  DrvStop_SetId(-1);
  EXPECT_EQ(DrvStop_Get(), 0);
  DrvStop_SetId(101);
  DrvStop_Close();
  EXPECT_EQ(DrvStop_Get(), 0) << "closed: the id is forgotten";
  DrvStop_Open();
  EXPECT_EQ(DrvStop_Get(), 0);
  DrvStop_Close();

  // The stage's close closed the view this test opened too.
  ASSERT_EQ(VekState_StopGetInit(), 1);
  VekState_StopSet(101, 0);
  VekState_StopGetTerm();
}

TEST_F(StageUtil, TempNameWithEveryRenamedNameTakenGivesUp) {
  const std::string folder = dir_ + "/taken";
  std::filesystem::create_directories(folder);
  // Every "PG<hex>.PS" a temporary "PG<hex>.TMP" could be renamed to.
  for (unsigned n = 1; n <= 0xFFFF; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/PG%04X.PS", n);
    std::ofstream(folder + name);
  }
  char out[MAX_PATH] = "untouched";
  EXPECT_EQ(VekFile_MakeTempName(folder.c_str(), "PG", "PS", out), -9703);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    EXPECT_NE(e.path().extension(), ".TMP") << e.path();
    ++files;
  }
  EXPECT_EQ(files, 0xFFFFu);
}
