/*
 * Checks in a scratch root whose configuration sets net id 3 and a drive C. Indexes 0 and 3 are
 * measured, and index 2 answers the largest long value. A test override replaces index 3's answer
 * until a negative value clears it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "maker/drivefree/drive_rest.h"
#include "platform/kernel/config.h"
#include "toolframe/tests/scratch_root.h"

namespace {

TEST(DriveRest, OwnComputerMeasuredOthersUnknown) {
  tftest::ScratchRoot root("vek-drivefree-test");
  std::ofstream(root.dir() + "/vek.conf") << "[drives]\nC = .\n[network]\nnetid = 3\n";
  Kernel_ConfigReload();
  long total = -1, room = -1, third = -1;
  ASSERT_EQ(VekApCal_DriveRest_Rep(-1, 0, 24, &total, &room, &third), 0);
  EXPECT_GT(room, 0);
  EXPECT_GE(total, room);
  EXPECT_EQ(third, 0);
  long own_room = -1;
  ASSERT_EQ(VekApCal_DriveRest_Rep(-1, 3, 24, &total, &own_room, &third), 0);
  EXPECT_GT(own_room, 0);
  ASSERT_EQ(VekApCal_DriveRest_Rep(-1, 2, 24, &total, &room, &third), 0);
  EXPECT_EQ(room, 2147483647);
  VekApCal_SetDriveRestForTests(3, 250);
  ASSERT_EQ(VekApCal_DriveRest_Rep(-1, 3, 24, &total, &room, &third), 0);
  EXPECT_EQ(room, 250);
  VekApCal_SetDriveRestForTests(3, -1);
  ASSERT_EQ(VekApCal_DriveRest_Rep(-1, 3, 24, &total, &room, &third), 0);
  EXPECT_NE(room, 250);
}

}  // namespace
