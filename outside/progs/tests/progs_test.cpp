/*
 * Tests the outside programs two ways: their library calls directly, and the built programs
 * through a program runner. The calls covered are frame record counting, machine defaults, and
 * VEKMETRA parameter files and sheets. Each test works in a scratch root whose vek, sheets, ini
 * and data folders are made first. Suite paths such as C:\F.WF name files that the fixture writes
 * under that root. Integration runs capture the program's output in out.txt, then search it for
 * the program's own lines and for the MessageBox lines a box writes there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/dbgprt/tests/test_monitor.h"
#include "maker/drawdb/records.h"
#include "outside/progs/progs.h"
#include "platform/kernel/crt.h"
#include "spooler/transfer/tests/program_runner.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// Fixture that owns the scratch root; Native maps a name under it to the host path that WriteFile
// and ReadFile use.
class Progs : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"vek", "sheets", "ini", "data"}) std::filesystem::create_directories(root_.dir() + "/" + dir);
  }
  std::string Native(const std::string& name) const { return root_.dir() + "/" + name; }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Native(name), std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Native(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  tftest::ScratchRoot root_{"vek-progs-test"};
};

// A frame must be a whole, nonzero multiple of 3210 bytes: 9630 bytes gives 3 records, while 3209,
// 3211 and 0 bytes fail with a reason.
TEST_F(Progs, FramesHoldWholeRecords) {
  struct Case {
    size_t bytes;
    bool whole;
    long count;
  };
  for (Case c : {Case{3210, true, 1}, Case{3 * 3210, true, 3}, Case{3209, false, 0}, Case{3211, false, 0},
                 Case{0, false, 0}}) {
    WriteFile("F.WF", std::string(c.bytes, 'x'));
    long count = 0;
    std::string why;
    EXPECT_EQ(Progs_FrameRecords("C:\\F.WF", &count, &why), c.whole ? 1 : 0) << c.bytes;
    if (c.whole) EXPECT_EQ(count, c.count);
    else EXPECT_FALSE(why.empty());
  }
  long count = 0;
  std::string why;
  EXPECT_EQ(Progs_FrameRecords("C:\\MISSING.WF", &count, &why), 0);
  // A missing file and a folder both fail.
  EXPECT_EQ(Progs_FrameRecords("C:\\vek", &count, &why), 0);
}

TEST_F(Progs, DefaultsAreShownAndSetByKey) {
  std::string why;
  // The key is matched regardless of case, so "splmode" sets SplMode.
  EXPECT_EQ(Progs_SetDefault(101, "splmode=3", &why), 1) << why;
  EXPECT_EQ(Progs_SetDefault(101, "HardInner=1", &why), 1) << why;
  // The rejects are an unknown key, no '=', an empty value, a non-number, a fraction and an empty
  // key; each must also give a reason.
  for (const char* bad : {"Other=1", "SplMode", "SplMode=", "Count=x", "Count=1.5", "=3"}) {
    why.clear();
    EXPECT_EQ(Progs_SetDefault(101, bad, &why), 0) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
  // The defaults are printed into a real temporary file, then rewound and read back, so the exact
  // FILE* output is compared.
  char path[] = "/tmp/vek-progs-out-XXXXXX";
  int fd = mkstemp(path);
  FILE* out = fdopen(fd, "w+");
  Progs_PrintDefaults(101, out);
  std::rewind(out);
  char text[512] = {};
  std::fread(text, 1, sizeof text - 1, out);
  std::fclose(out);
  std::remove(path);
  // SplMode and HardInner show the values just set; ProgressBar, VekPen and Count show what the
  // machine already had.
  EXPECT_STREQ(text, "SPL SplMode=3\nSPL ProgressBar=1\nSPL VekPen=0\nDEF Count=1\nDEF HardInner=1\n");
}

TEST_F(Progs, MetraParameterFiles) {
  struct Case {
    const char* text;
    bool good;
    int kind;
  };
  for (Case c : {
           // A path holding a space stays whole, CRLF endings are accepted and CONTINUE may be
           // left out; DRAFT, TEXT and FTF give kinds 1, 4 and 9.
           Case{"MID 101\nDRAFT C:\\data\\a b.DRW\nCONTINUE 1\n", true, 1},
           Case{"MID 101\r\nTEXT C:\\data\\SAMPLE.TXT\r\nCONTINUE 0\r\n", true, 4},
           Case{"MID 101\nFTF C:\\x.FTF\n", true, 9},
           Case{"MID 101\nCONTINUE 1\n", false, 0},            // nothing to send
           Case{"DRAFT C:\\x.DRW\n", false, 0},                // no machine
           Case{"MID x\nDRAFT C:\\x.DRW\n", false, 0},
           Case{"MID 101\nOTHER C:\\x.DRW\n", false, 0},
           Case{"MID 101\nDRAFT C:\\x.DRW\nTEXT C:\\y.TXT\n", false, 0},  // one file only
       }) {
    WriteFile("P.WF", c.text);
    MetraParams params;
    std::string why;
    EXPECT_EQ(Progs_ReadMetraParams("C:\\P.WF", &params, &why), c.good ? 1 : 0) << c.text;
    if (c.good) EXPECT_EQ(params.kind, c.kind) << c.text;
    else EXPECT_FALSE(why.empty()) << c.text;
  }
  WriteFile("P.WF", "MID 101\nDRAFT C:\\data\\a b.DRW\nCONTINUE 1\n");
  MetraParams params;
  std::string why;
  ASSERT_EQ(Progs_ReadMetraParams("C:\\P.WF", &params, &why), 1);
  EXPECT_EQ(params.mid, 101);
  EXPECT_EQ(params.path, "C:\\data\\a b.DRW");
  EXPECT_TRUE(params.continuous);
}

TEST_F(Progs, MetraSheetsByKind) {
  std::string why;
  // The sample drawings, KINDS.DRW among them, are written first so the drawing case has a real
  // file to read.
  ASSERT_TRUE(DrawDb_WriteSamples("C:\\data", &why)) << why;
  WriteFile("data/SAMPLE.TXT", "text\r\n");
  VekSheetRecord record;
  MetraParams drawing{101, "DRAFT", 1, "C:\\data\\KINDS.DRW", true};
  ASSERT_EQ(Progs_MetraSheet(drawing, &record, &why), 1) << why;
  EXPECT_STREQ(record.sheet_name, "KINDS");
  EXPECT_STREQ(record.print.name, "KINDS");
  EXPECT_EQ(+record.print.output_code, 1);
  EXPECT_EQ(+record.print.machine_id, 101);
  // Byte 2945 of the record is checked directly as the continuous flag: 1 here from CONTINUE, 0
  // for the text case below.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&record)[2945], 1);  // continuous

  MetraParams text{101, "TEXT", 4, "C:\\data\\SAMPLE.TXT", false};
  ASSERT_EQ(Progs_MetraSheet(text, &record, &why), 1) << why;
  EXPECT_STREQ(record.sheet_name, "SAMPLE");
  EXPECT_STREQ(record.drawing_path, "C:\\data\\SAMPLE.TXT");
  EXPECT_EQ(+record.print.output_code, 4);
  EXPECT_EQ(+record.print.block.body.pages.class2_flag, 1);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&record)[2945], 0);

  MetraParams missing{101, "TEXT", 4, "C:\\data\\NONE.TXT", false};
  EXPECT_EQ(Progs_MetraSheet(missing, &record, &why), 0);
  // An 80-character file name is refused, just as a missing file is.
  MetraParams too_long{101, "TEXT", 4, "C:\\data\\" + std::string(80, 'x') + ".TXT", false};
  EXPECT_EQ(Progs_MetraSheet(too_long, &record, &why), 0);
}

// No spooler serves machine 4242, so a good file ends with 2 after a bounded 400 ms wait. A
// missing drawing ends with 1, which shows the file is checked before any spooler is sought.
TEST_F(Progs, MetraWithoutASpoolerEndsWithTwo) {
  std::string why;
  ASSERT_TRUE(DrawDb_WriteSamples("C:\\data", &why)) << why;
  WriteFile("P.WF", "MID 4242\nDRAFT C:\\data\\KINDS.DRW\nCONTINUE 1\n");
  EXPECT_EQ(Progs_Metra("C:\\P.WF", 400, &why), kMetraNoSpooler);
  WriteFile("P.WF", "MID 4242\nDRAFT C:\\data\\NONE.DRW\n");
  EXPECT_EQ(Progs_Metra("C:\\P.WF", 400, &why), kMetraBadFile);
}

// Runs a built program with arguments and environment, keeping everything it wrote in out_.
class ProgsIntegration : public Progs {
 protected:
  int Run(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env = {}) {
    int code = jobtest::Run(program, args, env, Native("out.txt"));
    out_ = ReadFile("out.txt");
    return code;
  }
  // Whether the run showed a box of this caption whose text holds `part`
  // (both UTF-8), with the icon of a failure or of a report.
  bool Box(const char* caption, const std::string& part, bool failed) const {
    const std::string head = std::string("MessageBox caption=\"") + caption + "\" text=\"";
    const size_t at = out_.find(head);
    if (at == std::string::npos) return false;
    // When the box line is the last one and has no newline, find gives npos and substr takes the
    // rest of the output.
    const std::string line = out_.substr(at, out_.find('\n', at) - at);
    return line.find(part) != std::string::npos &&
           line.find(failed ? "flags=ICONERROR" : "flags=ICONINFORMATION") != std::string::npos;
  }
  std::string out_;
};

// Turns a u8 literal into a plain char string, so Japanese captions and texts can be compared with
// captured bytes.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Each program must exit 0 with its usage on --help, and exit 2 when given no arguments.
TEST_F(ProgsIntegration, EveryProgramAnswersHelpAndWrongArguments) {
  for (const char* program : {"vekhard", "vekpenof", "vekdef", "kzm_100", "kzmmain", "vekmsg", "vekmetra"}) {
    EXPECT_EQ(Run(program, {"--help"}), 0) << program;
    EXPECT_NE(out_.find(std::string("usage: ") + program), std::string::npos) << program << out_;
    EXPECT_EQ(Run(program, {}), 2) << program;
  }
  EXPECT_EQ(Run("vekdef", {"abc"}), 2);
  // "/Xp:1" stands where /Hp: must be, so vekhard rejects it with 2.
  EXPECT_EQ(Run("vekhard", {"F", "1", "/Xp:1", "/Ho:0"}), 2);
}

TEST_F(ProgsIntegration, FrameToolsChangeNothing) {
  // Two whole records of 0x11 bytes; after the tools run, the file must be byte for byte the same.
  std::string frame(2 * 3210, '\x11');
  WriteFile("F.WF", frame);
  // What they found shows in a box too: the operator started them by a click.
  EXPECT_EQ(Run("vekhard", {Native("F.WF"), "1", "/Hp:1234", "/Ho:0"}), 0) << out_;
  EXPECT_NE(out_.find("vekhard: 2 sheet records, nothing changed"), std::string::npos) << out_;
  // The box speaks the operator's language: its detail is Japanese too.
  EXPECT_TRUE(Box(U8(u8"ﾊｰﾄﾞｳｪｱ設定").c_str(), U8(u8"シートのレコード 2 件"), false)) << out_;
  EXPECT_EQ(Run("vekpenof", {Native("F.WF")}), 0) << out_;
  EXPECT_EQ(ReadFile("F.WF"), frame);
  // 5000 bytes is one record and 1790 bytes more, so the frame is broken and vekpenof exits 1.
  WriteFile("F.WF", frame.substr(0, 5000));
  EXPECT_EQ(Run("vekpenof", {Native("F.WF")}), 1);
  EXPECT_NE(out_.find("no whole number"), std::string::npos) << out_;
  // The box line shows newlines as a literal backslash-n, hence "\\n" inside the expected detail.
  EXPECT_TRUE(Box(U8(u8"ペンオフセット設定").c_str(), U8(u8"\\n5000 バイトで、シートのレコード (3210 バイト) の整数倍ではありません"),
                  true))
      << out_;
  EXPECT_EQ(Run("vekhard", {Native("NONE.WF"), "1", "/Hp:1234", "/Ho:0"}), 1);
  EXPECT_NE(out_.find(Native("NONE.WF") + " does not exist"), std::string::npos) << out_;
  EXPECT_TRUE(Box(U8(u8"ﾊｰﾄﾞｳｪｱ設定").c_str(), Native("NONE.WF") + U8(u8"\\nファイルがありません"), true)) << out_;
}

TEST_F(ProgsIntegration, DefaultsAndStandardInputs) {
  // Assignments are stored before the values are printed, so the printed block already holds
  // SplMode=3 and VekPen=1.
  EXPECT_EQ(Run("vekdef", {"102", "SplMode=3", "VekPen=1"}), 0) << out_;
  EXPECT_NE(out_.find("SPL SplMode=3\nSPL ProgressBar=1\nSPL VekPen=1\n"), std::string::npos) << out_;
  EXPECT_TRUE(Box(U8(u8"ＶＥＫデフォルト設定").c_str(), "SPL SplMode=3\\nSPL ProgressBar=1", false)) << out_;
  // An unknown key exits 1, and the same reason also appears in a failure box.
  EXPECT_EQ(Run("vekdef", {"102", "Colour=1"}), 1);
  EXPECT_TRUE(Box(U8(u8"ＶＥＫデフォルト設定").c_str(), "unknown setting 'Colour'", true)) << out_;
  EXPECT_EQ(Run("vekdef", {"102"}), 0);
  EXPECT_NE(out_.find("SplMode=3"), std::string::npos) << out_;
  EXPECT_TRUE(Box(U8(u8"ＶＥＫデフォルト設定").c_str(), "SPL SplMode=3", false)) << out_;

  // One pair {851, 8551} is written to DMY_PEN.BIN; kzm_100 851 must then report model 8551 for
  // objects 1 and 9.
  const int32_t models[][2] = {{851, 8551}};
  std::ofstream(Native("sheets/DMY_PEN.BIN"), std::ios::binary)
      .write(reinterpret_cast<const char*>(models), sizeof models);
  EXPECT_EQ(Run("kzm_100", {"851", "0"}), 0) << out_;
  EXPECT_NE(out_.find("OBJECT 1 MODEL 8551 RASTER=0 QUALITY=2"), std::string::npos) << out_;
  EXPECT_NE(out_.find("OBJECT 9 MODEL 8551 RASTER=1"), std::string::npos) << out_;
  EXPECT_TRUE(Box(U8(u8"印刷ｼｰﾄ設定").c_str(), "OBJECT 1 MODEL 8551 RASTER=0 QUALITY=2", false)) << out_;
}

TEST_F(ProgsIntegration, MessageBoxGoesToStandardErrorAndTheTrace) {
  // The monitor collects debug trace lines, so the box text can also be checked there.
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  // Arguments arrive as the terminal gives them: UTF-8.
  const std::string text = reinterpret_cast<const char*>(u8"キューが一杯です");
  // VEK_MSGBOX=ok is passed in the environment of the vekmsg run.
  EXPECT_EQ(Run("vekmsg", {text}, {"VEK_MSGBOX=ok"}), 0) << out_;
  EXPECT_NE(out_.find("VEKMSG"), std::string::npos) << out_;
  EXPECT_NE(out_.find(text), std::string::npos) << out_;
  // The trace holds the text as the suite keeps it (CP932).
  const std::string cp932 = "\x83\x4C\x83\x85\x81\x5B\x82\xAA\x88\xEA\x94\x74\x82\xC5\x82\xB7";
  std::vector<std::string> traced = monitor.waitFor(1, 5000);
  bool found = false;
  for (const std::string& line : traced) found = found || line.find(cp932) != std::string::npos;
  EXPECT_TRUE(found) << (traced.empty() ? "nothing traced" : traced[0]);
}

}  // namespace
