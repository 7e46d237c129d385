// The spooler's "用紙標定" button runs the real vekpset on its head job:
// the placement taken comes back into the job's save file, a cancelled run
// leaves it byte for byte, and the frame file goes either way.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/tests/manager_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr size_t kNode = 1028, kSaveRecord = 3210;
constexpr UINT kPaperToolCommand = 115;

template <typename Predicate>
bool WaitFor(Predicate predicate, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (predicate()) return true;
    usleep(50000);
  }
  return predicate();
}

template <typename T>
T SavedAt(const std::string& bytes, size_t offset) {
  T value{};
  if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

class PSetSpoolerIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vekpset-spool-XXXXXX";
    dir_ = mkdtemp(pattern);
    root_ = dir_ + "/root";
    fs::create_directories(dir_ + "/run");
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    ASSERT_EQ(Run("vekroot", {"init", root_}).code, 0);
    setenv("VEK_ROOT", root_.c_str(), 1);
    Kernel_ConfigReload();
    ASSERT_EQ(Run("vekframe", {"drawing", dir_, "SAMPLE", "400", "300"}).code, 0);
    ASSERT_EQ(Run("vekdef", {"102", "SplMode=2"}).code, 0);
  }
  void TearDown() override {
    if (spooler_ > 0) {
      kill(spooler_, SIGTERM);
      for (int i = 0; i < 400 && waitpid(spooler_, nullptr, WNOHANG) == 0; ++i) usleep(50000);
      kill(spooler_, SIGKILL);
      waitpid(spooler_, nullptr, 0);
    }
    // The device main program the spooler started ends with the run folder.
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = progrun::ReadFile(entry.path().string() + "/comm");
      const std::string env = progrun::ReadFile(entry.path().string() + "/environ");
      if ((name == "devmain\n" || name == "vekpset\n") && env.find(dir_) != std::string::npos)
        kill(std::stoi(entry.path().filename().string()), SIGKILL);
    }
    tftest::StopManager();
    unsetenv("VEK_TOOLSCRIPT");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }
  // The spooler with a script for the tools it starts, and its two-sheet
  // job waiting (強制待機).
  void StartWithJob(const std::string& script) {
    setenv("VEK_TOOLSCRIPT", script.c_str(), 1);
    const std::string program = Kernel_ProgramFolder() + "/vekspool";
    char* argv[] = {const_cast<char*>("vekspool"), const_cast<char*>("102"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ + "/spool.out").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ + "/spool.err").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(posix_spawn(&spooler_, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("VEK_TOOLSCRIPT");
    ASSERT_TRUE(WaitFor([] { return Nmp_WaitPipeTimeout("\\PIPE\\VEK\\APM102", 50) != 0; }, 30));
    const std::string drawing = dir_ + "/SAMPLE.DRW";
    const progrun::Outcome thrown = Run("vekthrow", {"102", drawing, drawing});
    ASSERT_EQ(thrown.code, 0) << thrown.err;
    ASSERT_TRUE(WaitFor([&] { return !SaveFile().empty(); }, 30));
    before_ = progrun::ReadFile(SaveFile());
    ASSERT_EQ(before_.size(), 2 * (kNode + kSaveRecord));
  }
  std::string SaveFile() const {
    for (const auto& entry : fs::directory_iterator(root_ + "/spool/102"))
      if (entry.path().extension() == ".CTL") return entry.path().string();
    return "";
  }
  int FrameFiles() const {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root_ + "/tmp", ec))
      count += entry.path().extension() == ".WF";
    return count;
  }
  // Posts the button's command to the spooler's main dialog, found by its
  // process in the window list.
  void PressPaperTool() {
    HWND dialog = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
          const progrun::Outcome list = Run("vekwin", {"list"});
          const std::string field = "\t" + std::to_string(spooler_) + "\t";
          size_t start = 0;
          for (size_t end; (end = list.out.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = list.out.substr(start, end - start);
            if (line.find(field) != std::string::npos && line.find("VEK") != std::string::npos)
              dialog = HWND(std::stoul(line.substr(0, line.find('\t')), nullptr, 16));
          }
          return dialog != 0;
        },
        20));
    ASSERT_TRUE(PostMessageA(dialog, WM_COMMAND, kPaperToolCommand, 0));
    dialog_ = dialog;
  }
  // Whether the main dialog takes the paper tool's button again, as it
  // does once the tool's end has come back (the controls stay greyed while
  // a tool works on the frame file).
  bool ButtonEnabled() const { return IsWindowEnabled(GetDlgItem(dialog_, kPaperToolCommand)) != FALSE; }
  // Whether a vekpset of this run still lives.
  bool ToolRunning() const {
    for (const auto& entry : fs::directory_iterator("/proc"))
      if (progrun::ReadFile(entry.path().string() + "/comm") == "vekpset\n" &&
          progrun::ReadFile(entry.path().string() + "/environ").find(dir_) != std::string::npos)
        return true;
    return false;
  }

  std::string dir_, root_, before_;
  pid_t spooler_ = 0;
  HWND dialog_ = 0;
};

TEST_F(PSetSpoolerIntegration, ThePlacementTakenComesBackIntoTheJob) {
  StartWithJob("click=20006;digitize=300:100;digitize=150:300;click=1;ok");
  PressPaperTool();
  const size_t first = kNode, second = 2 * kNode + kSaveRecord;
  std::string after;
  ASSERT_TRUE(WaitFor(
      [&] {
        after = progrun::ReadFile(SaveFile());
        return after.size() == before_.size() && SavedAt<int16_t>(after, first + 1355) == 3;
      },
      60))
      << progrun::ReadFile(dir_ + "/spool.err");
  EXPECT_NEAR(SavedAt<double>(after, first + 1720), 300, 1e-9);
  EXPECT_NEAR(SavedAt<double>(after, first + 1728), 100, 1e-9);
  EXPECT_NEAR(SavedAt<double>(after, first + 1736), M_PI / 2, 1e-9);
  EXPECT_NEAR(SavedAt<double>(after, first + 1744), 0.5, 1e-9);
  EXPECT_NEAR(SavedAt<double>(after, first + 1752), 0.5, 1e-9);
  EXPECT_EQ(after.substr(first + 1720, 42), after.substr(first + 1185, 42));  // committed
  EXPECT_EQ(after.substr(second + 1720, 171), before_.substr(second + 1720, 171));
  EXPECT_TRUE(WaitFor([&] { return !ToolRunning() && FrameFiles() == 0; }, 20));
  EXPECT_TRUE(WaitFor([&] { return ButtonEnabled(); }, 20));
}

TEST_F(PSetSpoolerIntegration, ACancelledRunLeavesTheJobAsItWas) {
  StartWithJob("click=20006;digitize=300:100;digitize=150:300;click=1;cancel");
  PressPaperTool();
  ASSERT_TRUE(WaitFor([&] { return FrameFiles() > 0 || ToolRunning(); }, 30));
  EXPECT_FALSE(ButtonEnabled());
  ASSERT_TRUE(WaitFor([&] { return !ToolRunning() && FrameFiles() == 0; }, 60));
  EXPECT_EQ(progrun::ReadFile(SaveFile()), before_);
  EXPECT_TRUE(WaitFor([&] { return ButtonEnabled(); }, 20));
}

}  // namespace
