/*
 * Checks that network access is refused before vek.conf sets a net id and granted once netid = 1
 * is set, and that the handshake calls answer 0 and only trace.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "maker/ports/sov_net.h"
#include "platform/kernel/config.h"
#include "toolframe/tests/scratch_root.h"

namespace {

TEST(SovNet, AccessNeedsANetId) {
  tftest::ScratchRoot root("vek-ports-test");
  EXPECT_EQ(SovNet_NetWark_Access_OKandMSG(0x55, 1, 0), 0);
  std::ofstream(root.dir() + "/vek.conf") << "[drives]\nC = .\n[network]\nnetid = 1\n";
  // The configuration is reread so the new net id is seen.
  Kernel_ConfigReload();
  EXPECT_EQ(SovNet_NetWark_Access_OKandMSG(0x55, 1, 0), 1);
  EXPECT_EQ(SovNet_NetWark_QueryHandShake(1), 0);
  SovNet_HandShake_OutMsg(0);
}

}  // namespace
