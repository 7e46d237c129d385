/*
 * Tests [ports] reading. It covers which line forms are kept, the port code per machine and net
 * id, LAN addresses packed and split, the interface record, and the machines a newly initialised
 * root attaches. Each fixture test writes a vek.conf with netid 1 and its own [ports] lines, then
 * reloads the configuration.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "maker/ports/sov_ports.h"
#include "maker/settings/root.h"
#include "maker/settings/settings.h"
#include "platform/kernel/config.h"
#include "toolframe/tests/scratch_root.h"

namespace {

class SovPortsTest : public ::testing::Test {
 protected:
  void Conf(const std::string& ports) {
    // netid = 1 matches the net id 1 that the tests pass as this computer's.
    std::ofstream(root_.dir() + "/vek.conf") << "[drives]\nC = .\n[network]\nnetid = 1\n[ports]\n" << ports;
    Kernel_ConfigReload();
  }
  tftest::ScratchRoot root_{"vek-sovports-test"};
};

TEST_F(SovPortsTest, EachLineFormIsReadAndMalformedOnesAreSkipped) {
  // Only 101, 102 and 103 are kept. 104 lacks an address, 105 has port 0, 106 an unknown kind, x7
  // a non-numeric key, 108 a part over 255 and 109 an extra word.
  Conf("101 = LAN 1 127.0.0.1\n102 = com 1\n103 = LPT 4\n"
       "104 = LAN 2\n105 = COM 0\n106 = PRN 1\nx7 = LPT 1\n108 = LAN 3 300.1.1.1\n109 = LPT 2 extra\n");
  auto lines = SovPorts_Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].mid, 101);
  EXPECT_EQ(lines[0].kind, SovPortKind::Lan);
  EXPECT_EQ(lines[0].address, "127.0.0.1");
  EXPECT_EQ(lines[1].kind, SovPortKind::Com);
  EXPECT_EQ(lines[2].kind, SovPortKind::Lpt);
  EXPECT_EQ(lines[2].number, 4);
}

TEST_F(SovPortsTest, WhereGivesMinusThePortOnThisComputerOnly) {
  Conf("102 = COM 1\n8651 = LAN 2 127.0.0.2\n");
  // Machine 102 sits on COM 1 and answers -1; 8651 on LAN 2 answers -2.
  EXPECT_EQ(SovGetWhereVEKDevice(102, 1), -1);
  EXPECT_EQ(SovGetWhereVEKDevice(8651, 1), -2);
  EXPECT_EQ(SovGetWhereVEKDevice(8651, 2), 0);  // another computer's net id
  EXPECT_EQ(SovGetWhereVEKDevice(103, 1), 0);   // not listed
}

TEST_F(SovPortsTest, LanPortsGiveTheirAddressInFourParts) {
  // 106 repeats port 1 with the same address and is kept. 107 gives port 4 another address and is
  // skipped. 108 to 110 have three parts, five parts and an empty part.
  Conf("101 = LAN 1 127.0.0.1\n102 = COM 3\n103 = LPT 2\n104 = LAN 4 192.168.10.254\n105 = LAN 5 0.0.0.0\n"
       "106 = LAN 1 127.0.0.1\n107 = LAN 4 10.0.0.9\n108 = LAN 6 1.2.3\n109 = LAN 6 1.2.3.4.5\n110 = LAN 6 1..2.3\n");
  struct Case {
    int port;
    int32_t lan;
    int parts[4];
  };
  const Case cases[] = {
      {1, 1, {127, 0, 0, 1}},      // two machines on one port share its address
      {4, 4, {192, 168, 10, 254}}, // 107's other address for port 4 is skipped
      {5, 5, {0, 0, 0, 0}},        // listed, but no usable address
      {2, 0, {0, 0, 0, 0}},        // an LPT port is no LAN port
      {3, 0, {0, 0, 0, 0}},        // nor a COM port
      {6, 0, {0, 0, 0, 0}},        // only malformed addresses
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    // All ones, so the test sees that a miss clears the address to 0.
    uint32_t address = 0xFFFFFFFF;
    EXPECT_EQ(SovPort_PortNo_LPT2LAN(c.port, &address), c.lan);
    // For a miss, lan is 0, and port 0 also gives address 0.
    EXPECT_EQ(SovPort_LanPorts_GetIPadrs(c.lan), address);
    int a = -1, b = -1, cc = -1, d = -1;
    ASSERT_EQ(SovPort_LanPorts_AnalyzeIPadrs(address, &a, &b, &cc, &d), 0);
    EXPECT_EQ((std::vector<int>{a, b, cc, d}), std::vector<int>(c.parts, c.parts + 4));
  }
  EXPECT_EQ(SovPort_LanPorts_GetIPadrs(5), 0u);
  EXPECT_EQ(SovPort_PortNo_LPT2LAN(1, nullptr), 1);
  int a = 7;
  // b is null, so nothing is written and a, passed three times, stays 7.
  EXPECT_EQ(SovPort_LanPorts_AnalyzeIPadrs(0x01020304u, &a, nullptr, &a, &a), -1);
  EXPECT_EQ(a, 7);
  // The machine whose line clashed is not placed at all, so its jobs go
  // nowhere rather than to another address's printer.
  EXPECT_EQ(SovGetWhereVEKDevice(107, 1), 0);
  EXPECT_EQ(SovGetWhereVEKDevice(106, 1), -1);
}

TEST_F(SovPortsTest, InterfaceRecordOfAnOccupiedPort) {
  Conf("8651 = LAN 2 127.0.0.2\n");
  unsigned char record[kSovIfRecordSize];
  for (int code : {-2, 2}) {
    // The 0xAA fill shows what is written: every byte becomes 0 except 22..25, which hold 2.
    std::memset(record, 0xAA, sizeof record);
    ASSERT_EQ(SovGetLocalIFDevice(2, code, kSovIfRecordSize, record), 0) << code;
    int32_t value;
    std::memcpy(&value, record + kSovIfValueOffset, 4);
    EXPECT_EQ(value, 2);
    for (int i = 0; i < kSovIfRecordSize; ++i)
      if (i < 22 || i >= 26) {
        ASSERT_EQ(record[i], 0) << i;
      }
  }
  std::memset(record, 0xAA, sizeof record);
  // Port 3 is not listed, code 0 is no port, kind 1 is not asked, and size 20 is below 26.
  // record[0] still 0xAA shows nothing was written.
  EXPECT_EQ(SovGetLocalIFDevice(2, 3, kSovIfRecordSize, record), 1);
  EXPECT_EQ(SovGetLocalIFDevice(2, 0, kSovIfRecordSize, record), 1);  // "not attached" is no port
  EXPECT_EQ(SovGetLocalIFDevice(1, 2, kSovIfRecordSize, record), 1);
  EXPECT_EQ(SovGetLocalIFDevice(2, 2, 20, record), 1);
  EXPECT_EQ(record[0], 0xAA);
}

}  // namespace

namespace {

// Expects the configuration of a root made by VekRoot_Init to place machine 102 on port 1 and 8651
// on port 2 under the root's own net id.
TEST(SovPortsRoot, ANewRootAttachesThePlotterAndTheRipDevice) {
  tftest::ScratchRoot scratch("vek-sovports-root");
  std::string dir = scratch.dir() + "/root";
  std::string message;
  ASSERT_EQ(VekRoot_Init(dir.c_str(), &message), 0) << message;
  // The reload after setting VEK_ROOT is what makes the queries read the new root's configuration.
  setenv("VEK_ROOT", dir.c_str(), 1);
  Kernel_ConfigReload();
  USHORT own = 0;
  ASSERT_TRUE(VekIni_SovGetNetID(&own));
  EXPECT_EQ(SovGetWhereVEKDevice(102, own), -1);
  EXPECT_EQ(SovGetWhereVEKDevice(8651, own), -2);
  unsigned char record[kSovIfRecordSize];
  EXPECT_EQ(SovGetLocalIFDevice(2, -2, kSovIfRecordSize, record), 0);
}

}  // namespace
