// The spooler's slot written from its list: the head job's state and first
// sheet name, or an empty slot without a job.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "spooler/reservations/state_slot.h"
#include "spooler/reservations/tests/queue_fixture.h"
#include "spooler/state/vek_state.h"

using QueueStateSlot = QueueTest;

TEST_F(QueueStateSlot, HeadNodeFillsTheSlot) {
  ::setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
  ASSERT_EQ(VekPipe_CreateSem_VekState(), 1);
  VekState* block = VekState_Alloc();
  ASSERT_NE(block, nullptr);
  VekSheetJob* job = MakeJob("0123456789012345678901234567890123456789");  // a 40-byte name is cut
  ASSERT_EQ(VekQueue_Add(0, job), 1);
  VekQueue_SetState(1, kVekJobPrinting);
  VekState_SetSlot(0, 101, VekQueue_JobNode(1));
  const int slot = VekState_FindSlot(block, 101);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(block->slots[slot].state, kVekJobPrinting);
  EXPECT_EQ(std::string(block->slots[slot].sheet_name), "0123456789012345678901234567890123");
  VekState_SetSlot(0, 101, nullptr);
  EXPECT_EQ(block->slots[slot].state, 0);
  EXPECT_EQ(block->slots[slot].sheet_name[0], 0);
  VekState_Free();
  VekState_CloseSem();
  ::unsetenv("VEK_RUNDIR");
}
