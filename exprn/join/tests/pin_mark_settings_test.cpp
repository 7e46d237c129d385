// The joining marks' settings in the ini of the sheet's machine.
#include "exprn/join/pin_mark_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// Fixture that gives each test an empty ini folder under a scratch root and a sheet on machine
// 102, whose device record carries the model code 61 and a dot stocker of 8, so a test can tell a
// file named after the machine from one named after the model.
class PinMarkIni : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_.dir() + "/ini");
    *sheet_ = {};
    sheet_->print.machine_id = 102;
    // The device record starts with a model code; the settings must not
    // follow it.
    std::memset(&sheet_->device, 0, sizeof sheet_->device);
    reinterpret_cast<unsigned char*>(&sheet_->device)[0] = 61;
    sheet_->device.pen.dot_stocker = 8;
  }
  void WriteIni(const std::string& lines) {
    // Each call replaces the whole file with a [150] section header followed by the given CRLF
    // lines, so cases do not see each other's keys.
    std::ofstream(root_.dir() + "/ini/VEK102.INI") << "[150]\r\n" << lines;
  }
  std::string Ini(int mid = 102) {
    // Read in binary so the CRLF line ends the save writes come back unchanged.
    std::ifstream in(root_.dir() + "/ini/VEK" + std::to_string(mid) + ".INI", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  tftest::ScratchRoot root_{"vek-pin-mark-ini"};
  std::unique_ptr<VekSheetRecord> sheet_ = std::make_unique<VekSheetRecord>();
};

// With no file, LoadSettings gives the defaults while ReadDistance gives 0.0, so the two readers
// disagree on an absent key.
TEST_F(PinMarkIni, WithoutTheSectionTheDefaultsAndTheSixKeysWrittenInOrder) {
  PinMarkSettings s = PinMark_LoadSettings(sheet_.get());
  EXPECT_EQ(s.type, 1);
  EXPECT_EQ(s.side, 2);
  EXPECT_EQ(s.size, 10.0);
  EXPECT_EQ(s.distance, 10.0);
  EXPECT_EQ(s.mark_stocker, 1);
  EXPECT_EQ(s.dot_stocker, 8);  // the device's default dot stocker
  EXPECT_EQ(PinMark_ReadDistance(102), 0.0);

  s.distance = 12.5;
  ASSERT_TRUE(PinMark_SaveSettings(sheet_.get(), s));
  const std::string ini = Ini();
  // Each key is searched from where the previous one was found, so the assertions hold only if the
  // six keys appear in this order.
  size_t at = 0;
  for (const char* key : {"150_no=1", "150_dir=2", "150_size=10.000000", "150_leng=12.500000", "150_m_stocker=1",
                          "150_h_stocker=8"}) {
    size_t found = ini.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << " in\n" << ini;
    at = found;
  }
  // Saving must create VEK102.INI from the machine id and never a file named after the device's
  // model byte.
  EXPECT_FALSE(std::filesystem::exists(root_.dir() + "/ini/VEK61.INI"));
  EXPECT_EQ(PinMark_ReadDistance(102), 12.5);
  EXPECT_EQ(PinMark_LoadSettings(sheet_.get()).distance, 12.5);
}

// "%lf" reads "nan" and "inf": such a size would pass "below 0.1 mm" and
// reach the device. Values the marks cannot use take the defaults.
TEST_F(PinMarkIni, UnusableValuesTakeTheDefaults) {
  // Each case lists ini lines and the settings expected after loading; the first three mix
  // out-of-range, negative, nan, inf and overflowing (1e999) values that all fall back to the
  // defaults.
  struct Case {
    const char* lines;
    int type, side;
    double size, distance;
    int mark_stocker, dot_stocker;
  } cases[] = {
      {"150_no=3\r\n150_dir=7\r\n150_size=nan\r\n", 1, 2, 10.0, 10.0, 1, 8},
      {"150_no=0\r\n150_dir=0\r\n150_size=inf\r\n150_leng=-1\r\n", 1, 2, 10.0, 10.0, 1, 8},
      {"150_leng=1e999\r\n150_m_stocker=11\r\n150_h_stocker=-1\r\n", 1, 2, 10.0, 10.0, 1, 8},
      {"150_no=2\r\n150_dir=4\r\n150_size=0.05\r\n150_leng=0\r\n150_m_stocker=0\r\n150_h_stocker=0\r\n", 2, 4,
       0.05, 0.0, 0, 0},
  };
  // The last case shows the edge values kept as written: type 2, side 4, a size of 0.05 below the
  // 0.1 limit, a distance of 0 and both stockers 0.
  for (const Case& c : cases) {
    WriteIni(c.lines);
    const PinMarkSettings s = PinMark_LoadSettings(sheet_.get());
    EXPECT_EQ(s.type, c.type) << c.lines;
    EXPECT_EQ(s.side, c.side) << c.lines;
    EXPECT_EQ(s.size, c.size) << c.lines;
    EXPECT_EQ(s.distance, c.distance) << c.lines;
    EXPECT_EQ(s.mark_stocker, c.mark_stocker) << c.lines;
    EXPECT_EQ(s.dot_stocker, c.dot_stocker) << c.lines;
  }
  // ReadDistance also refuses nan and returns 0.0 rather than the stored value.
  WriteIni("150_leng=nan\r\n");
  EXPECT_EQ(PinMark_ReadDistance(102), 0.0);
}

}  // namespace
