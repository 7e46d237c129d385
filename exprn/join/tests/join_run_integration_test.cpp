// The special printing tool run whole as a program (vekexprn) on a frame
// of two long sheets of machine 102, with devmain and the drawing manager:
// joining marks drawn, then a joining of the first sheet confirmed from the
// digitiser file rewrites the frame with only that sheet's joining fields
// changed, exit code 1; the same joining cancelled leaves the file
// untouched, exit code 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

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
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/devlink/testing/devmain_process.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/manager_process.h"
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
    std::vector<VekSheetRecord> records(2);
    std::memset(static_cast<void*>(records.data()), 0, records.size() * sizeof records[0]);
    for (int i = 0; i < 2; ++i) {
      VekSheetRecord& r = records[size_t(i)];
      device_machine_read(kRunMachine, &r.device);
      r.print.machine_id = kRunMachine;
      VekSheet_SetDrawingPath(&r, "C:\\data\\LONG.DRW");
      VekSheet_SetSheetName(&r, i == 0 ? "LONG-ONE" : "LONG-TWO");
      r.print.output_code = kVekSheetDrawing;
      r.print.sheet_sub_kind = 3;
      r.print.x_scale = r.print.y_scale = 1;
      r.print.pen_use_bits[0] = 1 << 1;
    }
    ASSERT_EQ(FrameExeFile_Write("C:\\F2.WF", records.data(), 2), 1);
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
  void Click(HWND top, int id) {
    HWND button = Control(top, id);
    ASSERT_NE(button, 0u) << id;
    ASSERT_TRUE(PostMessageA(button, BM_CLICK, 0, 0));
  }
  HWND WaitJoining() {
    HWND dialog = 0;
    EXPECT_TRUE(WaitFor([&] { return (dialog = FindWindowA(nullptr, "長尺シート接合")) != 0; }));
    return dialog;
  }
  std::string dir_, frame_, before_;
  pid_t devmain_ = 0;
};

TEST_F(JoinRunIntegration, AConfirmedJoiningRewritesOnlyItsFields) {
  const progrun::Outcome out = RunTool([&] {
    // The marks of the part before, drawn by 開始 of 接合ﾏｰｸ描画.
    Click(Frame(), kExPrnButtonJoinMarks);
    HWND marks = 0;
    ASSERT_TRUE(WaitFor([&] { return (marks = FindWindowA(nullptr, "接合ﾏｰｸ描画")) != 0; }));
    Click(marks, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(marks); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(Control(Frame(), kExPrnButtonLongSheet)) != FALSE; }));
    std::ofstream(dir_ + "/r/spool/102/PLOT/DIGITIZE.TXT") << "100 200\n100 300\n";
    Click(Frame(), kExPrnButtonLongSheet);
    HWND dialog = WaitJoining();
    ASSERT_NE(dialog, 0u);
    // 設定 until both points are read (before that it answers with the
    // missing-fields box, which VEK_MSGBOX answers).
    ASSERT_TRUE(WaitFor(
        [&] {
          if (!IsWindow(dialog)) return true;
          PostMessageA(Control(dialog, IDOK), BM_CLICK, 0, 0);
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          return !IsWindow(dialog);
        },
        20000));
    Click(Frame(), IDOK);
  });
  EXPECT_EQ(out.code, 1) << out.err;
  const std::string after = progrun::ReadFile(frame_);
  ASSERT_EQ(after.size(), before_.size());
  const size_t first = after.size() - 2 * sizeof(VekSheetRecord);  // the frame's own head before the records
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before_[i]) continue;
    ASSERT_GE(i, first) << i;
    const size_t record = (i - first) / sizeof(VekSheetRecord), at = (i - first) % sizeof(VekSheetRecord);
    const bool joining = (at >= 1185 && at < 1225) || (at >= 1227 && at < 1357) || (at >= 1720 && at < 1760) ||
                         (at >= 1763 && at < 1891);
    EXPECT_TRUE(record == 0 && joining) << "record " << record + 1 << " byte " << at;
  }
  VekSheetRecord joined;
  std::memcpy(&joined, after.data() + first, sizeof joined);
  // The marks were drawn 10 from the frame, the distance the joining reads.
  EXPECT_EQ(+joined.print.x_offset, 100);
  EXPECT_EQ(+joined.print.y_offset, 210);
  EXPECT_EQ(+joined.print.placement_kind, 5);
  // The marks' session as devmain logged it, ended, its print sheet gone.
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/r/spool/102/PLOT"))
    if (entry.path().extension() == ".LOG") log += progrun::ReadFile(entry.path().string());
  EXPECT_EQ(log.rfind("MANUAL ", 0), 0u) << log;
  EXPECT_NE(log.find("END MANUAL"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/r/spool/102/MANUAL.PS"));
}

TEST_F(JoinRunIntegration, ACancelledJoiningLeavesTheFrameUntouched) {
  const progrun::Outcome out = RunTool([&] {
    Click(Frame(), kExPrnButtonLongSheet);
    HWND dialog = WaitJoining();
    ASSERT_NE(dialog, 0u);
    Click(dialog, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    Click(Frame(), IDOK);
  });
  EXPECT_EQ(out.code, 0) << out.err;
  EXPECT_EQ(progrun::ReadFile(frame_), before_);
}

}  // namespace
