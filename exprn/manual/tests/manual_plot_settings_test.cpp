// The coordinate plot's settings in the machine's ini and the place of its
// text beside the mark.
#include "exprn/manual/manual_plot_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/kernel/config.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// Mark at (100, 50), text size 2.5, mark size 2 and "ABC", so the text runs 3 × 2.5 = 7.5.
// Position 5 starts 2 right of the mark (102 to 109.5) and sits at 50 − 2.5/2 = 48.75. Position 1
// ends 2 left of it (90.5 to 98) at 50 + 2 = 52. Position 2 centres on 100 (96.25 to 103.75).
// Positions 7 and 8 drop to 50 − 2 − 2.5 = 45.5. Position 9 collapses onto the mark.
TEST(ManualPlotText, TheBaselineByPosition) {
  struct Case {
    int position;
    bool back;
    ManualPlotBaseline want;
  } cases[] = {
      {5, false, {102, 48.75, 109.5, 48.75}},
      {1, false, {90.5, 52, 98, 52}},
      {2, false, {96.25, 52, 103.75, 52}},
      {7, false, {96.25, 45.5, 103.75, 45.5}},
      {8, false, {102, 45.5, 109.5, 45.5}},
      {1, true, {102, 52, 109.5, 52}},  // mirrored to the upper right
      {4, true, {102, 48.75, 109.5, 48.75}},
      {9, false, {100, 50, 100, 50}},
      {0, true, {90.5, 52, 98, 52}},  // any other value becomes 1
  };
  for (const Case& c : cases) {
    ManualPlotBaseline b = ManualPlot_PlaceText(100, 50, 2.5, 2, c.position, "ABC", c.back);
    EXPECT_DOUBLE_EQ(b.x1, c.want.x1) << c.position << c.back;
    EXPECT_DOUBLE_EQ(b.y1, c.want.y1) << c.position << c.back;
    EXPECT_DOUBLE_EQ(b.x2, c.want.x2) << c.position << c.back;
    EXPECT_DOUBLE_EQ(b.y2, c.want.y2) << c.position << c.back;
  }
  // With no characters the baseline has no length, whatever the position.
  ManualPlotBaseline none = ManualPlot_PlaceText(100, 50, 2.5, 2, 5, "", false);
  EXPECT_EQ(none.x1, none.x2);
}

// Each test gets a scratch root whose configuration maps drive C to that root, so the settings
// file lives under its ini directory.
class ManualPlotIni : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(root_.dir() + "/vek.conf") << "[drives]\nC = .\n";
    std::filesystem::create_directories(root_.dir() + "/ini");
    // Reloads after the configuration file is written, so that later settings lookups resolve
    // drive C to the scratch directory.
    Kernel_ConfigReload();
  }
  // Replaces the whole file with a [164] section, so callers must end each line with CRLF
  // themselves.
  void WriteIni(const std::string& section164) {
    std::ofstream(root_.dir() + "/ini/VEK102.INI") << "[164]\r\n" << section164;
  }
  std::string Ini() {
    // Read in binary so the CRLF endings reach the searches unchanged.
    std::ifstream in(root_.dir() + "/ini/VEK102.INI", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  tftest::ScratchRoot root_{"vek-manual-plot-ini"};
};

TEST_F(ManualPlotIni, AFirstOpeningTakesTheHeadersDefaultsAndTheEndWritesTheSevenKeys) {
  const int16_t text = 30, mark = 25, kind = 7;
  // Header values are in tenths: 30 and 25 become sizes 3.0 and 2.5, and kind 7 becomes mark 7.
  const ManualPlotSettings defaults = ManualPlot_Defaults(&text, &mark, &kind);
  // SetUp creates only the directory, so no file exists yet. The load therefore falls back to the
  // defaults, with stockers 1 and 0, position 1 and empty text.
  ManualPlotSettings s = ManualPlot_LoadSettings(102, defaults);
  EXPECT_EQ(s.mark_stocker, 1);
  EXPECT_EQ(s.dot_stocker, 0);
  EXPECT_DOUBLE_EQ(s.text_size, 3.0);
  EXPECT_DOUBLE_EQ(s.mark_size, 2.5);
  EXPECT_EQ(s.mark, 7);
  EXPECT_EQ(s.position, 1);
  EXPECT_STREQ(s.text, "");
  // Without header values the defaults are 2.5, 2.0 and mark 1.
  const ManualPlotSettings none = ManualPlot_Defaults(nullptr, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(none.text_size, 2.5);
  EXPECT_DOUBLE_EQ(none.mark_size, 2.0);
  EXPECT_EQ(none.mark, 1);

  s.position = 5;
  std::strcpy(s.text, "P-1");
  ASSERT_TRUE(ManualPlot_SaveSettings(102, s));
  const std::string ini = Ini();
  // Each key is searched from the previous hit, so the seven keys must be written in this order,
  // with sizes printed to six decimals.
  size_t at = 0;
  for (const char* key : {"164_m_stocker=1", "164_h_stocker=0", "164_s_size=3.000000", "164_m_size=2.500000",
                          "164_mark=7", "164_mark_pos=5", "164_str=P-1"}) {
    size_t found = ini.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << " in\n" << ini;
    at = found;
  }
  // Reloading proves the written keys round-trip.
  ManualPlotSettings again = ManualPlot_LoadSettings(102, defaults);
  EXPECT_EQ(again.position, 5);
  EXPECT_STREQ(again.text, "P-1");
}

// Values the dialog cannot use take the defaults; a long text is cut at 80
// bytes on a character.
TEST_F(ManualPlotIni, UnusableValuesTakeTheDefaults) {
  const ManualPlotSettings d = ManualPlot_Defaults(nullptr, nullptr, nullptr);
  struct Case {
    const char* lines;
    int mark, position, mark_stocker, dot_stocker;
    double text_size, mark_size;
  } cases[] = {
      {"164_mark=0\r\n164_mark_pos=9\r\n", 1, 1, 1, 0, 2.5, 2.0},
      {"164_mark=16\r\n164_mark_pos=0\r\n164_m_stocker=11\r\n164_h_stocker=-1\r\n", 1, 1, 1, 0, 2.5, 2.0},
      {"164_s_size=nan\r\n164_m_size=-2\r\n164_mark=15\r\n", 15, 1, 1, 0, 2.5, 2.0},
      {"164_s_size=0\r\n164_m_size=inf\r\n164_h_stocker=10\r\n", 1, 1, 1, 10, 2.5, 2.0},
  };
  for (const Case& c : cases) {
    WriteIni(c.lines);
    ManualPlotSettings s = ManualPlot_LoadSettings(102, d);
    EXPECT_EQ(s.mark, c.mark) << c.lines;
    EXPECT_EQ(s.position, c.position) << c.lines;
    EXPECT_EQ(s.mark_stocker, c.mark_stocker) << c.lines;
    EXPECT_EQ(s.dot_stocker, c.dot_stocker) << c.lines;
    // Exact comparison holds because rejected sizes are copied straight from the defaults.
    EXPECT_EQ(s.text_size, c.text_size) << c.lines;
    EXPECT_EQ(s.mark_size, c.mark_size) << c.lines;
  }
  WriteIni("164_str=" + std::string(100, 'T') + "\r\n");
  EXPECT_EQ(std::string(ManualPlot_LoadSettings(102, d).text), std::string(80, 'T'));
  // The trailing character's bytes would cross byte 80, so it is dropped whole, leaving 79 bytes.
  WriteIni("164_str=" + std::string(79, 'T') + "字\r\n");
  EXPECT_EQ(std::string(ManualPlot_LoadSettings(102, d).text), std::string(79, 'T'));
}

}  // namespace
