// vekexprn run as the spooler runs it, in a fresh suite root: its command
// line, its frame file and its exit code, driven by clicks posted across
// processes to the windows it shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/devdef/device_def.h"
#include "exprn/app/draw_test.h"
#include "exprn/app/exprn_app.h"
#include "exprn/app/frame_window.h"
#include "exprn/app/tests/exprn_run_helpers.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/manager_process.h"
#include "tools/frame/frame_file.h"

extern char** environ;

namespace {

constexpr int kMid = 102;

using exprnrun::Control;
using exprnrun::WaitFor;

class ExPrnIntegration : public ::testing::Test {
 protected:
  struct Background {
    std::thread thread;
    std::atomic<bool> done{false};
    progrun::Outcome outcome;
    ~Background() {
      // A test that stopped half-way ends the tool as the frame's close would,
      // whatever is open, instead of waiting for it for ever.
      if (!done)
        if (HWND frame = FindWindowA(nullptr, kExPrnTitle)) PostMessageA(frame, WM_COMMAND, IDOK, 0);
      if (thread.joinable()) thread.join();
    }
    // The tool's outcome; a tool still open after a minute (a step that
    // failed before closing it) is closed, so the test fails instead of
    // hanging.
    progrun::Outcome& Wait() {
      if (!WaitFor([this] { return done.load(); }, 60000)) {
        ADD_FAILURE() << "the tool did not end";
        if (HWND frame = FindWindowA(nullptr, kExPrnTitle)) PostMessageA(frame, WM_COMMAND, IDOK, 0);
      }
      if (thread.joinable()) thread.join();
      return outcome;
    }
  };
  void SetUp() override {
    char tmpl[] = "/tmp/vekexprn-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::create_directories(dir_ + "/run");
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    setenv("VEK_MSGBOX", "ok", 1);
    ASSERT_EQ(Run({"init", dir_ + "/r"}, "vekroot").code, 0);
    setenv("VEK_ROOT", (dir_ + "/r").c_str(), 1);
    std::ofstream(dir_ + "/r/vek.conf", std::ios::app) << "[network]\nnetid = 1\n[ports]\n102 = COM 1\n";
    Kernel_ConfigReload();
    std::filesystem::create_directories(dir_ + "/r/data");
    DrawDbDrawing drawing;
    DrawDb_InitNewDefaults(&drawing);
    std::string error;
    ASSERT_TRUE(DrawDb_Save(dir_ + "/r/data/KINDS.DRW", drawing, &error)) << error;
    frame_ = dir_ + "/r/F2.WF";
  }
  void TearDown() override {
    tftest::StopManager();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  progrun::Outcome Run(const std::vector<std::string>& args, const char* program = "vekexprn") {
    return progrun::Run(program, args, dir_, environ);
  }
  void Start(Background& run, const std::vector<std::string>& args) {
    run.thread = std::thread([this, &run, args] {
      run.outcome = Run(args);
      run.done = true;
    });
  }
  // Drawing sheets of machine 102 (the first a long sheet), written as the
  // settings tools write frames; or the blank record of an empty list.
  void WriteFrame(int count = 2, bool blank = false, const char* second_drawing = "C:\\data\\KINDS.DRW",
                  int machine = kMid) {
    std::vector<VekSheetRecord> records(static_cast<size_t>(count));
    std::memset(static_cast<void*>(records.data()), 0, records.size() * sizeof records[0]);
    for (int i = 0; i < count; ++i) {
      VekSheetRecord& r = records[size_t(i)];
      device_machine_read(machine, &r.device);
      r.print.machine_id = machine;
      if (blank) continue;
      VekSheet_SetDrawingPath(&r, i == 1 ? second_drawing : "C:\\data\\KINDS.DRW");
      VekSheet_SetSheetName(&r, i == 0 ? "SHEET-ONE" : "SHEET-TWO");
      r.print.output_code = kVekSheetDrawing;
      r.print.sheet_sub_kind = i == 0 ? 3 : 1;
      r.print.pen_use_bits[0] = 1 << 1;
    }
    ASSERT_EQ(FrameExeFile_Write("C:\\F2.WF", records.data(), count), 1);
    before_ = progrun::ReadFile(frame_);
  }
  HWND Frame() const { return FindWindowA(nullptr, kExPrnTitle); }
  void WaitForFrame(Background& run) {
    ASSERT_TRUE(WaitFor([&] { return Frame() != 0 || run.done; }));
    ASSERT_NE(Frame(), 0u) << run.Wait().err;
    ASSERT_TRUE(WaitFor([&] { return Control(Frame(), kExPrnButtonLine) != 0; }));
  }
  void Press(int id) {
    // The frame's own buttons may come after the panel's, and a greyed button
    // ignores the click: the panel may still be setting up its enabling when
    // the test finds the button.
    HWND button = 0;
    ASSERT_TRUE(WaitFor([&] {
      button = Control(Frame(), id);
      return button != 0 && IsWindowEnabled(button) != FALSE;
    })) << id;
    ASSERT_TRUE(PostMessageA(button, BM_CLICK, 0, 0));
  }
  // 試し描画 opened, then the end message of a confirmed joining posted to
  // the panel with the open dialog, as the joining dialog would post it.
  void ConfirmAJoining() {
    Press(kExPrnButtonDrawTest);
    HWND dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindowA(nullptr, "座標追加ﾌﾟﾛｯﾄ")) != 0; }));
    HWND panel = GetParent(Control(Frame(), kExPrnButtonDrawTest));
    ASSERT_TRUE(PostMessageA(panel, VekExPrnPanelMsg, (1 << 16) | 22000, static_cast<LPARAM>(dialog)));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  }
  void SetMarker() { std::ofstream(dir_ + "/r/vek/VEKEXPRN.TXT") << ""; }
  ino_t Inode() const {
    struct stat s {};
    stat(frame_.c_str(), &s);
    return s.st_ino;
  }
  std::string dir_, frame_, before_;
};

TEST_F(ExPrnIntegration, CommandLine) {
  progrun::Outcome none = Run({});
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.out + none.err, "");
  progrun::Outcome help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: vekexprn"), std::string::npos);
  for (auto args : {std::vector<std::string>{"a.WF", "b.WF"}, std::vector<std::string>{"--x"}}) {
    progrun::Outcome bad = Run(args);
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find(args.back()), std::string::npos) << bad.err;
  }
  // A missing frame and an empty one: named, nothing made or changed.
  progrun::Outcome missing = Run({"C:\\NONE.WF"});
  EXPECT_EQ(missing.code, 0);
  EXPECT_NE(missing.err.find("NONE.WF"), std::string::npos) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/r/NONE.WF"));
  std::ofstream(dir_ + "/r/EMPTY.WF") << "";
  progrun::Outcome empty = Run({"C:\\EMPTY.WF"});
  EXPECT_EQ(empty.code, 0);
  EXPECT_NE(empty.err.find("EMPTY.WF"), std::string::npos) << empty.err;
  EXPECT_EQ(std::filesystem::file_size(dir_ + "/r/EMPTY.WF"), 0u);
}

// Headless runs (tests, the manager trials) drive the tool by VEK_TOOLSCRIPT:
// a joining typed and confirmed from the panel rewrites the frame (exit 1);
// a step that cannot run is named, the tool closes and says so by 255 (the
// code the spooler reads as nothing to read back), the frame untouched.
TEST_F(ExPrnIntegration, AScriptDrivesTheToolAndAFailedStepEndsIt) {
  WriteFrame();
  setenv("VEK_TOOLSCRIPT",
         "click=16610;wait=22000.22005;type=22000.22005:100;type=22000.22006:200;type=22000.22007:100;"
         "type=22000.22008:300;key=22000.22008:enter;click=22000.1;wait=16610;cancel",
         1);
  const progrun::Outcome joined = Run({"C:\\F2.WF"});
  setenv("VEK_TOOLSCRIPT", "click=16605;click=16100.99999;click=16100.1", 1);
  const std::string rewritten = progrun::ReadFile(frame_);
  const progrun::Outcome failed = Run({"C:\\F2.WF"});
  unsetenv("VEK_TOOLSCRIPT");
  EXPECT_EQ(joined.code, 1) << joined.err;
  VekSheetRecord first;
  ASSERT_GE(rewritten.size(), 2 * sizeof first);
  std::memcpy(&first, rewritten.data() + rewritten.size() - 2 * sizeof first, sizeof first);
  EXPECT_EQ(+first.print.x_offset, 100);
  EXPECT_EQ(+first.print.y_offset, 200);
  EXPECT_EQ(failed.code, 255);
  EXPECT_NE(failed.err.find("toolscript: step 2 'click=16100.99999'"), std::string::npos) << failed.err;
  EXPECT_EQ(progrun::ReadFile(frame_), rewritten);
}

TEST_F(ExPrnIntegration, ClosingLeavesTheFrameAsItWas) {
  WriteFrame();
  const ino_t inode = Inode();
  Background run;
  Start(run, {"C:\\F2.WF"});
  WaitForFrame(run);
  Press(IDOK);
  EXPECT_EQ(run.Wait().code, 0) << run.outcome.err;
  EXPECT_EQ(progrun::ReadFile(frame_), before_);
  EXPECT_EQ(Inode(), inode);
}

TEST_F(ExPrnIntegration, AConfirmedJoiningRewritesTheFrame) {
  WriteFrame();
  SetMarker();
  const ino_t inode = Inode();
  Background run;
  Start(run, {"C:\\F2.WF"});
  WaitForFrame(run);
  ConfirmAJoining();
  Press(IDOK);
  EXPECT_EQ(run.Wait().code, 1) << run.outcome.err;
  EXPECT_EQ(progrun::ReadFile(frame_), before_);
  EXPECT_NE(Inode(), inode);
}

TEST_F(ExPrnIntegration, ARefusedRewriteKeepsTheOldFrame) {
  // A frame larger than the tool may write (which leaves it room for the
  // window layer's files): the rewrite cannot be whole.
  WriteFrame(1000);
  SetMarker();
  Background run;
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 2600000;
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  Start(run, {"C:\\F2.WF"});
  const bool shown = WaitFor([&] { return Frame() != 0 || run.done; });
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  ASSERT_TRUE(shown);
  ASSERT_FALSE(run.done) << run.Wait().code << " " << run.outcome.out << run.outcome.err;
  WaitForFrame(run);
  ConfirmAJoining();
  Press(IDOK);
  progrun::Outcome& out = run.Wait();
  EXPECT_EQ(out.code, 0) << out.err;
  EXPECT_EQ(progrun::ReadFile(frame_), before_);
}

TEST_F(ExPrnIntegration, TheBlankRecordOfAnEmptyListStillReachesTheMachine) {
  WriteFrame(1, true);
  SetMarker();
  Background run;
  Start(run, {"C:\\F2.WF"});
  WaitForFrame(run);
  EXPECT_TRUE(Nmp_WaitPipeTimeout("\\PIPE\\DMI102-32", 5000));
  // The panel sets its buttons when the sheet list names the current
  // sheet, a message after the frame shows: the buttons are read once that
  // has happened (or the wait is over), not the moment the frame is there.
  const std::vector<int> ids = {16601, 16602, 16603, 16605, 16606, 16607, 16608, 16609, 16610};
  auto enabled = [&](int id) { return IsWindowEnabled(Control(Frame(), id)) != FALSE; };
  WaitFor([&] {
    for (int id : ids)
      if (enabled(id) != (id == 16605 || id == 16606)) return false;
    return true;
  });
  for (int id : ids) EXPECT_EQ(enabled(id), id == 16605 || id == 16606) << id;
  Press(IDOK);
  EXPECT_EQ(run.Wait().code, 0) << run.outcome.err;
  EXPECT_EQ(progrun::ReadFile(frame_), before_);
}

// The test draw's caption by the machine: 102 plots, 8651 prints.
TEST_F(ExPrnIntegration, TheTestDrawIsATestPrintOnAPrinter) {
  SetMarker();
  struct Case {
    int machine;
    const char* caption;
  } cases[] = {{102, "座標追加ﾌﾟﾛｯﾄ"}, {8651, "試し印刷"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    WriteFrame(1, false, "", c.machine);
    Background run;
    Start(run, {"C:\\F2.WF"});
    WaitForFrame(run);
    Press(kExPrnButtonDrawTest);
    HWND dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindowA(nullptr, c.caption)) != 0; }));
    ASSERT_TRUE(PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog) && IsWindowEnabled(Control(Frame(), IDOK)); }));
    Press(IDOK);
    EXPECT_EQ(run.Wait().code, 0) << run.outcome.err;
  }
}

// The frame as vekwin shows it: the flow chart in red on the panel, its two
// ends dark blue on white, the first sheet's drawing on the monitor from the
// start; choosing a sheet without a drawing changes the panel (greyed
// buttons), the sheet list and the monitor (the drawing goes), nothing else.
TEST_F(ExPrnIntegration, SnapshotsShowThePanelsColours) {
  {
    // The first sheet's drawing: one line across.
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    DrawDb_SetFrame(&d, 0, 0, 100, 100);
    const int16_t attr = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, nullptr);
    DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, attr).F64(10).F64(50).F64(90).F64(50).Bytes());
    std::string error;
    ASSERT_TRUE(DrawDb_Save(dir_ + "/r/data/KINDS.DRW", d, &error)) << error;
  }
  WriteFrame(2, false, "C:\\data\\NONE.DRW");
  SetMarker();
  Background run;
  Start(run, {"C:\\F2.WF"});
  WaitForFrame(run);
  const std::string title = reinterpret_cast<const char*>(u8"VEKｽﾌﾟｰﾗ(特殊印刷)");
  auto Snap = [&](const std::string& png, TestPng* out) {
    Ui_PumpUntil([](void*) { return false; }, nullptr, 300);  // let it paint
    const progrun::Outcome shot = Run({"snapshot", title, png}, "vekwin");
    ASSERT_EQ(shot.code, 0) << shot.err;
    ASSERT_TRUE(ReadTestPng(png, out, TestPngRows::Rgb));
  };
  TestPng first, second;
  Snap(dir_ + "/p.png", &first);
  EXPECT_EQ(first.width, 1280);
  EXPECT_EQ(first.height, 1024);
  RECT frame{}, panel{}, list{}, monitor{};
  GetWindowRect(Frame(), &frame);
  for (HWND child = GetWindow(Frame(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[32] = "";
    GetClassNameA(child, cls, sizeof cls);
    if (std::strcmp(cls, "__ViewWindow") == 0) GetWindowRect(child, &monitor);
  }
  ASSERT_GT(monitor.right, monitor.left) << "no monitor view";
  HWND panel_window = GetParent(Control(Frame(), kExPrnButtonLine));
  HWND combo = Control(Frame(), kExPrnSheetCombo);
  GetWindowRect(panel_window, &panel);
  GetWindowRect(GetParent(combo), &list);
  auto Inside = [&](const RECT& r, int x, int y) {
    return x >= r.left - frame.left && x < r.right - frame.left && y >= r.top - frame.top && y < r.bottom - frame.top;
  };
  auto Pixel = [](const TestPng& png, int x, int y) {
    const uint8_t* p = png.rows[size_t(y)].data() + 3 * x;
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  int red = 0, blue = 0, white = 0;
  for (int y = 0; y < first.height; ++y)
    for (int x = 0; x < first.width; ++x) {
      if (!Inside(panel, x, y)) continue;
      const int c = Pixel(first, x, y);
      red += c == 0xFF0000;
      blue += c == 0x000096;
      white += c == 0xFFFFFF;
    }
  EXPECT_GT(red, 0);
  EXPECT_GT(blue, 0);
  EXPECT_GT(white, 0);
  // The second sheet has no drawing.
  ASSERT_TRUE(PostMessageA(combo, CB_SETCURSEL, 1, 0));
  ASSERT_TRUE(PostMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(kExPrnSheetCombo, CBN_SELCHANGE),
                           static_cast<LPARAM>(combo)));
  ASSERT_TRUE(WaitFor([&] { return !IsWindowEnabled(Control(Frame(), kExPrnButtonDrawTest)); }));
  Snap(dir_ + "/q.png", &second);
  ASSERT_EQ(second.width, first.width);
  ASSERT_EQ(second.height, first.height);
  int panel_changes = 0, monitor_changes = 0, outside = 0;
  for (int y = 0; y < first.height; ++y)
    for (int x = 0; x < first.width; ++x) {
      if (Pixel(first, x, y) == Pixel(second, x, y)) continue;
      if (Inside(panel, x, y)) ++panel_changes;
      else if (Inside(monitor, x, y)) ++monitor_changes;
      else if (!Inside(list, x, y)) ++outside;
    }
  EXPECT_GT(panel_changes, 0);
  // The first sheet's line showed on the monitor (black before any function
  // opened, it would not change) and went with the sheet.
  EXPECT_GT(monitor_changes, 0);
  EXPECT_EQ(outside, 0);
  Press(IDOK);
  EXPECT_EQ(run.Wait().code, 0) << run.outcome.err;
}

}  // namespace
