// The send-status window and vekspl against the tests' own CUPS scheduler.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "maker/resources/resources.h"
#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/print/printer_changes.h"
#include "platform/print/testing/test_cupsd.h"
#include "platform/user/commctrl.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/splemu/splemu.h"
#include "spooler/splemu/tests/pump_wait.h"

// Spawned tools and vekspl get this environment, so they see the VEK_ROOT that SetUp sets.
extern char** environ;

namespace {

// A system tool (lp, lpstat, cupsdisable) run from an argument vector; its
// standard output.
std::string Tool(const std::string& path, const std::vector<std::string>& args, const std::string& scratch) {
  // argv[0] is the path itself. The pointers point into `text`, which must outlive the spawn.
  std::vector<std::string> text = {path};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string out = scratch + "/tool.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Every call truncates the same tool.txt, so only one tool's output is read at a time.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&actions);
  return progrun::ReadFile(out);
}

// Ten seconds instead of the default five, because each change passes through the CUPS scheduler
// first.
bool WaitFor(const std::function<bool()>& condition) { return splemutest::WaitFor(condition, 10000); }

class SplEmuCupsIntegration : public ::testing::Test {
 protected:
  // Each test gets a fresh root with drive C mapped to it, and the config is reloaded so later
  // code sees it. Change polling drops to 100 ms so rows update well within WaitFor's limit;
  // TearDown restores 2000.
  void SetUp() override {
    char tmpl[] = "/tmp/splemucups-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root_ = tmpl;
    setenv("VEK_ROOT", root_.c_str(), 1);
    std::ofstream(root_ + "/vek.conf") << "[drives]\nC = .\n";
    std::filesystem::create_directories(root_ + "/windows");
    Kernel_ConfigReload();
    VekRes_Register();
    Prn_SetChangePollMs(100);
  }
  void TearDown() override {
    // SplEmu_Stop accepts null, so a test that failed before starting the window still tears down.
    SplEmu_Stop(emu_);
    Prn_SetChangePollMs(2000);
    unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
    std::filesystem::remove_all(root_);
  }
  std::string Lpstat(const std::string& queue) { return Tool("/usr/bin/lpstat", {"-p", queue}, root_); }
  std::string Cell(HWND list, int row, int column) {
    char text[512] = {};
    ListView_GetItemText(list, row, column, text, sizeof text);
    return text;
  }
  std::string root_;
  SplEmuWindow* emu_ = nullptr;
};

TEST_F(SplEmuCupsIntegration, StoppedQueueShownControlledAndHeld) {
  PRN_USE_TEST_CUPSD(cupsd);
  std::string why;
  ASSERT_TRUE(cupsd->AddQueue("vektest", &why)) << why;
  // The queue is disabled before any job is queued, so neither job can be sent.
  Tool("/usr/sbin/cupsdisable", {"vektest"}, root_);
  std::string doc = root_ + "/doc.txt";
  std::ofstream(doc) << "page\n";
  // `-H hold` keeps this job held, and its title holds a multi-byte character; the second job
  // comes from another user.
  Tool("/usr/bin/lp", {"-d", "vektest", "-t", reinterpret_cast<const char*>(u8"VEK-図面"), "-H", "hold", doc}, root_);
  Tool("/usr/bin/lp", {"-d", "vektest", "-U", "vekother", doc}, root_);

  // vekspl runs as a separate program, prints the rows as text and writes the PNG.
  progrun::Outcome shown = progrun::Run("vekspl", {"vektest", "--png", root_ + "/s.png"}, root_, environ);
  ASSERT_EQ(shown.code, 0) << shown.err;
  for (const char8_t* text : {u8"VEK-図面\t一時停止", u8"送信待ち", u8"vekother からの印刷"})
    EXPECT_NE(shown.out.find(reinterpret_cast<const char*>(text)), std::string::npos) << shown.out;
  EXPECT_TRUE(std::filesystem::exists(root_ + "/s.png"));

  emu_ = SplEmu_Start(0, 0, "vektest", 0);
  ASSERT_NE(emu_, nullptr);
  HWND window = SplEmu_Hwnd(emu_);
  HWND list = GetDlgItem(window, 4291);
  // One row for each lp job.
  ASSERT_EQ(ListView_GetItemCount(list), 2);
  // The rows follow the commands through change notification alone.
  ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
  SendMessageA(window, WM_COMMAND, kSplEmuCmdResumeJobs, 0);
  EXPECT_TRUE(WaitFor([&] { return Cell(list, 0, 1) == "送信待ち"; }));
  SendMessageA(window, WM_COMMAND, kSplEmuCmdPauseJobs, 0);
  EXPECT_TRUE(WaitFor([&] { return Cell(list, 0, 1) == "一時停止"; }));
  SendMessageA(window, WM_COMMAND, kSplEmuCmdCancelJobs, 0);
  EXPECT_TRUE(WaitFor([&] { return ListView_GetItemCount(list) == 1; }));

  // Nothing of a stopped queue is being sent: the hold returns, and the
  // release leaves the queue as the operator stopped it.
  EXPECT_EQ(SplEmu_HoldQueue(emu_), 1);
  EXPECT_EQ(SplEmu_ReleaseQueue(emu_), 1);
  EXPECT_NE(Lpstat("vektest").find("disabled"), std::string::npos);
}

// The queue starts enabled, so pausedBefore is false: the hold disables the queue and the release
// enables it again.
TEST_F(SplEmuCupsIntegration, EnabledQueueStoppedWhileHeld) {
  PRN_USE_TEST_CUPSD(cupsd);
  std::string why;
  ASSERT_TRUE(cupsd->AddQueue("vektest_idle", &why)) << why;
  emu_ = SplEmu_Start(0, 0, "vektest_idle", 0);
  ASSERT_NE(emu_, nullptr);
  EXPECT_EQ(Lpstat("vektest_idle").find("disabled"), std::string::npos);
  EXPECT_EQ(SplEmu_HoldQueue(emu_), 1);
  EXPECT_NE(Lpstat("vektest_idle").find("disabled"), std::string::npos);
  SplEmu_ReleaseQueue(emu_);
  EXPECT_EQ(Lpstat("vektest_idle").find("disabled"), std::string::npos);
}

}  // namespace
