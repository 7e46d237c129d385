// Print settings inside a CAD file: the entry of the machine's device class
// with the highest number wins, and an exchange file of the wrong size is
// no entry at all.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "docprint/docjob/cad_entries.h"
#include "drawlib/whole_file.h"
#include "maker/devinfo/devinfo_writer.h"
#include "platform/kernel/process.h"
#include "toolframe/tests/scratch_root.h"

namespace {

constexpr int kMachineA = 601;  // series 8021
constexpr int kMachineB = 602;  // series 8551

std::map<std::string, std::string> g_entries;  // entry name -> exchange file bytes
std::vector<std::string> g_commands;

// Stands in for XCHGSTD: writes the entry's bytes into the exchange file.
int FakeExchange(const char* command_line) {
  g_commands.push_back(command_line);
  const std::vector<std::string> args = Kernel_SplitCommandLine(command_line);
  if (args.size() != 6 || args[4] != "/R") return 1;
  const auto found = g_entries.find(args[3]);
  if (found == g_entries.end()) return 3;
  return WholeFile_Write(args[5], found->second) ? 0 : 4;
}

std::string Entry(int machine_id, int marker, size_t size = sizeof(VekPrintCondition)) {
  VekPrintCondition c;
  std::memset(&c, 0, sizeof c);
  c.version_first = 300;
  c.machine_id = machine_id;
  c.copies = static_cast<uint8_t>(marker);
  std::string bytes(reinterpret_cast<const char*>(&c), sizeof c);
  bytes.resize(size, '\x55');
  return bytes;
}

class CadEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_.dir() + "/vek");
    const DevInfRow rows[] = {{kMachineA, 8021, 0, 2, 0, 0, "", 0, 1, ""},
                              {kMachineB, 8551, 0, 2, 0, 0, "", 0, 1, ""}};
    ASSERT_EQ(DevInf_WriteTable((root_.dir() + "/vek/DEVINFO.INI").c_str(), rows, 2), 1);
    g_entries.clear();
    g_commands.clear();
    CadPrn_SetRunner(&FakeExchange);
  }
  void TearDown() override { CadPrn_SetRunner(nullptr); }
  tftest::ScratchRoot root_{"vek-cadentry-test"};
};

TEST_F(CadEntries, TheHigherOfTwoMatchingEntriesWins) {
  g_entries["QUZVEK_PRN1"] = Entry(kMachineB, 1);
  g_entries["QUZVEK_PRN2"] = Entry(kMachineA, 2);
  g_entries["QUZVEK_PRN3"] = Entry(kMachineA, 3);
  g_entries["QUZVEK_PRN4"] = Entry(kMachineB, 4);
  VekPrintCondition out{};
  ASSERT_EQ(CadPrn_FindForDevice("C:\\a b.dxf", kMachineA, kCadKindDxf, &out), 1);
  EXPECT_EQ(+out.copies, 3);
  ASSERT_EQ(g_commands.size(), 4u);
  EXPECT_EQ(Kernel_SplitCommandLine(g_commands[0].c_str())[2], "C:\\a b.dxf");
}

// A document's name is outside input: quotes in it must not end its
// argument and make further ones (another entry, another exchange file).
TEST_F(CadEntries, ANameWithQuotesStaysOneArgument) {
  const char* name = "C:\\p\" QUZVEK_PRN2 /R \"C:\\x\\\" \"y.dxf";
  g_entries["QUZVEK_PRN1"] = Entry(kMachineA, 1);
  unsigned char buffer[2048];
  EXPECT_EQ(CadPrn_ReadEntry(name, kCadKindDxf, "QUZVEK_PRN1", buffer), 0);
  ASSERT_EQ(g_commands.size(), 1u);
  const std::vector<std::string> args = Kernel_SplitCommandLine(g_commands[0].c_str());
  ASSERT_EQ(args.size(), 6u) << g_commands[0];
  EXPECT_EQ(args[2], name);
  EXPECT_EQ(args[3], "QUZVEK_PRN1");
}

TEST_F(CadEntries, AnExchangeFileOfAnotherSizeIsNoEntry) {
  // A short file would leave the buffer's old bytes in place, to be taken
  // for a stored condition of the device.
  g_entries["QUZVEK_PRN1"] = Entry(kMachineA, 1, 2000);
  g_entries["QUZVEK_PRN2"] = Entry(kMachineA, 2, 2100);
  unsigned char buffer[2048];
  EXPECT_NE(CadPrn_ReadEntry("C:\\a.dxf", kCadKindDxf, "QUZVEK_PRN1", buffer), 0);
  VekPrintCondition out{};
  EXPECT_EQ(CadPrn_FindForDevice("C:\\a.dxf", kMachineA, kCadKindDxf, &out), 0);
}

TEST_F(CadEntries, TheMatchingEntrysPenSettingsAreRead) {
  g_entries["QUZVEK_PRN2"] = Entry(kMachineA, 2);
  g_entries["QUZVEK_TPRN2"] = "pens of entry 2";
  VekPrintCondition out{};
  ASSERT_EQ(CadPrn_FindForDeviceWithPens("C:\\a.dxf", kMachineA, kCadKindDwg, &out, "C:\\a.PSX"), 1);
  std::vector<unsigned char> pens;
  ASSERT_TRUE(WholeFile_Read("C:\\a.PSX", &pens));
  EXPECT_EQ(std::string(pens.begin(), pens.end()), "pens of entry 2");
  EXPECT_EQ(Kernel_SplitCommandLine(g_commands.back().c_str())[1], "/DWG");
}

}  // namespace
