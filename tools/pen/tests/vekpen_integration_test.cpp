// vekpen as a person and the spooler run it: a new root with the pen
// sample, the real manager (started by the tool), scripted windows, and
// the frame file read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <png.h>

#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "spooler/vekframe/tests/drive_sheet.h"
#include "toolframe/tests/program_root_test.h"
#include "tools/pen/pen_job.h"
#include "tools/pen/tests/pen_test_util.h"

extern char** environ;

namespace {

using pentest::U8;

struct GroupRow {
  int16_t layer, pen, vek_pen;
  bool operator==(const GroupRow& o) const { return layer == o.layer && pen == o.pen && vek_pen == o.vek_pen; }
};

class VekPenIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    unsetenv("VEK_MSGBOX");
    ASSERT_TRUE(tftest::MakeProgramRoot("vekpen-test", "r", &dir_));
    std::filesystem::create_directories(dir_ + "/r/data");
    const progrun::Outcome sample = Run("vekframe", {"pensample", dir_ + "/r/data"});
    ASSERT_EQ(sample.code, 0) << sample.err;
  }
  static void TearDownTestSuite() {
    tftest::RemoveProgramRoot(dir_);
  }
  void TearDown() override {
    unsetenv("VEK_TOOLSCRIPT");
    unsetenv("VEK_MSGBOX");
  }
  static progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }
  // A fresh copy of a sample frame, by its suite path.
  static std::string Frame(const std::string& sample, const std::string& name) {
    std::filesystem::copy_file(dir_ + "/r/data/" + sample, dir_ + "/r/data/" + name,
                               std::filesystem::copy_options::overwrite_existing);
    return "C:\\data\\" + name;
  }
  static progrun::Outcome Pen(const std::string& frame, const std::string& script, const char* mode = "1") {
    if (!script.empty()) setenv("VEK_TOOLSCRIPT", script.c_str(), 1);
    progrun::Outcome outcome = Run("vekpen", {frame, mode, "/Hp:0", "/Ho:0"});
    unsetenv("VEK_TOOLSCRIPT");
    return outcome;
  }
  static std::vector<std::vector<GroupRow>> Groups(const std::string& name) {
    std::vector<std::vector<GroupRow>> out;
    for (const VekSheetRecord& r : pentest::ReadFrame(dir_ + "/r/data/" + name)) {
      const VekPrnBlockPens& pens = r.print.block.body.pens;
      std::vector<GroupRow> rows;
      for (int i = 0; i < pens.layer_pen_count; ++i) {
        const VekLayerPenEntry e = pens.layer_pens[i];
        rows.push_back({e.layer, e.pen, e.vek_pen});
      }
      out.push_back(rows);
    }
    return out;
  }
  static std::string dir_;
};
std::string VekPenIntegration::dir_;

TEST_F(VekPenIntegration, ManualRunWritesTheEditedSheetOnly) {
  const std::string frame = Frame("FPEN.WF", "F1.WF");
  const std::string n = dir_ + "/n.txt";
  const progrun::Outcome out = Pen(
      frame, "snapshot=host:" + dir_ + "/a.png;select=12032:#1;select=12001:#0;select=12003:2;select=12006:0;"
             "select=12009:0;click=12012;click=12037;dump=" + n + ";click=12400.2;select=12001:#1;"
             "select=12003:0;select=12006:0;select=12009:1;click=12012;ok");
  ASSERT_EQ(out.code, 0) << out.err;
  EXPECT_EQ(Groups("F1.WF"), (std::vector<std::vector<GroupRow>>{{{2, 0, 0}, {0, 0, 1}}, {}}));
  std::ifstream in(n);
  const std::string dump((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(dump.find("12401[0]=   1 ("), std::string::npos) << dump;
  EXPECT_NE(dump.find(")   1\n"), std::string::npos);
  EXPECT_NE(dump.find(")   3\n"), std::string::npos);
  EXPECT_EQ(dump.find("12401[2]"), std::string::npos);  // nothing of layer 2
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/a.png"));
}

// The rows set reach the plot driver: sheet 1 (layer 2 on VEK pen 0, the
// rest on 1) goes out without its two layer-2 lines, sheet 2 (no rows) with
// all six; each script passes the checker.
TEST_F(VekPenIntegration, RowsSetReachThePlotDriversScript) {
  const std::string frame = Frame("FPEN.WF", "FDRV.WF");
  ASSERT_EQ(Pen(frame, "select=12032:#1;select=12001:#0;select=12003:2;select=12006:0;select=12009:0;click=12012;"
                       "select=12001:#1;select=12003:0;select=12006:0;select=12009:1;click=12012;ok")
                .code,
            0);
  for (const auto& [sheet, lines] : {std::pair{1, 4}, std::pair{2, 6}}) {
    SCOPED_TRACE("sheet " + std::to_string(sheet));
    const std::string script = frametest::DriveSheet(dir_, dir_ + "/r/data", dir_ + "/r/data/FDRV.WF", sheet,
                                                     "PENS.DRW", dir_ + "/r/spool/103/received");
    std::ifstream in(script);
    int drawn = 0;
    for (std::string line; std::getline(in, line);) drawn += line.rfind("2 ", 0) == 0;
    EXPECT_EQ(drawn, lines);
  }
}

// OK with the combined entry chosen writes its rows into both sheets;
// Cancel and the close box write nothing.
TEST_F(VekPenIntegration, CombinedEntryAndCancel) {
  const std::string frame = Frame("FPEN.WF", "F2.WF");
  const std::string set = "select=12001:#0;select=12003:0;select=12006:0;select=12009:3;click=12012;";
  ASSERT_EQ(Pen(frame, set + "ok").code, 0);
  EXPECT_EQ(Groups("F2.WF"), (std::vector<std::vector<GroupRow>>{{{0, 0, 3}}, {{0, 0, 3}}}));
  for (const char* end : {"cancel", "close"}) {
    SCOPED_TRACE(end);
    const std::string again = Frame("FPEN.WF", "F3.WF");
    EXPECT_EQ(Pen(again, set + end).code, 1);
    EXPECT_EQ(Groups("F3.WF"), (std::vector<std::vector<GroupRow>>{{}, {}}));
  }
}

TEST_F(VekPenIntegration, StartCodesAndManners) {
  // Colours and widths from the drawing: 4, with its box.
  setenv("VEK_MSGBOX", "ok", 1);
  const progrun::Outcome wd = Pen(Frame("FPENWD.WF", "W1.WF"), "");
  EXPECT_EQ(wd.code, 4);
  EXPECT_NE(wd.err.find("vekpen: "), std::string::npos);
  EXPECT_NE(wd.err.find(U8(u8"になっている為")), std::string::npos) << wd.err;
  const progrun::Outcome none = Pen("C:\\data\\NONE.WF", "");
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find(U8(u8"起動ﾊﾟﾗﾒｰﾀに誤りがある")), std::string::npos) << none.err;
  EXPECT_NE(none.err.find("C:\\data\\NONE.WF"), std::string::npos) << none.err;
  const progrun::Outcome help = Run("vekpen", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: vekpen", 0), 0u);
  const progrun::Outcome bad = Run("vekpen", {"--x"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("--x"), std::string::npos);
}

// Rows are 1..50 and the tables hold layers to 999 and pens to 9999: a row
// number 0, a layer 1000 and a pen 10000 change nothing.
TEST_F(VekPenIntegration, TypedNumbersOutsideTheTablesAreRefused) {
  const std::string frame = Frame("FPEN.WF", "F4.WF");
  const std::string dump = dir_ + "/typed.txt";
  ASSERT_EQ(Pen(frame, "select=12032:#1;select=12003:1;select=12006:1;select=12009:2;type=12044:0;click=12041;"
                       "type=12041:1000;click=12042;type=12042:10000;click=12043;dump=" + dump + ";ok")
                .code,
            0);
  EXPECT_EQ(Groups("F4.WF"), (std::vector<std::vector<GroupRow>>{{}, {}}));
  std::ifstream in(dump);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("12041=1\n"), std::string::npos) << text;  // the selection it had
  EXPECT_NE(text.find("12042=1\n"), std::string::npos);
  EXPECT_EQ(text.find("1000 ("), std::string::npos);
  EXPECT_EQ(text.find("10000 ("), std::string::npos);
  EXPECT_NE(text.find("12001[0]= 1\n"), std::string::npos);  // row 1 still empty
}

// The image rows (y) where at least `min` pixels have the colour, grouped
// into runs of neighbouring rows: one entry (the first y) per drawn line.
std::vector<int> LinesOfColour(const std::string& png, uint8_t r, uint8_t g, uint8_t b, int min = 8) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<int> lines;
  if (!png_image_begin_read_from_file(&image, png.c_str())) return lines;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return lines;
  int previous = -2;
  for (int y = 0; y < int(image.height); ++y) {
    int n = 0;
    for (int x = 0; x < int(image.width); ++x) {
      const uint8_t* p = &px[(size_t(y) * image.width + x) * 3];
      n += p[0] == r && p[1] == g && p[2] == b;
    }
    if (n >= min) {
      if (y != previous + 1) lines.push_back(y);
      previous = y;
    }
  }
  return lines;
}

// The check drawing colours each figure by its VEK pen (1 yellow, 2 red)
// and deletes its id list afterwards.
TEST_F(VekPenIntegration, CheckDrawingColoursByVekPen) {
  const std::string frame = Frame("FPEN.WF", "F5.WF");
  const std::string png = dir_ + "/check.png";
  ASSERT_EQ(Pen(frame, "select=12032:#1;select=12001:#0;select=12003:1;select=12006:0;select=12009:1;click=12012;"
                       "select=12001:#1;select=12003:2;select=12006:0;select=12009:2;click=12012;click=12038;"
                       "click=2300.1;snapshot=host:" + png + ";click=2300.2;cancel")
                .code,
            1);
  // Drawing y 80 (layer 1) is topmost, then 60 and 50 (layer 2), then 30, 20, 10.
  const std::vector<int> yellow = LinesOfColour(png, 255, 255, 0);
  const std::vector<int> red = LinesOfColour(png, 255, 0, 0);
  ASSERT_EQ(yellow.size(), 4u);
  ASSERT_EQ(red.size(), 2u);
  EXPECT_LT(yellow[0], red[0]);
  EXPECT_LT(red[1], yellow[1]);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/r/data/PENS.IDL"));
}

// A click on a line in the monitor selects its layer and pen.
TEST_F(VekPenIntegration, PickSelectsTheLayerAndPenOfTheLine) {
  const std::string frame = Frame("FPEN.WF", "F6.WF");
  const std::string one = dir_ + "/pick1.txt", two = dir_ + "/pick2.txt";
  ASSERT_EQ(Pen(frame, "select=12032:#1;mon=25:80;dump=" + one + ";mon=25:50;dump=" + two + ";cancel").code, 1);
  std::ifstream a(one), b(two);
  const std::string first((std::istreambuf_iterator<char>(a)), {}), second((std::istreambuf_iterator<char>(b)), {});
  EXPECT_NE(first.find("12041=1\n"), std::string::npos) << first;
  EXPECT_NE(first.find("12042=3\n"), std::string::npos);
  EXPECT_NE(second.find("12041=2\n"), std::string::npos) << second;
  EXPECT_NE(second.find("12042=2\n"), std::string::npos);
}

// Mode 7: no drawing, 50 VEK pens, layers and pens asked for in dialog 2020
// (its range only), a row stored, and "-" in the rows inserts an empty row.
TEST_F(VekPenIntegration, ModeSevenTypedNumbersAndTheMinusKey) {
  const std::string frame = Frame("FPEN.WF", "F7.WF");
  const std::string dump = dir_ + "/mode7.txt";
  ASSERT_EQ(Pen(frame,
                "click=12004;type=2022:0;click=2020.1;click=2020.2;click=12004;type=2022:5;click=2020.1;"
                "click=12007;type=2022:1234;click=2020.1;select=12009:7;select=12001:#0;click=12012;"
                "select=12001:#0;key=12001:minus;dump=" + dump + ";ok",
                "7")
                .code,
            0);
  std::ifstream in(dump);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("12032[0]=********\n"), std::string::npos) << text;
  EXPECT_NE(text.find("12009[50]=50 ---\n"), std::string::npos);
  EXPECT_NE(text.find(U8(u8"12003[1]=  5 (                ) [未登録]\n")), std::string::npos);
  EXPECT_EQ(text.find("12003[2]"), std::string::npos);  // 0 was refused
  EXPECT_NE(text.find("12006[4]=1234 ("), std::string::npos);
  EXPECT_NE(text.find("12001[0]= 1\n"), std::string::npos);
  EXPECT_NE(text.find("12001[1]= 2 --- (  5)(1234)-( 7) \n"), std::string::npos);
  EXPECT_EQ(Groups("F7.WF"), (std::vector<std::vector<GroupRow>>{{{5, 1234, 7}}, {}}));
}

// The pair chosen in the not-set list is selected in the lists; with every
// figure covered the list says so and does not open.
TEST_F(VekPenIntegration, NotSetChoiceAndAllCovered) {
  const std::string frame = Frame("FPEN.WF", "F8.WF");
  const std::string dump = dir_ + "/chosen.txt";
  ASSERT_EQ(Pen(frame, "select=12032:#1;click=12037;select=12401:#1;click=12400.1;dump=" + dump + ";cancel").code, 1);
  std::ifstream in(dump);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("12041=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("12042=3\n"), std::string::npos);

  setenv("VEK_MSGBOX", "ok", 1);
  const progrun::Outcome covered = Pen(
      frame, "select=12032:#1;select=12001:#0;select=12003:0;select=12006:0;select=12009:3;click=12012;click=12037;"
             "dump=" + dump + ";cancel");
  EXPECT_EQ(covered.code, 1);
  EXPECT_NE(covered.err.find(U8(u8"図形は、すべて定義されています。")), std::string::npos) << covered.err;
  std::ifstream again(dump);
  const std::string after((std::istreambuf_iterator<char>(again)), {});
  EXPECT_EQ(after.find("12400."), std::string::npos);
}

}  // namespace
