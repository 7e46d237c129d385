/*
 * Tests the machine id helpers against files written into the temporary device root that
 * DeviceRootTest provides. The fixture creates the sheets folder and sets the DMY_PEN.BIN path the
 * lookup is expected to read. The model-file test writes that file first, while the missing-file
 * test relies on it being absent. The id-table test needs no files, and the output-class test
 * writes machine definitions with the wanted output kinds before it queries them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "drawlib/tests/device_fixture.h"
#include "tools/machines/machine_ids.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class MachineIdsTest : public DeviceRootTest {
 protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    std::filesystem::create_directories(root_.dir() + "/sheets");
    dmy_pen_ = root_.dir() + "/sheets/DMY_PEN.BIN";
  }
  std::string dmy_pen_;
};

TEST_F(MachineIdsTest, ModelCodeFromTheModelFile) {
  // Key 5001 appears twice to show that the first record wins. 7777 comes last so that it can be
  // cut short below.
  const VekDmyPenEntry entries[] = {{5001, 8551}, {5002, 8553}, {5001, 61}, {102, 61}, {7777, 17}};
  ASSERT_EQ(VekPrn_DmyPenWrite(dmy_pen_.c_str(), entries, 5), 1);
  EXPECT_EQ(VekDev_ModelCode(5001), 8551);  // first record counts
  EXPECT_EQ(VekDev_ModelCode(5002), 0);     // 8553 is no model code
  EXPECT_EQ(VekPrn_DmyPenLookup(5002), 8553);
  EXPECT_EQ(VekDev_ModelCode(102), 61);
  EXPECT_EQ(VekDev_ModelCode(4242), 0);
  // A trailing piece of a record is not read: 7777's record cut to 6 bytes.
  ASSERT_EQ(VekMachi_WriteBytes(dmy_pen_.c_str(), entries, 4 * 8 + 6), 1);
  EXPECT_EQ(VekPrn_DmyPenLookup(7777), 0);
  // 38 bytes still hold the first four records whole, and 102's record is the fourth, so it still
  // resolves.
  EXPECT_EQ(VekPrn_DmyPenLookup(102), 61);
}

TEST_F(MachineIdsTest, MissingModelFileIsTraced) {
  CaptureStdout();
  EXPECT_EQ(VekPrn_DmyPenLookup(5001), 0);
  // The whole stdout text is compared, trailing newline included.
  EXPECT_EQ(GetCapturedStdout(), "VekPrn_PSheetNameHeadGet fopen Error\n");
}

TEST(MachineIdTables, RipDuplexAndGamma) {
  struct Case {
    int mid, rip, duplex;
    double gamma;
  } cases[] = {
      {8651, 1, 0, 1.0}, {8652, 0, 0, 2.0}, {8653, 1, 0, 1.0}, {8654, 0, 0, 2.0}, {8655, 1, 0, 1.0},
      {8667, 1, 0, 1.0}, {8668, 0, 0, 1.0}, {8607, 0, 0, 2.5}, {8619, 0, 0, 1.5}, {8030, 0, 1, 1.0},
      {222, 0, 1, 1.0},  {224, 0, 0, 1.0},
  };
  // Each row checks all three tables for one id. 8652 and 8654 lie between RIP ids yet are not
  // RIP, and 8668 is just past the RIP range.
  for (const Case& c : cases) {
    EXPECT_EQ(VekDev_IsRipMachine(c.mid), c.rip) << c.mid;
    EXPECT_EQ(VekDev_IsDuplexMachine(c.mid), c.duplex) << c.mid;
    EXPECT_EQ(VekDev_DefaultGamma(c.mid), c.gamma) << c.mid;
  }
}

TEST_F(MachineIdsTest, OutputClasses) {
  struct Case {
    int mid, output_kind, output_class;
  } cases[] = {
      // The demonstration machines.
      {101, 4, 1}, {102, 2, 0}, {103, 6, 3}, {8030, 5, 4}, {8651, 1, 0}, {12001, 4, 7}, {12003, 4, 7},
      // The table's corners.
      {12002, 9, 7}, {224, 5, 8}, {223, 5, 5}, {8043, 5, 6}, {300, 5, 2},
  };
  std::vector<VekMachiMachine> machines;
  // All the definitions go into one machines file before any query runs.
  for (const Case& c : cases) machines.push_back(Machine(c.mid, 1, 2, c.output_kind));
  WriteMachines(machines);
  for (const Case& c : cases) {
    int output_class = -1;
    EXPECT_EQ(VekDev_OutputClass(c.mid, &output_class), 1) << c.mid;
    EXPECT_EQ(output_class, c.output_class) << c.mid;
  }
  int output_class = -1;
  CaptureStdout();
  // 4242 has no definition, so the call returns 0 and resets the class from -1 to 0. Its stdout is
  // captured only to keep it out of the test log.
  EXPECT_EQ(VekDev_OutputClass(4242, &output_class), 0);
  GetCapturedStdout();
  EXPECT_EQ(output_class, 0);
}

}  // namespace
