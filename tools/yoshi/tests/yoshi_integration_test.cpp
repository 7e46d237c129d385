// vekyoshi run as the spooler and other callers run it, in a fresh suite
// root with the real manager and the sample files of vekframe, driven by its
// script runner: exit codes, the records it leaves, the double-sided
// placement, the paper dialog's fields, the page settings dialog and the
// image settings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/tests/png_read.h"
#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "maker/drawdb/records.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/program_root_test.h"
#include "spooler/vekframe/tests/drive_sheet.h"

extern char** environ;

namespace {

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What a system program (poppler's tools) writes on standard output, run
// through its argument vector.
std::string Output(const std::string& program, const std::vector<std::string>& args, const std::string& scratch) {
  std::vector<std::string> text = {program};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = scratch + "/system-out.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return "";
  waitpid(pid, nullptr, 0);
  return ReadAll(out);
}

std::vector<VekSheetRecord> Records(const std::string& path) {
  const std::string bytes = ReadAll(path);
  std::vector<VekSheetRecord> records(bytes.size() / sizeof(VekSheetRecord));
  std::memcpy(static_cast<void*>(records.data()), bytes.data(), records.size() * sizeof(VekSheetRecord));
  return records;
}

class YoshiIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("VEK_MSGBOX", "ok", 1);
    ASSERT_TRUE(tftest::MakeProgramRoot("vekyoshi-test", "root", &dir_));
    std::filesystem::create_directories(dir_ + "/root/data");
    const progrun::Outcome sample = Run("vekframe", {"sample", dir_ + "/root/data"});
    ASSERT_EQ(sample.code, 0) << sample.err;
  }
  static void TearDownTestSuite() {
    unsetenv("VEK_MSGBOX");
    tftest::RemoveProgramRoot(dir_);
  }
  void TearDown() override { unsetenv("VEK_TOOLSCRIPT"); }

  static progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }
  // A fresh copy of a sample frame, by its suite path and its native one.
  static std::string Frame(const std::string& name, const std::string& from) {
    std::filesystem::copy_file(dir_ + "/root/data/" + from, dir_ + "/root/data/" + name,
                               std::filesystem::copy_options::overwrite_existing);
    return dir_ + "/root/data/" + name;
  }
  static progrun::Outcome Tool(const std::vector<std::string>& args, const std::string& script) {
    setenv("VEK_TOOLSCRIPT", script.c_str(), 1);
    progrun::Outcome outcome = Run("vekyoshi", args);
    unsetenv("VEK_TOOLSCRIPT");
    return outcome;
  }
  static std::string dir_;
};
std::string YoshiIntegration::dir_;

TEST_F(YoshiIntegration, ExitCodesOfTheCommandLine) {
  const std::string kind0 = Frame("K0.WF", "F103.WF"), kind13 = Frame("K13.WF", "F103.WF");
  for (const auto& [path, kind] : {std::pair{kind0, 0}, std::pair{kind13, 13}}) {
    std::vector<VekSheetRecord> records = Records(path);
    records[0].print.output_code = uint16_t(kind);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(records.data()), sizeof records[0]);
  }
  const std::string short_frame = dir_ + "/root/data/SHORT.WF";
  std::ofstream(short_frame, std::ios::binary) << std::string(1000, 'x');
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string said;
  };
  const Case cases[] = {
      {{}, 1, "vekyoshi: a frame file is needed"},
      {{"--frob"}, 2, "vekyoshi: unknown argument '--frob'"},
      {{dir_ + "/root/data/NONE.WF", "1", "/Hp:0", "/Ho:0"}, 1, "NONE.WF"},
      {{short_frame, "1", "/Hp:0", "/Ho:0"}, 1, "holds no whole sheet record"},
      {{kind0, "1", "/Hp:0", "/Ho:0"}, 1, U8(u8"この種別は用紙設定できません")},
      {{kind13, "1", "/Hp:0", "/Ho:0"}, 1, U8(u8"この種別は用紙設定できません")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    const progrun::Outcome outcome = Run("vekyoshi", c.args);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
  }
  EXPECT_EQ(ReadAll(short_frame), std::string(1000, 'x'));
  EXPECT_EQ(Run("vekyoshi", {"--help"}).code, 0);
}

TEST_F(YoshiIntegration, OkStoresTheEditsAndCancelKeepsTheRecords) {
  const std::string script =
      "click=1016;type=1008:10;type=1009:20;type=1014:90;type=1011:0.5;type=1012:0.5;click=1001;";
  // The spooler's numbers: the scale id goes to 0 whatever the end.
  std::vector<VekSheetRecord> before = Records(Frame("OK.WF", "F103.WF"));
  before[0].print.scale_selection = -3;
  std::ofstream(dir_ + "/root/data/OK.WF", std::ios::binary).write(reinterpret_cast<const char*>(before.data()),
                                                                      sizeof before[0]);
  std::filesystem::copy_file(dir_ + "/root/data/OK.WF", dir_ + "/root/data/NO.WF",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(dir_ + "/root/data/OK.WF", dir_ + "/root/data/CLOSE.WF",
                             std::filesystem::copy_options::overwrite_existing);
  const progrun::Outcome ok = Tool({dir_ + "/root/data/OK.WF", "1", "/Hp:0", "/Ho:0"}, script + "ok");
  ASSERT_EQ(ok.code, 0) << ok.err;
  const VekPrintCondition p = Records(dir_ + "/root/data/OK.WF")[0].print;
  EXPECT_EQ(double(p.x_offset), 10);
  EXPECT_EQ(double(p.y_offset), 20);
  EXPECT_NEAR(double(p.angle), M_PI / 2, 1e-9);
  EXPECT_EQ(double(p.x_scale), 0.5);
  EXPECT_EQ(double(p.y_scale), 0.5);
  EXPECT_EQ(p.placement_state, 1);
  EXPECT_EQ(int(p.placement_value), 1);
  EXPECT_EQ(int(p.scale_selection), 0);
  for (const char* name : {"NO.WF", "CLOSE.WF"}) {
    SCOPED_TRACE(name);
    const progrun::Outcome ended =
        Tool({dir_ + "/root/data/" + name, "1", "/Hp:0", "/Ho:0"}, script + (name[0] == 'N' ? "cancel" : "close"));
    EXPECT_EQ(ended.code, 1) << ended.err;
    std::vector<VekSheetRecord> after = Records(dir_ + "/root/data/" + name);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(int(after[0].print.scale_selection), 0);
    after[0].print.scale_selection = before[0].print.scale_selection;
    EXPECT_EQ(std::memcmp(&after[0], &before[0], sizeof before[0]), 0);
  }
}

TEST_F(YoshiIntegration, PaperFieldsAreClampedAndRounded) {
  const progrun::Outcome run = Tool({Frame("EDIT.WF", "F103.WF"), "1", "/Hp:0", "/Ho:0"},
                                    "click=1016;type=1008:12000;type=1014:90;type=1011:25;type=1012:0.01;click=1001;"
                                    "show=1008;show=1014;show=1011;show=1012;cancel");
  EXPECT_EQ(run.code, 1) << run.err;
  for (const char* line : {"1008=9999.000\n", "1014=90.00000\n", "1011=20.00000\n", "1012=0.05000\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
}

TEST_F(YoshiIntegration, DoubleSidedPlacementShiftsTheFixedSheets) {
  struct Case {
    std::string script;
    int code;
    double x[3];
    int side, width;
  };
  const Case cases[] = {
      {"type=4002:10;click=101", 101, {14, 0, 60}, 1, 10},
      {"type=4002:10;select=4001:2;click=102", 102, {4, 4, 50}, 2, 10},
      {"type=4002:10;click=100", 100, {4, 4, 50}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string frame = Frame("DUPLEX.WF", "F8030.WF");
    const std::vector<VekSheetRecord> before = Records(frame);
    const progrun::Outcome run = Tool({frame, "0", "1"}, c.script);
    EXPECT_EQ(run.code, c.code) << run.err;
    const std::vector<VekSheetRecord> after = Records(frame);
    ASSERT_EQ(after.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(double(after[i].print.x_offset), c.x[i]) << i;
      EXPECT_EQ(after[i].print.binding_side, c.side) << i;
      EXPECT_EQ(int(after[i].print.binding_margin_mm), c.width) << i;
      EXPECT_EQ(after[i].print.double_sided, c.code == 100 ? before[i].print.double_sided : 1) << i;
    }
    // Side 2 moves the origin's y instead: down on odd pages, up on even ones.
    if (c.side == 2) {
      EXPECT_EQ(double(after[0].print.y_offset), std::max(0.0, double(before[0].print.y_offset) - 10));
      EXPECT_EQ(double(after[1].print.y_offset), double(before[1].print.y_offset) + 10);
    }
  }
}

TEST_F(YoshiIntegration, PageSettingsOfATextSheet) {
  const std::string frame = Frame("TEXT.WF", "FTEXT.WF");
  const std::string dumped = dir_ + "/c.txt";
  const progrun::Outcome run =
      Tool({frame, "1", "/Hp:0", "/Ho:0"},
           "click=17006;type=17007:2;type=17008:3;click=17009;click=17012;click=17042;click=17044;click=17047;"
           "type=17048:5;key=17048:enter;click=1;click=17010;click=17013;click=17062;click=17064;click=17068;click=1;"
           "click=17011;click=17014;type=17085:" + U8(u8"工事名") + ";click=17081;click=1;dump=" + dumped +
           ";click=1");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string shown = ReadAll(dumped);
  EXPECT_NE(shown.find(U8(u8"17000.17015=(下/ｾﾝﾀｰ,P2～,- 5 -,明朝)\n")), std::string::npos) << shown;
  EXPECT_NE(shown.find(U8(u8"17000.17016=(上/右,令和")), std::string::npos) << shown;
  const VekSheetRecord r = Records(frame)[0];
  const VekPrnBlockPages& b = r.print.block.body.pages;
  EXPECT_EQ(int(b.range_first), 2);
  EXPECT_EQ(int(b.range_last), 3);
  EXPECT_EQ(b.all_pages, 0);
  EXPECT_EQ(r.print.page_range_flag, 2);
  EXPECT_EQ(int(b.first_page_number), 5);
  EXPECT_STREQ(b.top_title, "工事名");
  EXPECT_EQ(r.print.pen_select_mode, 1);  // the settings confirmed
  // Cancel keeps the block and leaves the confirmation cleared.
  const progrun::Outcome cancelled = Tool({frame, "1", "/Hp:0", "/Ho:0"}, "click=17009;click=2");
  EXPECT_EQ(cancelled.code, 1) << cancelled.err;
  const VekSheetRecord again = Records(frame)[0];
  EXPECT_EQ(again.print.block.body.pages.page_number_on, 1);
  EXPECT_EQ(again.print.pen_select_mode, 0);
}

// The image settings of pasted image 1 (a red 1-bit image): its lines, the
// preview in the chosen colour, and the colour in the drawing after OK only.
TEST_F(YoshiIntegration, ImageSettingsReachTheDrawingOnOk) {
  const std::string dumped = dir_ + "/d.txt", preview = dir_ + "/p.png";
  const std::string script = "click=1062;select=2002:1;type=2015:0;type=2016:0;type=2017:255;click=2022;dump=" +
                             dumped + ";preview=" + preview + ";click=2023;";
  const progrun::Outcome cancelled = Tool({Frame("IMG.WF", "F103.WF"), "1", "/Hp:0", "/Ho:0"}, script + "cancel");
  EXPECT_EQ(cancelled.code, 1) << cancelled.err;
  progrun::Outcome drawing = Run("vekdb", {"dump", dir_ + "/root/data/SHEET.DRW"});
  EXPECT_NE(drawing.out.find("RED.BMP\" rgb 255 0 0\n"), std::string::npos) << drawing.out;

  const progrun::Outcome ok = Tool({Frame("IMG.WF", "F103.WF"), "1", "/Hp:0", "/Ho:0"}, script + "ok");
  ASSERT_EQ(ok.code, 0) << ok.err;
  const std::string shown = ReadAll(dumped);
  for (const std::string& line : {U8(u8"2000.2004=200 x 100 ﾄﾞｯﾄ\n"), U8(u8"2000.2006=300 DPI\n"),
                                 U8(u8"2000.2007=ﾓﾉｸﾛ\n")})
    EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
  TestPng png;
  ASSERT_TRUE(ReadTestPng(preview, &png, TestPngRows::Rgb));
  EXPECT_EQ(png.width, 200);
  EXPECT_EQ(png.height, 100);
  // The top row is source row 99: columns 10..19 are set, 0..9 are not.
  const std::vector<uint8_t>& top = png.rows[0];
  EXPECT_EQ(std::vector<uint8_t>(top.begin() + 3 * 12, top.begin() + 3 * 13), (std::vector<uint8_t>{0, 0, 255}));
  EXPECT_EQ(std::vector<uint8_t>(top.begin() + 3 * 2, top.begin() + 3 * 3), (std::vector<uint8_t>{255, 255, 255}));
  drawing = Run("vekdb", {"dump", dir_ + "/root/data/SHEET.DRW"});
  EXPECT_NE(drawing.out.find("RED.BMP\" rgb 0 0 255\n"), std::string::npos) << drawing.out;
}

// A frame of one record made by vekframe new, the options laid over.
std::string NewFrame(const std::string& dir, const std::string& name, int mid, const std::string& file,
                     const std::vector<std::string>& options) {
  std::vector<std::string> args = {"new", dir + "/root/data/" + name, std::to_string(mid), file};
  args.insert(args.end(), options.begin(), options.end());
  const progrun::Outcome made = progrun::Run("vekframe", args, dir, environ);
  EXPECT_EQ(made.code, 0) << made.err;
  return dir + "/root/data/" + name;
}

// What the machine and the device record let the operator change in
// dialog 1000: the back side, the origin box, paint and images.
TEST_F(YoshiIntegration, PaperDialogFollowsTheMachine) {
  const std::string drawing = dir_ + "/root/data/SHEET.DRW";
  struct Case {
    int mid;
    std::vector<std::string> options;
    bool back, origin_box, paint;
  };
  const Case cases[] = {
      {103, {}, false, false, true},
      {8651, {}, true, false, true},           // model 8551
      {8030, {}, false, true, true},           // model 8021
      {101, {}, false, true, true},            // model 8026
      {103, {"--set", "186=1"}, true, false, false},  // no paint, no images: the back side allowed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mid) + (c.options.empty() ? "" : " 186=1"));
    const std::string frame = NewFrame(dir_, "MACH.WF", c.mid, drawing, c.options);
    const std::string dumped = dir_ + "/m.txt";
    const progrun::Outcome run = Tool({frame, "1", "/Hp:0", "/Ho:0"}, "dump=" + dumped + ";click=1063;ok");
    const std::string shown = ReadAll(dumped);
    EXPECT_EQ(shown.find(U8(u8"1000.1002=裏\tdisabled")) == std::string::npos, c.back) << shown;
    EXPECT_EQ(shown.find(U8(u8"1000.1040=塗り\tdisabled")) == std::string::npos, c.paint) << shown;
    EXPECT_EQ(shown.find(U8(u8"1000.1050=イメージ\tdisabled")) == std::string::npos, c.paint) << shown;
    // The origin box takes a click only where it is shown.
    EXPECT_EQ(run.code, c.origin_box ? 0 : 1) << run.err;
    EXPECT_EQ(run.err.find("control hidden: 1063") == std::string::npos, c.origin_box) << run.err;
    const VekPrintCondition p = Records(frame)[0].print;
    if (c.origin_box) { EXPECT_EQ(p.no_margin, 1); }  // ticked box cleared: not always printed
    if (!c.paint && run.code == 0) { EXPECT_EQ(p.print_items & 6, 0); }
  }
  // Without the origin box the paint rule reaches the record too.
  const std::string frame = NewFrame(dir_, "KIND1.WF", 103, drawing, {"--set", "186=1", "--set", "1522=7"});
  ASSERT_EQ(Tool({frame, "1", "/Hp:0", "/Ho:0"}, "ok").code, 0);
  EXPECT_EQ(Records(frame)[0].print.print_items, 1);
}

TEST_F(YoshiIntegration, Model8551AsksBeforeScalesThatDiffer) {
  const std::string drawing = dir_ + "/root/data/SHEET.DRW";
  const std::string question = U8(u8"この機種では、配置の縦横比率を一致させない場合");
  struct Case {
    const char* scale_y;
    const char* script;
    int code;
    bool asked;
  };
  const Case cases[] = {
      {"1.00002", "msgbox=cancel;ok;sleep=100;cancel", 1, true},  // the window stays after Cancel
      {"1.00002", "msgbox=ok;ok", 0, true},
      {"1.000005", "ok", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scale_y) + " " + c.script);
    const std::string frame = NewFrame(dir_, "ASPECT.WF", 8651, drawing,
                                       {"--set", "2944=1", "--set", "1744=f64:1", "--set",
                                        std::string("1752=f64:") + c.scale_y});
    const progrun::Outcome run = Tool({frame, "1", "/Hp:0", "/Ho:0"}, c.script);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.err.find(question) != std::string::npos, c.asked) << run.err;
    EXPECT_EQ(run.err.find("toolscript:"), std::string::npos) << run.err;
  }
}

TEST_F(YoshiIntegration, MonitorClickPlacesTheOrigin) {
  const std::string drawing = dir_ + "/root/data/SHEET.DRW";
  struct Case {
    std::vector<std::string> args_after_frame;
    std::string script;
    int placement_after;
  };
  // Started without the spooler's numbers the scale id (-3) stays: the
  // click stores the origin alone and the placement fields stay greyed.
  const Case cases[] = {{{"1", "/Hp:0", "/Ho:0"}, "mon=300:200;type=1014:45;ok", 1},
                        {{}, "mon=300:200;show=1014;ok", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string frame = NewFrame(dir_, "CLICK.WF", 103, drawing, {"--set", "2944=2", "--set", "3165=i16:-3"});
    std::vector<std::string> args = {frame};
    args.insert(args.end(), c.args_after_frame.begin(), c.args_after_frame.end());
    const progrun::Outcome run = Tool(args, c.script);
    ASSERT_EQ(run.code, 0) << run.err;
    const VekPrintCondition p = Records(frame)[0].print;
    EXPECT_NEAR(double(p.x_offset), 300, 3);
    EXPECT_NEAR(double(p.y_offset), 200, 3);
    EXPECT_EQ(p.placement_state, c.placement_after);
    // With the placement fixed the focus went to the rotation, which took
    // the typing.
    if (c.placement_after == 1) { EXPECT_NEAR(double(p.angle), M_PI / 4, 1e-9); }
  }
}

TEST_F(YoshiIntegration, PageSettingsRules) {
  const std::string text = dir_ + "/root/data/SAMPLE.TXT";
  // Kinds that print no page lines grey their boxes and buttons.
  for (int kind : {2, 3, 4, 5, 9, 12}) {
    SCOPED_TRACE(kind);
    const std::string frame = NewFrame(dir_, "KIND.WF", 101, text, {"--sheet-kind", std::to_string(kind)});
    const std::string dumped = dir_ + "/k.txt";
    Tool({frame, "1", "/Hp:0", "/Ho:0"}, "dump=" + dumped + ";click=2");
    const std::string shown = ReadAll(dumped);
    const bool greyed = kind == 3 || kind == 5 || kind == 9;
    for (int id = 17009; id <= 17014; ++id) {
      const std::string name = "17000." + std::to_string(id) + "=";
      const size_t at = shown.find(name);
      ASSERT_NE(at, std::string::npos) << name << shown;
      const std::string line = shown.substr(at, shown.find('\n', at) - at);
      if (greyed) { EXPECT_NE(line.find("\tdisabled"), std::string::npos) << line; }
      if (!greyed && id <= 17011) { EXPECT_EQ(line.find("\tdisabled"), std::string::npos) << line; }
    }
  }
  struct Case {
    int mid;
    std::vector<std::string> options;
    std::string script;
    int first, last;
    uint8_t top, bottom;
    uint8_t duplex, side;
    uint16_t margin;
  };
  const std::vector<std::string> bound = {"--sheet-kind", "4", "--set", "1561=1", "--set", "1562=2",
                                          "--set", "1563=i16:5", "--set", "1957=1"};
  const Case cases[] = {
      // The first page above the last moves the last; 0 and 10000 are not pages.
      {101, bound, "click=17006;type=17008:3;type=17007:7;type=17008:0;type=17007:10000;click=1", 7, 7, 1, 0, 0, 0, 0},
      // Both titles on (one was), then off again; binding kept on a duplex machine.
      {8030, bound, "click=17011;click=17011;click=1", 1, 1, 0, 0, 1, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string frame = NewFrame(dir_, "RULES.WF", c.mid, text, c.options);
    const progrun::Outcome run = Tool({frame, "1", "/Hp:0", "/Ho:0"}, c.script);
    ASSERT_EQ(run.code, 0) << run.err;
    const VekPrintCondition p = Records(frame)[0].print;
    const VekPrnBlockPages& b = p.block.body.pages;
    if (c.first > 1) {
      EXPECT_EQ(int(b.range_first), c.first);
      EXPECT_EQ(int(b.range_last), c.last);
    }
    EXPECT_EQ(b.top_title_on, c.top);
    EXPECT_EQ(b.bottom_title_on, c.bottom);
    EXPECT_EQ(p.double_sided, c.duplex);
    EXPECT_EQ(p.binding_side, c.side);
    EXPECT_EQ(int(p.binding_margin_mm), c.margin);
  }
}

// The cabinet registration greys what could end the tool until the utility
// has ended, then gives it back.
TEST_F(YoshiIntegration, CabinetRegistrationGreysUntilItEnds) {
  setenv("VEK_R3UTL_WAIT_MS", "1500", 1);
  struct Case {
    const char* from;
    const char* script;
    int code;
    const char* refused;
  };
  const Case cases[] = {
      {"F103.WF", "click=17100;ok", 1, "control disabled"},
      {"F103.WF", "click=17100;wait=1;ok", 0, nullptr},
      {"FTEXT.WF", "click=17100;click=1", 1, "control disabled: 1"},
      {"FTEXT.WF", "click=17100;wait=1;click=1", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.script);
    const progrun::Outcome run = Tool({Frame("CAB.WF", c.from), "1", "/Hp:0", "/Ho:0"}, c.script);
    EXPECT_EQ(run.code, c.code) << run.err;
    if (c.refused) { EXPECT_NE(run.err.find(c.refused), std::string::npos) << run.err; }
  }
  unsetenv("VEK_R3UTL_WAIT_MS");
}

// Brightness and white-out width on a machine that lets them change
// (model 8551 started by the spooler with number 1).
TEST_F(YoshiIntegration, ImageAdjustmentsOnAnAdjustableMachine) {
  const std::string drawing = dir_ + "/root/data/SHEET.DRW";
  struct Case {
    std::vector<std::string> options;
    std::string script;
    int white_out;
    float gamma;  // of pasted image 2 (entry 3)
  };
  const Case cases[] = {
      {{}, "select=2002:2;slider=2010:0", 0, 0.02f},  // 0 stays: it reads as 4
      {{}, "spin=2003:up", 6, 0},
      {{}, "spin=2003:down", 2, 0},
      {{"--set", "1571=10"}, "spin=2003:up", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string frame = NewFrame(dir_, "ADJ.WF", 8651, drawing, c.options);
    const std::string dumped = dir_ + "/a.txt";
    const progrun::Outcome run =
        Tool({frame, "1", "/Hp:0", "/Ho:0"}, "click=1062;dump=" + dumped + ";" + c.script + ";click=2023;ok");
    ASSERT_EQ(run.code, 0) << run.err;
    const VekSheetRecord r = Records(frame)[0];
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&r)[1571], c.white_out);
    const float gamma = r.print.image_slots[2].gamma;
    if (c.gamma > 0) { EXPECT_NEAR(gamma, c.gamma, 1e-6); }
    // Gamma 0 in the entry is the machine's own (1.0): the brightness shows 50.
    EXPECT_NE(ReadAll(dumped).find("2000.2020=50\n"), std::string::npos);
  }
}

// A calculation sheet (kind 2): its short record names the title file. OK
// rewrites the titles; Cancel writes nothing, so a title file that could not
// be read at the start stays as it was.
TEST_F(YoshiIntegration, CalculationSheetTitlesOnOkOnly) {
  const std::string data = dir_ + "/root/data/";
  std::vector<uint8_t> record(512, 0);
  auto pstring = [&](size_t at, const std::string& text) {
    record[at] = uint8_t(text.size());
    std::memcpy(record.data() + at + 1, text.data(), text.size());
  };
  pstring(0, "SECOND");
  pstring(13, "NAME");
  pstring(142, "TITLE.T");
  std::ofstream(data + "CALC.K3S", std::ios::binary).write(reinterpret_cast<const char*>(record.data()), 512);
  struct Case {
    const char* signature;
    const char* end;
    bool rewritten;
  };
  const Case cases[] = {{"S@*2", "click=2", false}, {"XXXX", "click=2", false}, {"S@*2", "click=1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signature) + " " + c.end);
    std::string title(19 + 258, '\0');
    std::memcpy(title.data(), c.signature, 4);
    std::memcpy(title.data() + 4, "HEAD", 4);
    std::ofstream(data + "TITLE.T", std::ios::binary) << title;
    const std::string frame = NewFrame(dir_, "CALC.WF", 101, "C:\\data\\CALC.K3S", {"--sheet-kind", "2"});
    const progrun::Outcome run = Tool({frame, "1", "/Hp:0", "/Ho:0"},
                                      "click=17011;click=17014;type=17085:" + U8(u8"工事名") + ";click=17081;click=1;" +
                                          c.end);
    EXPECT_EQ(run.code, c.rewritten ? 0 : 1) << run.err;
    const std::string after = ReadAll(data + "TITLE.T");
    if (!c.rewritten) {
      EXPECT_EQ(after, title);
      continue;
    }
    EXPECT_EQ(after.size(), title.size());
    EXPECT_NE(after.find("工事名"), std::string::npos);
  }
}

// The review run of the placement and the image colour: set in the tool,
// printed through the plot driver of machine 103.
TEST_F(YoshiIntegration, PlacementAndColourReachThePlotDriver) {
  const std::string frame = Frame("PLOT.WF", "F103.WF");
  const progrun::Outcome run =
      Tool({"C:\\data\\PLOT.WF", "1", "/Hp:0", "/Ho:0"},
           "click=1016;type=1008:10;type=1009:20;type=1014:90;type=1011:0.5;type=1012:0.5;click=1062;select=2002:1;"
           "type=2015:0;type=2016:0;type=2017:255;click=2023;ok");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string script =
      frametest::DriveSheet(dir_, dir_ + "/root/data", frame, 1, "SHEET.DRW", dir_ + "/root/spool/103/received");
  ASSERT_FALSE(script.empty());
  const std::string text = ReadAll(script);
  // Pasted image 1 at (100, 100) mm lands at (10 - 100 x 0.5, 20 + 100 x
  // 0.5) mm, turned a quarter, in the colour chosen.
  const size_t image = text.find("RGB_BLUE = 255");
  ASSERT_NE(image, std::string::npos) << text;
  const std::string section = text.substr(image, 200);
  EXPECT_NE(section.find("OFFSET_SX = -4000"), std::string::npos) << section;
  EXPECT_NE(section.find("OFFSET_SY = 7000"), std::string::npos) << section;
  EXPECT_NE(section.find("KAKUDO_ID = 2"), std::string::npos) << section;
}

// Enter moves round the placement fields and round the margin fields.
TEST_F(YoshiIntegration, EnterGoesRoundEachRingOfFields) {
  struct Case {
    const char* start;
    int enters;
    int focused;
  };
  const Case cases[] = {
      {"click=1016;type=1008:1", 1, 1009}, {"click=1016;type=1008:1", 2, 1014}, {"click=1016;type=1008:1", 4, 1012},
      {"click=1016;type=1008:1", 5, 1008}, {"click=1017;type=1003:1", 1, 1005}, {"click=1017;type=1003:1", 2, 1006},
      {"click=1017;type=1003:1", 3, 1003},
      // After the placement button Enter lands on its ring's first field.
      {"click=1016", 1, 1008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " x" + std::to_string(c.enters));
    const std::string dumped = dir_ + "/e.txt";
    std::string script = c.start;
    for (int i = 0; i < c.enters; ++i) script += ";key=enter";
    const progrun::Outcome run = Tool({Frame("ENTER.WF", "F103.WF"), "1", "/Hp:0", "/Ho:0"},
                                      script + ";dump=" + dumped + ";cancel");
    EXPECT_EQ(run.code, 1) << run.err;
    const std::string shown = ReadAll(dumped);
    const size_t at = shown.find("\tfocused");
    ASSERT_NE(at, std::string::npos) << shown;
    const size_t line = shown.rfind('\n', at) + 1;
    EXPECT_EQ(shown.substr(line, 10), "1000." + std::to_string(c.focused) + "=") << shown.substr(line, at - line);
  }
}

// A drawing of twelve pasted images of the image samples: bitmaps of 1, 4, 8
// and 24 bits, a TIFF, a file that is not there, and six more bitmaps.
std::string ManyImages(const std::string& dir) {
  EXPECT_EQ(progrun::Run("vekimg", {"sample", dir + "/root/img"}, dir, environ).code, 0);
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 400, 280);
  const double paper[4] = {0, 0, 400, 280};
  DrawDb_SetPaperRect(&d, paper);
  const char* files[] = {"b1.bmp", "b4.bmp", "b8.bmp", "b24.bmp", "scan.tif", "none.bmp"};
  for (int i = 0; i < 12; ++i)
    DrawDb_Append(&d, DrawDb_PasteRecord(10 * i, 10 * i, std::string("C:\\img\\") + files[i < 6 ? i : 3], 0, 0, 0));
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 12);
  std::string error;
  EXPECT_TRUE(DrawDb_Save(dir + "/root/img/MANY.DRW", d, &error)) << error;
  return NewFrame(dir, "MANY.WF", 103, "C:\\img\\MANY.DRW", {});
}

TEST_F(YoshiIntegration, ImageInformationOfEachKind) {
  const std::string frame = ManyImages(dir_);
  std::string script = "click=1062";
  for (int n = 1; n <= 6; ++n) script += ";select=2002:" + std::to_string(n) + ";show=2004;show=2006;show=2007";
  const progrun::Outcome run = Tool({frame, "1", "/Hp:0", "/Ho:0"}, script + ";click=2023;cancel");
  EXPECT_EQ(run.code, 1) << run.err;
  const std::string colours[] = {U8(u8"ﾓﾉｸﾛ"), U8(u8"16 色"), U8(u8"256 色"), U8(u8"ﾌﾙｶﾗｰ")};
  size_t at = 0;
  for (const std::string& c : colours) {
    at = run.out.find("2007=" + c + "\n", at);
    EXPECT_NE(at, std::string::npos) << c << run.out;
    if (at == std::string::npos) at = 0;
  }
  // The TIFF is read through its own header; the missing file says so.
  EXPECT_NE(run.out.find(U8(u8" ﾄﾞｯﾄ\n2006="), at), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2004=No Data\n2006=No Data\n2007=No Data\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find(U8(u8"イメージデータを解析できません。")), std::string::npos) << run.err;
}

// Settings of the 11th pasted image on live only in the .EXI file: the
// notice says so the first time it is chosen, not again.
TEST_F(YoshiIntegration, TheEleventhImageShowsItsNoticeOnce) {
  const std::string frame = ManyImages(dir_);
  const progrun::Outcome first =
      Tool({frame, "1", "/Hp:0", "/Ho:0"}, "click=1062;select=2002:11;wait=2024.2025;click=2023;cancel");
  EXPECT_EQ(first.code, 1);
  EXPECT_EQ(first.err.find("toolscript:"), std::string::npos) << first.err;
  const progrun::Outcome again = Tool({frame, "1", "/Hp:0", "/Ho:0"},
                                      "click=1062;select=2002:11;select=2002:1;select=2002:12;select=2002:11;"
                                      "click=2024.2025;click=2023;cancel");
  // Hidden, the notice is no open dialog.
  EXPECT_NE(again.err.find("'click=2024.2025': no open dialog 2024"), std::string::npos) << again.err;
}

// The host fills the screen; the paper dialog fits beside the monitor and
// the sheet list above it, on the large screen and on the small one.
TEST_F(YoshiIntegration, TheLayoutFitsBothScreens) {
  struct Case {
    const char* screen;
    int width, height, monitor_width;
  };
  const Case cases[] = {{"1280x1024", 1280, 1024, 800}, {"1024x768", 1024, 768, 660}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    setenv("VEK_SCREEN", c.screen, 1);
    const std::string host = dir_ + "/host.png", paper = dir_ + "/paper.png", list = dir_ + "/list.png";
    const progrun::Outcome run = Tool({Frame("SCREEN.WF", "F103.WF"), "1", "/Hp:0", "/Ho:0"},
                                      "snapshot=host:" + host + ";snapshot=1000:" + paper + ";snapshot=900:" + list +
                                          ";cancel");
    unsetenv("VEK_SCREEN");
    EXPECT_EQ(run.code, 1) << run.err;
    TestPng whole, dialog, sheets;
    ASSERT_TRUE(ReadTestPng(host, &whole, TestPngRows::Rgb));
    ASSERT_TRUE(ReadTestPng(paper, &dialog, TestPngRows::Rgb));
    ASSERT_TRUE(ReadTestPng(list, &sheets, TestPngRows::Rgb));
    EXPECT_EQ(whole.width, c.width);
    EXPECT_EQ(whole.height, c.height);
    EXPECT_LE(dialog.width, c.width - c.monitor_width);
    EXPECT_LT(dialog.height, c.height);
    EXPECT_LE(sheets.width, c.width - dialog.width);
  }
}

// The page lines set in the tool, printed by the text engine: pages 2 and
// 3 of three, numbered from 5 at their feet, today's era date at the top
// right and the title at the top left.
TEST_F(YoshiIntegration, PageLinesReachTheTextEngine) {
  const std::string data = dir_ + "/root/data/";
  const std::string frame = Frame("LINES.WF", "FTEXT.WF");
  const progrun::Outcome run =
      Tool({frame, "1", "/Hp:0", "/Ho:0"},
           "click=17006;type=17007:2;type=17008:3;click=17009;click=17012;click=17042;click=17044;click=17047;"
           "type=17048:5;key=17048:enter;click=1;click=17010;click=17013;click=17062;click=17064;click=17068;click=1;"
           "click=17011;click=17014;type=17085:" + U8(u8"工事名") + ";click=17081;click=1;click=1");
  ASSERT_EQ(run.code, 0) << run.err;
  ASSERT_EQ(Run("vekframe", {"printsheet", frame, "1", data + "T.PS"}).code, 0);
  std::ofstream(data + "T.PRM", std::ios::binary) << "OUTPUT_ID PRINTER\r\nSHEETFILE C:\\data\\T.PS\r\nTERMINATE\r\n";
  const std::string pdfs = dir_ + "/root/print/pdf";
  std::error_code ignored;
  std::filesystem::remove_all(pdfs, ignored);
  const progrun::Outcome printed = Run("txtprn", {"C:\\data\\SAMPLE.TXT", "C:\\data\\T.PRM"});
  ASSERT_EQ(printed.code, 0) << printed.err << printed.out;
  std::string pdf;
  for (const auto& entry : std::filesystem::directory_iterator(pdfs))
    if (entry.path().extension() == ".pdf") pdf = entry.path().string();
  ASSERT_FALSE(pdf.empty());
  const std::string info = Output("pdfinfo", {pdf}, dir_);
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  const std::string t = Output("pdftotext", {"-layout", pdf, "-"}, dir_);
  EXPECT_EQ(t.find(U8(u8"ページ1")), std::string::npos) << t;
  for (const std::string& shown : {U8(u8"ページ2"), U8(u8"ページ3"), std::string("- 5 -"), std::string("- 6 -"),
                                   U8(u8"工事名"), U8(u8"令和")})
    EXPECT_NE(t.find(shown), std::string::npos) << shown << "\n" << t;
  // The title stands left of the date on the first line of each page.
  const size_t title = t.find(U8(u8"工事名")), date = t.find(U8(u8"令和"));
  EXPECT_LT(title, date);
  EXPECT_EQ(t.find('\n', title), t.find('\n', date));
}

// Brightness, saturation, channels and the white-out width are offered on
// models 8501 and 8552, and on model 8551 only when the spooler started the
// tool with number 1.
TEST_F(YoshiIntegration, ImageAdjustmentsFollowTheModelAndTheStartNumber) {
  const std::string drawing = dir_ + "/root/data/SHEET.DRW";
  // The demonstration data has no machine of models 8501, 8503 and 8552:
  // machine 103 takes them in turn through an entry put before the data's
  // own (the first entry of a machine counts).
  const std::string models = dir_ + "/root/sheets/DMY_PEN.BIN";
  const std::string data_models = ReadAll(models);
  ASSERT_FALSE(data_models.empty());
  // The data's table comes back however the test ends: the other tests
  // read the same root.
  struct Restore {
    const std::string& path;
    const std::string& bytes;
    ~Restore() { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }
  } restore{models, data_models};
  struct Case {
    int mid;
    int model;  // 0: the data's
    const char* start;
    bool adjustable;
  };
  const Case cases[] = {{8651, 0, "1", true},    {8651, 0, "0", false},   {8651, 0, "2", false},
                        {103, 0, "1", false},    {103, 8501, "0", true},  {103, 8552, "0", true},
                        {103, 8503, "1", false}, {103, 8551, "1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mid) + "/" + std::to_string(c.model) + " " + c.start);
    const int32_t entry[2] = {c.mid, c.model};
    std::ofstream(models, std::ios::binary | std::ios::trunc)
        << (c.model ? std::string(reinterpret_cast<const char*>(entry), sizeof entry) : "") << data_models;
    const std::string frame = NewFrame(dir_, "MODEL.WF", c.mid, drawing, {});
    const std::string dumped = dir_ + "/model.txt";
    const progrun::Outcome run =
        Tool({frame, c.start}, "click=1062;select=2002:2;dump=" + dumped + ";click=2029;click=2023;cancel");
    EXPECT_EQ(run.code, 1);
    const std::string shown = ReadAll(dumped);
    for (const char* id : {"2000.2010=", "2000.2011=", "2000.2020=", "2000.2021=", "2000.2012="}) {
      const size_t at = shown.find(id);
      ASSERT_NE(at, std::string::npos) << id << shown;
      const std::string line = shown.substr(at, shown.find('\n', at) - at);
      EXPECT_EQ(line.find("\tdisabled") == std::string::npos, c.adjustable) << line;
    }
    // The white-out label is hidden where nothing can be adjusted.
    EXPECT_EQ(run.err.find("control hidden: 2029") == std::string::npos, c.adjustable) << run.err;
  }
}

// A frame that cannot be written back (the file size limit stops the
// write) shows its box and exits 1 where the run would have ended with
// 101; the file keeps its records and no temporary file is left beside it.
TEST_F(YoshiIntegration, AFailedFrameWriteShowsItsBoxAndKeepsTheFile) {
  const std::string frame = Frame("LIMIT.WF", "F8030.WF");
  // A first run without the limit makes the window layer's shared table in
  // the run folder, so that the limit meets the frame's write alone.
  ASSERT_EQ(Tool({frame, "0", "1"}, "click=100").code, 100);
  const std::string before = ReadAll(frame);
  constexpr rlim_t kLimit = 8192;
  ASSERT_GT(before.size(), kLimit);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // The tool inherits both: a write beyond the limit then fails with EFBIG
  // instead of ending the process.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit low = old;
  low.rlim_cur = kLimit;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
  const progrun::Outcome run = Tool({frame, "0", "1"}, "type=4002:10;click=101");
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(run.code, 1) << run.err;
  const size_t box = run.err.find(U8(u8"シート情報を書き込めません。"));
  ASSERT_NE(box, std::string::npos) << run.err;
  EXPECT_NE(run.err.find("LIMIT.WF", box), std::string::npos) << run.err;
  EXPECT_EQ(ReadAll(frame), before);
  for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/root/data"))
    EXPECT_NE(entry.path().filename().string().rfind("LIMIT.WF.", 0), 0u) << entry.path();
}

// A sheet whose drawing is gone opens without a message, with everything
// that needs the drawing off: the sheet list, the sheet information, the
// image details, the monitor's click and automatic placement again. The
// same frame with its drawing shows what each of them does there.
TEST_F(YoshiIntegration, ASheetWithoutItsDrawing) {
  const std::string drawing = dir_ + "/root/data/NODRAW.DRW";
  const std::string dumped = dir_ + "/nodraw.txt";
  struct Case {
    bool present;
    bool click;
  };
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string(c.present ? "with the drawing" : "drawing gone") + (c.click ? ", clicked" : ""));
    std::filesystem::copy_file(dir_ + "/root/data/SHEET.DRW", drawing,
                               std::filesystem::copy_options::overwrite_existing);
    // Automatic placement with an origin it would not lay out.
    const std::string frame = NewFrame(dir_, "NODRAW.WF", 103, drawing, {"--set", "2944=2", "--set", "1720=f64:37"});
    if (!c.present) std::filesystem::remove(drawing);
    const progrun::Outcome run = Tool({frame, "1", "/Hp:0", "/Ho:0"},
                                      "dump=" + dumped + (c.click ? ";mon=300:200" : "") + ";ok");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err.find("MessageBox"), std::string::npos) << run.err;
    const std::string shown = ReadAll(dumped);
    EXPECT_EQ(shown.find(U8(u8"1000.1062=詳細\tdisabled")) == std::string::npos, c.present) << shown;
    EXPECT_EQ(shown.find("1000.1058=\n") == std::string::npos, c.present) << shown;
    EXPECT_EQ(shown.find("900.901[0]=NODRAW.DRW\n") != std::string::npos, c.present) << shown;
    // With the drawing the click fixes the origin where it fell, and OK
    // without a click lays the sheet out again.
    const VekPrintCondition p = Records(frame)[0].print;
    EXPECT_EQ(p.placement_state, c.present && c.click ? 1 : 2);
    if (c.present && c.click)
      EXPECT_NEAR(double(p.x_offset), 300, 3);
    else
      EXPECT_EQ(double(p.x_offset) == 37, !c.present) << double(p.x_offset);
  }
}

}  // namespace
