// The placement's questions about a machine go to the device information
// library and the device definitions of the suite root by default.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "drawlib/device_def_writer.h"
#include "maker/devinfo/devinfo_writer.h"
#include "platform/kernel/config.h"
#include "toolframe/placement/tests/placement_fixture.h"

namespace {

// Points the suite root at a fresh temporary directory, so the machine lookups read only the files
// each test writes there.
class MachineFromRoot : public PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    // Removes any installed answer, so VekPrn_PenRast asks the device information library.
    VekPrn_SetPenRastQuery(nullptr);
    char pattern[] = "/tmp/vek-placement-XXXXXX";
    // mkdtemp rewrites the X's in place, which is why pattern is a writable array.
    dir_ = mkdtemp(pattern);
    std::filesystem::create_directories(dir_ + "/vek");
    std::filesystem::create_directories(dir_ + "/run");
    std::ofstream(dir_ + "/vek.conf") << "[drives]\nC = .\n";
    setenv("VEK_ROOT", dir_.c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    // Reloads so that later reads use the temporary root.
    Kernel_ConfigReload();
  }
  void TearDown() override {
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    // Reloads after unsetting, so tests that follow see the default configuration again.
    Kernel_ConfigReload();
    std::filesystem::remove_all(dir_);
    PlacementTest::TearDown();
  }
  std::string dir_;
};

TEST_F(MachineFromRoot, PenDevicesArePlacedWithoutMargins) {
  const DevInfRow rows[] = {
      {102, 61, 0, 1, 1, 0, nullptr, 0, 0, nullptr},
      {8651, 8551, 0, 2, 1, 1, nullptr, 0, 0, nullptr},
  };
  const std::string table = dir_ + "/vek/DEVINFO.INI";
  ASSERT_EQ(DevInf_WriteTable(table.c_str(), rows, 2), 1);
  Drawing(100, 200, -3);
  struct Case {
    int mid;
    double margin;
  } cases[] = {{102, 0}, {8651, 15}, {4242, 15}};
  for (const Case& c : cases) {
    sheet_.machine_id = c.mid;
    ASSERT_EQ(VekPrn_ScaleSetup(&sheet_, nullptr), 0);
    EXPECT_EQ(double{sheet_.margin_x}, c.margin) << c.mid;
    EXPECT_EQ(double{sheet_.margin_y}, c.margin) << c.mid;
  }
}

TEST_F(MachineFromRoot, OutputKindFromTheDeviceDefinition) {
  VekMachiMachine machines[3] = {};
  machines[0].mid = 7001;
  machines[0].def.common.output_kind = 4;
  machines[1].mid = 8042;
  machines[1].def.common.output_kind = 5;
  machines[2].mid = 7003;
  machines[2].def.common.output_kind = 3;
  ASSERT_EQ(VekMachi_WriteFiles((dir_ + "/vek").c_str(), machines, 3), 1);

  // -7001 finds the definition of 7001 through its absolute id.
  EXPECT_EQ(VekPrn_MachineOutputKind(-7001), 4);
  EXPECT_EQ(VekPrn_MachineOutputKind(8042), 5);
  EXPECT_EQ(VekPrn_MachineOutputKind(4242), -1);
  int m[4] = {-1, -1, -1, -1};
  // Kind 4 with an id below 1 in orientation 2 gives m2 = 13.
  VekPrn_MachineMargins(-7001, 2, &m[0], &m[1], &m[2], &m[3]);
  EXPECT_EQ(m[1], 13);
  // 8042 is one of the two kind-5 ids whose m3 is 14.
  VekPrn_MachineMargins(8042, 1, &m[0], &m[1], &m[2], &m[3]);
  EXPECT_EQ(m[2], 14);
  // Kind 3 has no rule, so all four margins are 0.
  VekPrn_MachineMargins(7003, 1, &m[0], &m[1], &m[2], &m[3]);
  EXPECT_EQ(m[0] + m[1] + m[2] + m[3], 0);

  // An entered machine answers without its definition.
  VekPrn_SetMachineOutputKind(8042, -1);
  // The table entry takes precedence over the definition written above, so the machine answers as
  // undefined.
  EXPECT_EQ(VekPrn_MachineOutputKind(8042), -1);
}

}  // namespace
