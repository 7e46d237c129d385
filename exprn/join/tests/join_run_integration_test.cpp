// The special printing tool run whole as a program (vekexprn) on a frame of
// three sheets of machine 102 (the first without a drawing, the other two
// long sheets), with devmain and the drawing manager: a line drawn on the
// first sheet, joining marks drawn on the second, then a joining of the
// second confirmed from the digitiser file rewrites the frame with only that
// sheet's joining fields changed, exit code 1, and devmain's log of each
// operation equals its golden log line for line; the same run with the
// joining cancelled leaves the file untouched, exit code 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/devdef/device_def.h"
#include "exprn/app/exprn_app.h"
#include "exprn/app/frame_window.h"
#include "exprn/app/tests/exprn_run_helpers.h"
#include "exprn/join/long_join.h"
#include "maker/drawdb/drawing.h"
#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/user/controls.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/manager_process.h"
#include "tools/devlink/testing/devmain_process.h"
#include "tools/frame/frame_file.h"

extern char** environ;

namespace {

constexpr int kRunMachine = 102;

using exprnrun::Control;
using exprnrun::WaitFor;

class JoinRunIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vekjoin-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::create_directories(dir_ + "/run");
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    setenv("VEK_MSGBOX", "ok", 1);
    ASSERT_EQ(progrun::Run("vekroot", {"init", dir_ + "/r"}, dir_, environ).code, 0);
    setenv("VEK_ROOT", (dir_ + "/r").c_str(), 1);
    std::ofstream(dir_ + "/r/vek.conf", std::ios::app) << "[network]\nnetid = 1\n[ports]\n102 = COM 1\n";
    Kernel_ConfigReload();
    std::filesystem::create_directories(dir_ + "/r/data");
    std::filesystem::create_directories(dir_ + "/r/spool/102/PLOT");
    DrawDbDrawing drawing;
    DrawDb_InitNewDefaults(&drawing);
    DrawDb_SetFrame(&drawing, 0, 0, 400, 100);
    std::string error;
    ASSERT_TRUE(DrawDb_Save(dir_ + "/r/data/LONG.DRW", drawing, &error)) << error;
    devmain_ = DevMainTest_Start(kRunMachine);
    ASSERT_GT(devmain_, 0);
    frame_ = dir_ + "/r/F2.WF";
    std::vector<VekSheetRecord> records(3);
    std::memset(static_cast<void*>(records.data()), 0, records.size() * sizeof records[0]);
    const char* names[] = {"FREE-ONE", "LONG-TWO", "LONG-THREE"};
    for (int i = 0; i < 3; ++i) {
      VekSheetRecord& r = records[size_t(i)];
      device_machine_read(kRunMachine, &r.device);
      r.print.machine_id = kRunMachine;
      // The first sheet's drawing is not there: the panel shows its label
      // in place of the name, and the line goes out in device millimetres.
      VekSheet_SetDrawingPath(&r, i == 0 ? "C:\\data\\NONE.DRW" : "C:\\data\\LONG.DRW");
      VekSheet_SetSheetName(&r, names[i]);
      r.print.output_code = kVekSheetDrawing;
      r.print.sheet_sub_kind = i == 0 ? 1 : 3;
      r.print.x_scale = r.print.y_scale = 1;
      r.print.pen_use_bits[0] = 1 << 1;
    }
    ASSERT_EQ(FrameExeFile_Write("C:\\F2.WF", records.data(), 3), 1);
    before_ = progrun::ReadFile(frame_);
  }
  void TearDown() override {
    if (devmain_ > 0) {
      kill(devmain_, SIGTERM);
      waitpid(devmain_, nullptr, 0);
    }
    tftest::StopManager();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Runs the tool on the frame; `steps` drive it and end it.
  progrun::Outcome RunTool(const std::function<void()>& steps) {
    progrun::Outcome outcome;
    std::atomic<bool> done{false};
    std::thread run([&] {
      outcome = progrun::Run("vekexprn", {"C:\\F2.WF"}, dir_, environ);
      done = true;
    });
    if (WaitFor([&] { return Frame() != 0 || done; }) && Frame() &&
        WaitFor([&] { return Control(Frame(), kExPrnButtonLongSheet) != 0; }))
      steps();
    else
      ADD_FAILURE() << "no frame window";
    if (!done)
      if (HWND frame = Frame()) PostMessageA(frame, WM_COMMAND, IDOK, 0);
    run.join();
    return outcome;
  }
  HWND Frame() const { return FindWindowA(nullptr, kExPrnTitle); }
  // The control once it is shown and enabled: a dialog is found by its
  // title before it has shown its controls, and the panel greys its buttons
  // while a dialog is open.
  HWND Ready(HWND top, int id) {
    HWND control = 0;
    EXPECT_TRUE(WaitFor([&] {
      control = Control(top, id);
      return control != 0 && IsWindowVisible(control) && IsWindowEnabled(control);
    })) << id;
    return control;
  }
  void Click(HWND top, int id) {
    HWND button = Ready(top, id);
    ASSERT_NE(button, 0u) << id;
    ASSERT_TRUE(PostMessageA(button, BM_CLICK, 0, 0));
  }
  HWND WaitDialog(const char* title) {
    HWND dialog = 0;
    EXPECT_TRUE(WaitFor([&] { return (dialog = FindWindowA(nullptr, title)) != 0; })) << title;
    return dialog;
  }
  static std::string Text(HWND window) {
    char text[64] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
  }
  // Focuses the field by a click and types the number; the dialog takes it
  // when the focus leaves (the next field's click or 開始).
  void Enter(HWND dialog, int id, const char* number) {
    HWND field = Ready(dialog, id);
    ASSERT_NE(field, 0u) << id;
    ASSERT_TRUE(Ui_Click(field)) << id;
    ASSERT_TRUE(Ui_TypeText(field, number)) << id;
  }
  // The panel's sheet list, as the operator picks an entry.
  void ChooseSheet(int index) {
    HWND combo = Control(Frame(), kExPrnSheetCombo);
    ASSERT_NE(combo, 0u);
    ASSERT_TRUE(PostMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0));
    ASSERT_TRUE(PostMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(kExPrnSheetCombo, CBN_SELCHANGE),
                             static_cast<LPARAM>(combo)));
    ASSERT_TRUE(WaitFor([&] { return SendMessageA(combo, CB_GETCURSEL, 0, 0) == index; }));
  }
  // devmain's logs in the order of their numbers, the spool folder written
  // as <spool>.
  std::vector<std::string> Logs() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/r/spool/102/PLOT"))
      if (entry.path().extension() == ".LOG") names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> logs;
    for (const std::string& name : names) {
      std::string text = progrun::ReadFile(name);
      for (const std::string& root : {std::string("C:\\spool\\102"), dir_ + "/r/spool/102"})
        for (size_t at; (at = text.find(root)) != std::string::npos;) text.replace(at, root.size(), "<spool>");
      logs.push_back(text);
    }
    return logs;
  }
  static std::string Golden(const char* name) {
    return progrun::ReadFile((std::filesystem::path(__FILE__).parent_path() / "testdata" / name).string());
  }
  bool LogEnded(size_t count) const {
    const std::vector<std::string> logs = Logs();
    return logs.size() >= count && logs[count - 1].find("END MANUAL") != std::string::npos;
  }
  // A line of one segment on the first sheet (no drawing: sheet and device
  // millimetres are the same), then joining marks of type 1 with the
  // dialog's defaults on the second.
  void DrawLineAndMarks() {
    Click(Frame(), kExPrnButtonLine);
    HWND line = WaitDialog("直線");
    ASSERT_NE(line, 0u);
    Enter(line, 16106, "10");
    Enter(line, 16107, "20");
    Enter(line, 16108, "30");
    Enter(line, 16109, "40");
    Click(line, IDOK);
    ASSERT_TRUE(WaitFor([&] { return LogEnded(1); }, 20000)) << (Logs().empty() ? "" : Logs()[0]);
    // The drawn segment's end is the next start.
    EXPECT_TRUE(WaitFor([&] { return Text(Control(line, 16106)) == "30.0000"; }));
    Click(line, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(line); }));

    ChooseSheet(1);
    Click(Frame(), kExPrnButtonJoinMarks);
    HWND marks = WaitDialog("接合ﾏｰｸ描画");
    ASSERT_NE(marks, 0u);
    Click(marks, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(marks); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return LogEnded(2); }));
  }
  // The operations' logs against the golden ones, and no print sheet left.
  void ExpectGoldenLogs() {
    const std::vector<std::string> logs = Logs();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0], Golden("run_line.log"));
    EXPECT_EQ(logs[1], Golden("run_marks.log"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/r/spool/102/MANUAL.PS"));
  }
  std::string dir_, frame_, before_;
  pid_t devmain_ = 0;
};

TEST_F(JoinRunIntegration, AConfirmedJoiningRewritesOnlyItsFields) {
  const progrun::Outcome out = RunTool([&] {
    DrawLineAndMarks();
    std::ofstream(dir_ + "/r/spool/102/PLOT/DIGITIZE.TXT") << "100 200\n100 300\n";
    Click(Frame(), kExPrnButtonLongSheet);
    HWND dialog = WaitDialog("長尺シート接合");
    ASSERT_NE(dialog, 0u);
    // 設定 once both marks are read into their fields: a click takes the
    // focus to the button, and a point read while the operator is on
    // another control of the dialog is ignored, so an early 設定 would leave
    // the marks unread for good.
    const auto marks = [&] {
      std::string shown;
      for (int id = kJoinOriginX; id <= kJoinDirectionX + 1; ++id) shown += Text(Control(dialog, id)) + " ";
      return shown;
    };
    ASSERT_TRUE(WaitFor([&] { return marks() == "100.000 200.000 100.000 300.000 "; }, 20000)) << marks();
    Click(dialog, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 20000));
    Click(Frame(), IDOK);
  });
  EXPECT_EQ(out.code, 1) << out.err;
  const std::string after = progrun::ReadFile(frame_);
  ASSERT_EQ(after.size(), before_.size());
  const size_t first = after.size() - 3 * sizeof(VekSheetRecord);  // the frame's own head before the records
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before_[i]) continue;
    ASSERT_GE(i, first) << i;
    const size_t record = (i - first) / sizeof(VekSheetRecord), at = (i - first) % sizeof(VekSheetRecord);
    const bool joining = (at >= 1185 && at < 1225) || (at >= 1227 && at < 1357) || (at >= 1720 && at < 1760) ||
                         (at >= 1763 && at < 1891);
    EXPECT_TRUE(record == 1 && joining) << "record " << record + 1 << " byte " << at;
  }
  VekSheetRecord joined;
  std::memcpy(&joined, after.data() + first + sizeof joined, sizeof joined);
  // The marks were drawn 10 from the frame, the distance the joining reads.
  EXPECT_EQ(+joined.print.x_offset, 100);
  EXPECT_EQ(+joined.print.y_offset, 210);
  EXPECT_EQ(+joined.print.placement_kind, 5);
  ExpectGoldenLogs();
}

TEST_F(JoinRunIntegration, ACancelledJoiningLeavesTheFrameUntouched) {
  const progrun::Outcome out = RunTool([&] {
    DrawLineAndMarks();
    Click(Frame(), kExPrnButtonLongSheet);
    HWND dialog = WaitDialog("長尺シート接合");
    ASSERT_NE(dialog, 0u);
    Click(dialog, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    Click(Frame(), IDOK);
  });
  EXPECT_EQ(out.code, 0) << out.err;
  EXPECT_EQ(progrun::ReadFile(frame_), before_);
  ExpectGoldenLogs();
}

}  // namespace
