// vekpenau on the pen sample: colours and widths into the print-condition
// files after OK only, the combined entry's edits, the list file's keys and
// the start codes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <png.h>

#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/tests/program_root_test.h"
#include "tools/pen/tests/pen_test_util.h"

// Passed whole to each child run, so variables set here with setenv, such as VEK_TOOLSCRIPT and
// VEK_MSGBOX, reach the started program.
extern char** environ;

namespace {

using pentest::U8;

using pentest::ReadText;

// Binary mode keeps the \r\n line ends byte for byte, so the file can be compared with the sample
// text exactly.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Pixels of one colour in a PNG.
size_t PixelsOf(const std::string& png, uint8_t r, uint8_t g, uint8_t b) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // An unreadable PNG counts as zero pixels, so the swatch check fails instead of the test
  // crashing.
  if (!png_image_begin_read_from_file(&image, png.c_str())) return 0;
  // libpng converts whatever is stored into 8-bit RGB, so each pixel is three bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return 0;
  size_t n = 0;
  // i + 2 < size keeps every read within the buffer; for example, a 70 x 30 swatch is 2100 pixels,
  // or 6300 bytes.
  for (size_t i = 0; i + 2 < px.size(); i += 3) n += px[i] == r && px[i + 1] == g && px[i + 2] == b;
  return n;
}

// One program root serves the whole suite: SetUpTestSuite builds the pen sample and a two-sheet
// frame once, and SetUp restores the print-condition and list files before each test so no test
// sees another's writes.
class VekPenAuIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(tftest::MakeProgramRoot("vekpenau-test", "r", &dir_));
    std::filesystem::create_directories(dir_ + "/r/data");
    // Writes the pen sample into r/data; its PENS.PSH becomes the text every test starts from.
    ASSERT_EQ(Run("vekframe", {"pensample", dir_ + "/r/data"}).code, 0);
    sample_psh_ = ReadText(Data("PENS.PSH"));
    // Two sheets, each with its own file.
    ASSERT_EQ(Run("vekframe", {"new", Data("F2AU.WF"), "103", "C:\\data\\PENS.DRW", "C:\\data\\PENS.DRW", "--set",
                               "2825=2"})
                  .code,
              0);
  }
  static void TearDownTestSuite() {
    tftest::RemoveProgramRoot(dir_);
  }
  // Also called partway through a test to reset the files; LIST.INI names one print-condition file
  // and LIST2.INI names two, one for each sheet of F2AU.WF.
  void SetUp() override {
    WriteText(Data("PENS.PSH"), sample_psh_);
    WriteText(Data("A.PSH"), sample_psh_);
    WriteText(Data("B.PSH"), sample_psh_);
    WriteText(Data("LIST.INI"), "[CALL]\r\nPSH_1=C:\\data\\PENS.PSH\r\n");
    WriteText(Data("LIST2.INI"), "[CALL]\r\nPSH_1=C:\\data\\A.PSH\r\nPSH_2=C:\\data\\B.PSH\r\n");
  }
  // Host path of a file that the program's arguments name as C:\data\name.
  static std::string Data(const std::string& name) { return dir_ + "/r/data/" + name; }
  static progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }
  // Runs vekpenau with "1", /Hp:0, /Ho:0 and a list argument, passing the script through
  // VEK_TOOLSCRIPT; the variable is cleared afterwards so later plain Run calls do not inherit it.
  static progrun::Outcome Tool(const std::string& script, const std::string& frame = "C:\\data\\FPENAU.WF",
                               const std::string& list = "/P2:C:\\data\\LIST.INI") {
    setenv("VEK_TOOLSCRIPT", script.c_str(), 1);
    progrun::Outcome outcome = Run("vekpenau", {frame, "1", "/Hp:0", "/Ho:0", list});
    unsetenv("VEK_TOOLSCRIPT");
    return outcome;
  }
  // Counts the regular files left in r/tmp/0; if the directory is missing, ec is set and the count
  // is zero instead of an exception.
  static size_t WorkCopies() {
    size_t n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_ + "/r/tmp/0", ec)) n += e.is_regular_file();
    return n;
  }
  // Static, so the suite-level setup and every test share one root and one sample text.
  static std::string dir_, sample_psh_;
};
std::string VekPenAuIntegration::dir_;
std::string VekPenAuIntegration::sample_psh_;

TEST_F(VekPenAuIntegration, ColourReachesTheFileAfterOkOnly) {
  // Selects entry 1 of list 12004, sets a colour and clicks 12007; only the last step differs
  // between the two runs below.
  const std::string change = "select=12004:1;color=0,128,0;click=12007;";
  const progrun::Outcome cancelled = Tool(change + "cancel");
  // Cancel exits with 1 and must leave PENS.PSH byte for byte as the sample.
  EXPECT_EQ(cancelled.code, 1) << cancelled.err;
  EXPECT_EQ(ReadText(Data("PENS.PSH")), sample_psh_);
  EXPECT_EQ(WorkCopies(), 0u);

  const std::string png = dir_ + "/e.png";
  // The snapshot is taken before OK, while the dialog still shows the edited colour.
  const progrun::Outcome ok = Tool(change + "snapshot=host:" + png + ";ok");
  ASSERT_EQ(ok.code, 0) << ok.err;
  EXPECT_NE(ReadText(Data("PENS.PSH")).find("PEN 1 0 128 0 0.25"), std::string::npos) << ReadText(Data("PENS.PSH"));
  EXPECT_EQ(WorkCopies(), 0u);
  // The swatch (some 70 x 30 pixels) shows the new colour.
  EXPECT_GT(PixelsOf(png, 0, 128, 0), 1500u);
  // OK also writes to the list file: a COUNT of 1 and a [WORK] section.
  const std::string list = ReadText(Data("LIST.INI"));
  EXPECT_NE(list.find("COUNT=1"), std::string::npos) << list;
  EXPECT_NE(list.find("[WORK]"), std::string::npos);
}

// Typed widths: a letter goes, Enter on 0.3 stores 0.3 and adds it to the
// choices; 0.35 is among the 18 widths already.
TEST_F(VekPenAuIntegration, TypedWidths) {
  const std::string dump = dir_ + "/widths.txt";
  ASSERT_EQ(Tool("select=12004:1;type=12008:0.3a;key=12008:enter;select=12004:#0;type=12008:0.35;key=12008:enter;"
                 "dump=" + dump + ";ok")
                .code,
            0);
  const std::string psh = ReadText(Data("PENS.PSH"));
  EXPECT_NE(psh.find("PEN 1 255 0 0 0.3"), std::string::npos) << psh;
  const std::string text = ReadText(dump);
  size_t count = 0;
  // Counts the dump's 12008[i] lines, one per width choice; the second Enter on 0.35 adds nothing
  // because that width is already listed.
  for (size_t at = text.find("12008["); at != std::string::npos; at = text.find("12008[", at + 1)) ++count;
  EXPECT_EQ(count, 19u) << text;  // 18 widths and 0.300
  EXPECT_NE(text.find("]= 0.300\n"), std::string::npos);
}

TEST_F(VekPenAuIntegration, CombinedEditsReachBothFilesOnlyWhenChosen) {
  // Index 0 of list 12032 picks the combined entry, so the colour edit reaches both A.PSH and
  // B.PSH.
  const std::string change = "select=12032:#0;select=12004:1;color=1,2,3;click=12007;";
  ASSERT_EQ(Tool(change + "ok", "C:\\data\\F2AU.WF", "/P2:C:\\data\\LIST2.INI").code, 0);
  EXPECT_NE(ReadText(Data("A.PSH")).find("PEN 1 1 2 3 0.25"), std::string::npos);
  EXPECT_NE(ReadText(Data("B.PSH")).find("PEN 1 1 2 3 0.25"), std::string::npos);
  // Restores A.PSH and B.PSH so the second run starts again from the sample.
  SetUp();
  // Choosing index 2 before OK keeps the combined edits out of both files.
  ASSERT_EQ(Tool(change + "select=12032:#2;ok", "C:\\data\\F2AU.WF", "/P2:C:\\data\\LIST2.INI").code, 0);
  EXPECT_EQ(ReadText(Data("A.PSH")).find("PEN 1 1 2 3"), std::string::npos);
  EXPECT_EQ(ReadText(Data("B.PSH")).find("PEN 1 1 2 3"), std::string::npos);
  EXPECT_EQ(WorkCopies(), 0u);
}

TEST_F(VekPenAuIntegration, LayerModeAndAFileTheLibraryRefuses) {
  const std::string dump = dir_ + "/layers.txt";
  // Clicking 12002 switches to layer mode, after which list 12004 holds layer names.
  ASSERT_EQ(Tool("click=12002;dump=" + dump + ";ok").code, 0);
  EXPECT_NE(ReadText(dump).find(U8(u8"12004[0]=壁")), std::string::npos) << ReadText(dump);
  // Stored at once with the defaults of colour number 1.
  EXPECT_NE(ReadText(Data("PENS.PSH")).find("MODE 2"), std::string::npos);

  WriteText(Data("PENS.PSH"), "not a print condition\r\n");
  // VEK_MSGBOX answers the refusal's message box with OK so the run ends unattended; the message
  // text also appears on err.
  setenv("VEK_MSGBOX", "ok", 1);
  const progrun::Outcome refused = Tool("dump=" + dump + ";cancel");
  unsetenv("VEK_MSGBOX");
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find(U8(u8"印刷条件ﾌｧｲﾙがありません。")), std::string::npos) << refused.err;
  // No 12004 entries appear in the dump: the lists are never filled for a file the library
  // refuses.
  EXPECT_EQ(ReadText(dump).find("12004[0]"), std::string::npos);
}

TEST_F(VekPenAuIntegration, TheListArgumentCountsFromTheFourthOn) {
  setenv("VEK_MSGBOX", "ok", 1);
  EXPECT_EQ(Run("vekpenau", {"C:\\data\\FPENAU.WF", "/P2:C:\\data\\LIST.INI"}).code, 1);  // argc of 3
  EXPECT_EQ(Run("vekpenau", {"C:\\data\\FPENAU.WF", "/P2:C:\\data\\LIST.INI", "x"}).code, 1);
  // A frame file that does not exist ends with 1, just as a short argument list does.
  EXPECT_EQ(Run("vekpenau", {"C:\\data\\NONE.WF", "1", "x", "/P2:C:\\data\\LIST.INI"}).code, 1);
  // A text sheet: 2, and the work copy made for it is gone.
  ASSERT_EQ(Run("vekframe", {"new", Data("TXT.WF"), "103", "C:\\data\\PENS.PSH", "--sheet-kind", "4"}).code, 0);
  EXPECT_EQ(Run("vekpenau", {"C:\\data\\TXT.WF", "1", "x", "/P2:C:\\data\\LIST.INI"}).code, 2);
  EXPECT_EQ(WorkCopies(), 0u);
  unsetenv("VEK_MSGBOX");
  // A script that is only "ok" accepts the dialog unchanged.
  setenv("VEK_TOOLSCRIPT", "ok", 1);
  // A lower-case /p2 in fourth place, followed by /Hp:0, still runs through to 0.
  EXPECT_EQ(Run("vekpenau", {"C:\\data\\FPENAU.WF", "1", "/p2:C:\\data\\LIST.INI", "/Hp:0"}).code, 0);
  unsetenv("VEK_TOOLSCRIPT");
  EXPECT_EQ(WorkCopies(), 0u);
  EXPECT_EQ(Run("vekpenau", {"--help"}).code, 0);
  // An unknown option ends with 2, while --help ends with 0.
  EXPECT_EQ(Run("vekpenau", {"--x"}).code, 2);
}

}  // namespace
