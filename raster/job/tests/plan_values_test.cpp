/*
 * Tests the planning values: gamma per machine and colour mode, device resolution from the step at
 * offset 486 and the divisor at 1565, the material name, and the Material.ini copy. Put writes raw
 * bytes into the packed record at an offset, the mirror of the job's memcpy reads, so each case
 * sets just the field under test. The material fixture makes a scratch root with a vek folder and
 * uses thread 2, so the copy's name ends in MI2.
 */
#include "raster/job/plan_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/kernel/files.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/tests/scratch_root.h"

namespace {

template <class T>
void Put(RasterJob& job, size_t offset, T value) {
  std::memcpy(reinterpret_cast<uint8_t*>(&job.record) + offset, &value, sizeof value);
}

// Only the machine id and colour mode are set; every other record byte stays zero, so unset fields
// such as the step and divisor read as 0.
RasterJob Job(int mid, int mode) {
  RasterJob job;
  job.record.print.machine_id = mid;
  job.colourMode = mode;
  return job;
}

TEST(RastPlanValues, GammaTakesTheMachineDefaultAndTheRgbFactor) {
  const struct {
    int mid, mode;
    float stored;
    double want;
  } cases[] = {
      {8651, 1, 0, 2.0},     // default 1.0, times 8652's 2.0 in RGB
      {8651, 2, 0, 1.0},
      {8651, 1, 0.5f, 1.0},
      {8653, 3, 0.5f, 0.5},
      {8652, 1, 0, 2.0},     // its own default, no factor
      {8652, 1, 0.009f, 2.0},
      {1, 2, 0, 1.0},
      {1, 2, 1.8f, 1.8},
  };
  for (const auto& c : cases) {
    RasterJob job = Job(c.mid, c.mode);
    // Entry 2 reads imageSettings[1], so the stored gamma goes there; entries 1 and 3 keep gamma
    // 0.
    job.imageSettings.resize(3);
    job.imageSettings[1].gamma = c.stored;
    EXPECT_NEAR(RastPlan_Gamma(job, 2), c.want, 1e-6) << c.mid << " mode " << c.mode << " gamma " << c.stored;
  }
  // An image beyond the list has the default entry.
  EXPECT_DOUBLE_EQ(RastPlan_Gamma(Job(8651, 1), 14), 2.0);
}

// Worked cases: a 0.025 step gives round(1000 / 0.025) = 40000; divisor 3 gives 13333, 10 gives
// 4000, and 11, outside 1 to 10, leaves 40000; 0.0635 gives 15748; a step of 0 or 0.000005 is
// within 0.00001 of 0, so the plotter resolution is 0 and the result is 11811.
TEST(RastPlanValues, DeviceResolutionFromStepAndDivisor) {
  const struct {
    float step;
    int16_t divisor;
    long want;
  } cases[] = {
      {0.025f, 0, 40000}, {0.025f, 3, 13333}, {0.025f, 10, 4000}, {0.025f, 11, 40000},
      {0.0635f, 1, 15748}, {0, 2, 11811}, {0.000005f, 0, 11811},
  };
  for (const auto& c : cases) {
    RasterJob job = Job(8651, 1);
    Put(job, 486, c.step);
    Put(job, 1565, c.divisor);
    EXPECT_EQ(RastPlan_DeviceResolution(job), c.want) << c.step << " / " << c.divisor;
  }
  RasterJob job = Job(8651, 1);
  // 15748 pixels a metre is 400 dots per inch, so with material 3 the name reads 8651-400-3.
  Put<int16_t>(job, 1700, 3);
  EXPECT_EQ(RastPlan_MaterialName(job, 15748), "8651-400-3");
}

class RastPlanMaterial : public ::testing::Test {
 protected:
  RastPlanMaterial() {
    std::filesystem::create_directories(root_.dir() + "/vek");
    job_ = Job(8651, 1);
    job_.thread = 2;
    Put<int16_t>(job_, 1700, -1);
    Put<uint8_t>(job_, 1601, 2);
    Put<uint8_t>(job_, 1602, 3);
    Put<uint8_t>(job_, 1603, 4);
  }
  tftest::ScratchRoot root_{"vek-rastjob-test"};
  RasterJob job_;
};

// Profiles in MATERIAL00 to MATERIAL99 come back as the program folder plus the bare file name,
// whether the stored path uses backslashes, slashes or none; Name keys, MATERIAL100 and other
// sections keep their values.
TEST_F(RastPlanMaterial, CopyNamesTheProfilesInTheProgramFolderOnly) {
  std::ofstream(root_.dir() + "/vek/Material.ini")
      << "[MATERIAL00]\r\nPrintterProfile=D:\\ICC\\8651-00.ICC\r\nName=paper\r\n"
         "[MATERIAL01]\r\nPrintterProfile=D:\\ICC\\ソフト表.ICC\r\n"
         "[MATERIAL07]\r\nPrintterProfile=8651-07.ICC\r\n"
         "[MATERIAL99]\r\nPrintterProfile=x/y/8651-99.icc\r\n"
         "[MATERIAL100]\r\nPrintterProfile=D:\\keep.ICC\r\n"
         "[OTHER]\r\nPrintterProfile=D:\\keep.ICC\r\n";
  RastPrmMaterial m;
  // Field 1 belongs to the caller, so lead must come back as it was set here.
  m.lead = 1;
  std::string why;
  ASSERT_TRUE(RastPlan_Material(job_, &m, &why)) << why;
  EXPECT_EQ(m.lead, 1);
  EXPECT_EQ(m.numbered, 0);
  EXPECT_EQ(m.scanProfile, "DUMMY");
  EXPECT_EQ(m.flag1601, 1);
  EXPECT_EQ(m.code1602, 2);
  EXPECT_EQ(m.code1603, 3);
  EXPECT_EQ(m.name.substr(0, 5), "8651-");
  ASSERT_NE(m.materialIni.find(".MI2"), std::string::npos) << m.materialIni;

  const std::string programs = Kernel_ProgramFolder();
  const struct {
    const char *section, *key, *want;
  } cases[] = {
      {"MATERIAL00", "PrintterProfile", "8651-00.ICC"}, {"MATERIAL00", "Name", nullptr},
      {"MATERIAL01", "PrintterProfile", "ソフト表.ICC"},
      {"MATERIAL07", "PrintterProfile", "8651-07.ICC"}, {"MATERIAL99", "PrintterProfile", "8651-99.icc"},
      {"MATERIAL100", "PrintterProfile", nullptr},      {"OTHER", "PrintterProfile", nullptr},
  };
  for (const auto& c : cases) {
    char value[300];
    GetPrivateProfileString(c.section, c.key, "", value, sizeof value, m.materialIni.c_str());
    if (c.want) {
      EXPECT_EQ(std::string(value), programs + "/" + c.want) << c.section;
    } else {
      // Only two untouched values occur in the written file: the Name of MATERIAL00 and the
      // D:\keep.ICC profiles.
      EXPECT_TRUE(std::string(value) == "paper" || std::string(value) == "D:\\keep.ICC") << c.section << value;
    }
  }
  // A successful call leaves its copy in place, so the test deletes it.
  DeleteFile(m.materialIni.c_str());
}

TEST_F(RastPlanMaterial, MissingIniGivesAnEmptyCopyAndNoFolderNoCopy) {
  RastPrmMaterial m;
  // This test writes no Material.ini, so the call still succeeds and leaves an empty copy.
  ASSERT_TRUE(RastPlan_Material(job_, &m));
  auto native = Kernel_MapPath(m.materialIni, PathMust::Exist);
  ASSERT_TRUE(native) << m.materialIni;
  EXPECT_EQ(progrun::ReadFile(*native), "");
  DeleteFile(m.materialIni.c_str());

  // The machine's temporary folder cannot be made: the stage fails.
  std::filesystem::remove_all(root_.dir() + "/tmp");
  // A plain file stands where the machine's temporary folder must be made, so the copy cannot be
  // created and the failure text names the machine.
  std::ofstream(root_.dir() + "/tmp") << "a file";
  std::string why;
  EXPECT_FALSE(RastPlan_Material(job_, &m, &why));
  EXPECT_NE(why.find("8651"), std::string::npos) << why;
}

}  // namespace
