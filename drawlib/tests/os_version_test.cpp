/*
 * Checks Os_GetVersion's fixed answers, that null outputs are accepted, and that Os_IsNTCached
 * gives 1 on repeated calls.
 */
#include <gtest/gtest.h>

#include "drawlib/os_version.h"

namespace {

TEST(OsVersion, ReportsTheNtLineAndTakesAnyOutputsMissing) {
  DWORD major = 0, minor = 0, build = 0, platform = 0;
  // Pre-filled so the empty result shows the call wrote it.
  char service_pack[128] = "x";
  EXPECT_EQ(Os_GetVersion(&major, &minor, &build, &platform, service_pack), 0);
  EXPECT_EQ(major, 5u);
  EXPECT_EQ(minor, 1u);
  EXPECT_EQ(build, 2600u);
  EXPECT_EQ(platform, 2u);
  EXPECT_STREQ(service_pack, "");
  EXPECT_EQ(Os_GetVersion(nullptr, nullptr, &build, nullptr, nullptr), 0);
  EXPECT_EQ(Os_IsNTCached(), 1);
  EXPECT_EQ(Os_IsNTCached(), 1);
}

}  // namespace
