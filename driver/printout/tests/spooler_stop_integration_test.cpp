// 印刷中止 of the spooler while the printer stage prints a large sheet: the
// stage ends within moments, not at the end of the page, and the sheet,
// not printed, stays in the list for the operator. The spooler's progress
// window is the sheet's only one.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/dbgprt/tests/test_monitor.h"
#include "maker/drawdb/tests/generated_drawing.h"
#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/user/message.h"
#include "platform/user/vekwin.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kElements = 500000;
constexpr UINT kSpoolStart = 116;
constexpr UINT kSpoolStop = 118;

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

template <typename Predicate>
bool WaitFor(Predicate predicate, double seconds, int step_ms = 50) {
  for (const double end = Now() + seconds; Now() < end;) {
    if (predicate()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
  }
  return predicate();
}

class SpoolerStopIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-prnstop-it-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    root_ = dir_ + "/root";
    fs::create_directories(dir_ + "/run");
    setenv("VEK_ROOT", root_.c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    setenv("VEK_MSGBOX", "default", 1);
    auto init = progrun::Run("vekroot", {"init", root_}, dir_, environ);
    ASSERT_EQ(init.code, 0) << init.err;
    Kernel_ConfigReload();
    fs::create_directories(root_ + "/data");
    ASSERT_TRUE(Drv_WriteGeneratedDrawing(root_ + "/data/BIG.DRW", kElements));
  }
  void TearDown() override {
    for (const char* name : {"drvvkprn", "drvvk", "vekspool"})
      for (pid_t pid : ProcessesOf(name)) kill(pid, SIGKILL);
    if (spooler_ > 0) waitpid(spooler_, nullptr, 0);
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    unsetenv("VEK_MSGBOX");
    Kernel_ConfigReload();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A file of /proc, empty when its process has gone meanwhile.
  static std::string ProcFile(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
      std::fclose(f);
    }
    return text;
  }

  // The live processes named `name` that run in this test's folder.
  std::vector<pid_t> ProcessesOf(const std::string& name) const {
    std::vector<pid_t> pids;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator("/proc", none)) {
      const std::string proc = entry.path().string();
      if (ProcFile(proc + "/comm") != name + "\n") continue;
      if (ProcFile(proc + "/environ").find(dir_) == std::string::npos) continue;
      // A child that ended and was not yet waited for has stopped working.
      const std::string stat = ProcFile(proc + "/stat");
      const size_t close = stat.rfind(')');
      if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') continue;
      pids.push_back(std::stoi(entry.path().filename().string()));
    }
    return pids;
  }

  // The spooler's main dialog, as it publishes itself in its machine's ini.
  HWND SpoolerDialog() const {
    const std::string ini = progrun::ReadFile(root_ + "/ini/VEK101.INI");
    const std::string key = "VekManHwnd=";
    const size_t at = ini.find(key);
    return at == std::string::npos ? 0 : HWND(std::strtoul(ini.c_str() + at + key.size(), nullptr, 16));
  }

  std::string List() const { return progrun::Run("veklist", {"101"}, dir_, environ).out; }

  std::string dir_, root_;
  pid_t spooler_ = -1;
};

TEST_F(SpoolerStopIntegration, PrintStopEndsTheStageWithinASecondAndTheSheetStaysListed) {
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  const std::string program = Kernel_ProgramFolder() + "/vekspool";
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("101"), nullptr};
  ASSERT_EQ(posix_spawn(&spooler_, program.c_str(), nullptr, nullptr, argv, environ), 0);
  HWND dialog = 0;
  ASSERT_TRUE(WaitFor([&] { return (dialog = SpoolerDialog()) != 0; }, 30));
  // Not continuous: the sheet waits at the head for the operator's start.
  auto sent = progrun::Run("vekthrow", {"101", "C:\\data\\BIG.DRW"}, dir_, environ);
  ASSERT_EQ(sent.code, 0) << sent.out << sent.err;
  ASSERT_TRUE(WaitFor([&] { return List().find("count 1") != std::string::npos; }, 30)) << List();
  ASSERT_TRUE(PostMessageA(dialog, WM_COMMAND, kSpoolStart, 0));

  // The stage at work inside the sheet's one page: once it has printed for
  // a second it leaves the sheet's progress to the spooler's window (the
  // machine's 印刷中 window is on), and makes no second window of its own.
  ASSERT_TRUE(monitor.waitForText("印刷中ウィンドウはスプーラが表示 [BIG]", 1, 240000))
      << List() << progrun::Run("vekwin", {"list"}, dir_, environ).out;
  const std::vector<pid_t> stage = ProcessesOf("drvvkprn");
  ASSERT_EQ(stage.size(), 1u);
  int spooler_windows = 0;
  for (const VekWinTop& top : VekWin_TopWindows()) {
    EXPECT_FALSE(top.pid == DWORD(stage[0]) && top.cls == "__zez_ProgressWindowClass") << "a second progress window";
    spooler_windows += top.pid == DWORD(spooler_) && top.title == "印刷中..." && top.visible;
  }
  EXPECT_EQ(spooler_windows, 1);

  // The progress window's 印刷中止 posts this to the main dialog.
  const double clicked = Now();
  ASSERT_TRUE(PostMessageA(dialog, WM_COMMAND, kSpoolStop, 1));
  const bool ended = WaitFor([&] { return ProcessesOf("drvvkprn").empty(); }, 5, 5);
  const double seconds = Now() - clicked;
  std::printf("drvvkprn ended %.3f s after the print stop\n", seconds);
  EXPECT_TRUE(ended) << "still printing after " << seconds << " s";

  // The driver reports the stop; the sheet stays, awaiting an instruction.
  ASSERT_TRUE(WaitFor([&] { return ProcessesOf("drvvk").empty(); }, 30));
  std::string list;
  EXPECT_TRUE(WaitFor([&] { return (list = List()).find("state 1 count 1") != std::string::npos; }, 10)) << list;
  EXPECT_NE(list.find("BIG"), std::string::npos) << list;
  std::error_code none;
  for (const auto& entry : fs::directory_iterator(root_ + "/print/pdf", none))
    ADD_FAILURE() << "a stopped sheet was put out: " << entry.path();

  kill(spooler_, SIGTERM);
  int status = 0;
  EXPECT_EQ(waitpid(spooler_, &status, 0), spooler_);
  spooler_ = -1;
}

// A printer stage ended by a signal in the middle of its page leaves no
// unfinished ".pdf.tmp" in the PDF folder. SIGKILL runs no clean-up: what
// it leaves goes at the suite's clean-up, as its writer is gone.
TEST_F(SpoolerStopIntegration, AStageEndedBySignalLeavesNoUnfinishedPdf) {
  auto made = progrun::Run("vekprnsheet", {"101", "C:\\data\\BIG.DRW", root_ + "/data/BIG.PS", "copies=1"}, dir_,
                           environ);
  ASSERT_EQ(made.code, 0) << made.err;
  {
    std::FILE* job = std::fopen((root_ + "/data/job.PM").c_str(), "wb");
    ASSERT_TRUE(job);
    std::fputs("ALLCOUNT = 1\r\nDESTINATION = [C:\\data\\job.PMP]\r\nPPTFILE = []\r\n"
               "DRAFTFILE = [C:\\data\\BIG.DRW]\r\nSHEETFILE = [C:\\data\\BIG.PS]\r\n",
               job);
    std::fclose(job);
  }
  const std::string pdf_folder = root_ + "/print/pdf";
  auto unfinished = [&] {
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(pdf_folder, none))
      if (entry.path().extension() == ".tmp") return true;
    return false;
  };
  for (int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
    const std::string program = Kernel_ProgramFolder() + "/drvvk";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("C:\\data\\job.PM"), nullptr};
    pid_t driver = -1;
    ASSERT_EQ(posix_spawn(&driver, program.c_str(), nullptr, nullptr, argv, environ), 0);
    ASSERT_TRUE(WaitFor([&] { return unfinished() && ProcessesOf("drvvkprn").size() == 1; }, 240, 20));
    for (pid_t stage : ProcessesOf("drvvkprn")) kill(stage, signal);
    int status = 0;
    ASSERT_EQ(waitpid(driver, &status, 0), driver);
    if (signal == SIGKILL) {
      EXPECT_TRUE(unfinished()) << "a killed stage ran a clean-up after all";
      const progrun::Outcome clean = progrun::Run("vekclean", {}, dir_, environ);
      EXPECT_EQ(clean.code, 0) << clean.out << clean.err;
      EXPECT_NE(clean.out.find("cleaned C:\\print\\pdf of unfinished documents (1 removed)"), std::string::npos)
          << clean.out;
    }
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(pdf_folder, none))
      ADD_FAILURE() << "left in the PDF folder: " << entry.path();
  }
}

}  // namespace
