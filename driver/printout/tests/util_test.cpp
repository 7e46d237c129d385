// The stage's small services at their edges: the stop flag reads a
// machine's slot only once it was told which machine it prints for, and a
// temporary name whose renamed form is always taken gives up after its
// retries instead of looping, leaving no file behind; reads and writes at a
// position tell a file that ends early from one that cannot be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver/printout/prn_file_io.h"
#include "driver/printout/prn_util.h"
#include "platform/kernel/files.h"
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

TEST_F(StageUtil, ReadAndWriteAtAPositionWithTheirCodes) {
  const std::string path = dir_ + "/at.bin";
  std::ofstream(path) << "0123456789";
  HANDLE file = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_EQ(VekFile_WriteAt(file, 12, 2, "ab"), 0) << "beyond the end: the file grows";
  char got[16] = {};
  ASSERT_EQ(VekFile_ReadAt(file, 8, 6, got), 0);
  EXPECT_EQ(std::string(got, 6), std::string("89\0\0ab", 6));
  EXPECT_EQ(VekFile_ReadAt(file, 10, 6, got), -9082) << "the file ends first";
  EXPECT_EQ(VekFile_ReadAt(file, -1, 1, got), -9081);
  EXPECT_EQ(VekFile_WriteAt(file, -1, 1, "x"), -9911);
  CloseHandle(file);

  HANDLE reading = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(reading, INVALID_HANDLE_VALUE);
  EXPECT_EQ(VekFile_WriteAt(reading, 0, 1, "x"), -9912);
  CloseHandle(reading);
  HANDLE writing = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(writing, INVALID_HANDLE_VALUE);
  EXPECT_EQ(VekFile_ReadAt(writing, 0, 1, got), -9083);
  CloseHandle(writing);
  EXPECT_EQ(VekFile_ReadAt(INVALID_HANDLE_VALUE, 0, 1, got), -9081);
  EXPECT_EQ(VekFile_WriteAt(INVALID_HANDLE_VALUE, 0, 1, "x"), -9911);
}

TEST(StageSystem, NtFiveAndThePdfMachine) {
  EXPECT_EQ(DrvPrn_IsNT5(), 1);
  EXPECT_EQ(DrvPrn_IsPdfMachine(12003), 1);
  EXPECT_EQ(DrvPrn_IsPdfMachine(12001), 0);
}
