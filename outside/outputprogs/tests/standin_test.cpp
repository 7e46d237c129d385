/*
 * Checks that Standin_ScriptMid reads the machine id from a VEK_ID line only after DRVVKPRN_START,
 * and gives 0 for a non-number, a negative id, a missing start line or an empty script.
 */
#include <gtest/gtest.h>

#include "outside/outputprogs/standin.h"

namespace {

TEST(Standin, MachineOfTheScript) {
  EXPECT_EQ(Standin_ScriptMid("DRVVKPRN_START\r\nINITIALIZE_SECTION_START\r\nVEK_ID = 8651\r\n"), 8651);
  EXPECT_EQ(Standin_ScriptMid("DRVVKPRN_START\r\nVEK_ID = x\r\n"), 0);
  EXPECT_EQ(Standin_ScriptMid("DRVVKPRN_START\r\nVEK_ID = -3\r\n"), 0);
  EXPECT_EQ(Standin_ScriptMid("VEK_ID = 12\r\n"), 0);  // not a line start of a script
  EXPECT_EQ(Standin_ScriptMid(""), 0);
}

}  // namespace
