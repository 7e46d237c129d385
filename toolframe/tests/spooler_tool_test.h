// Integration tests of a sheet tool the spooler starts from its main
// dialog: a fresh root made by `vekroot init`, the spooler of one machine
// in forced waiting with a job thrown at it, the dialog's button pressed,
// and what the tool leaves in the job's save file and its temporary folder.
// The spooler, the device main program and the tools of the run end with
// the test.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/user/message.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/tests/manager_process.h"

extern char** environ;

namespace tftest {

// Polls until the predicate holds or `seconds` have passed on the monotonic
// clock (a count of tries would stretch with every slow try of a loaded
// machine).
template <typename Predicate>
bool WaitSeconds(Predicate predicate, int seconds) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const time_t end = now.tv_sec + seconds;
  for (;;) {
    if (predicate()) return true;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec >= end) return predicate();
    usleep(50000);
  }
}

class SpoolerToolTest : public ::testing::Test {
 protected:
  // machine: the spooler's machine number; tools: the command names
  // (as /proc/PID/comm shows them) of the tools the button may start.
  SpoolerToolTest(const char* scratch_name, int machine, std::vector<std::string> tools)
      : scratch_name_(scratch_name), machine_(std::to_string(machine)), tools_(std::move(tools)) {}

  void SetUp() override {
    std::string pattern = "/tmp/" + scratch_name_ + "-XXXXXX";
    dir_ = mkdtemp(pattern.data());
    root_ = dir_ + "/root";
    std::filesystem::create_directories(dir_ + "/run");
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    ASSERT_EQ(Run("vekroot", {"init", root_}).code, 0);
    setenv("VEK_ROOT", root_.c_str(), 1);
    Kernel_ConfigReload();
    ASSERT_EQ(Run("vekdef", {machine_, "SplMode=2"}).code, 0);
  }
  void TearDown() override {
    if (spooler_ > 0) {
      kill(spooler_, SIGTERM);
      WaitSeconds([&] { return waitpid(spooler_, nullptr, WNOHANG) != 0; }, 20);
      kill(spooler_, SIGKILL);
      waitpid(spooler_, nullptr, 0);
    }
    // The device main program the spooler started ends with the run folder.
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
      if (OfThisRun(entry.path().string(), true)) kill(std::stoi(entry.path().filename().string()), SIGKILL);
    StopManager();
    unsetenv("VEK_TOOLSCRIPT");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }

  // The spooler with a script for the tools it starts, its pipe served.
  void StartSpooler(const std::string& script) {
    setenv("VEK_TOOLSCRIPT", script.c_str(), 1);
    const std::string program = Kernel_ProgramFolder() + "/vekspool";
    char* argv[] = {const_cast<char*>("vekspool"), machine_.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ + "/spool.out").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ + "/spool.err").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(posix_spawn(&spooler_, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("VEK_TOOLSCRIPT");
    const std::string pipe = "\\PIPE\\VEK\\APM" + machine_;
    ASSERT_TRUE(WaitSeconds([&] { return Nmp_WaitPipeTimeout(pipe.c_str(), 50) != 0; }, 30));
  }
  // Throws the drawings (DRAWING or DRAWING=PRINTSHEET) as one job and keeps
  // the job's save file as it stands before any tool ran.
  void ThrowJob(const std::vector<std::string>& sheets) {
    std::vector<std::string> args{machine_};
    args.insert(args.end(), sheets.begin(), sheets.end());
    const progrun::Outcome thrown = Run("vekthrow", args);
    ASSERT_EQ(thrown.code, 0) << thrown.err;
    ASSERT_TRUE(WaitSeconds([&] { return !SaveFile().empty(); }, 30));
    before_ = progrun::ReadFile(SaveFile());
    ASSERT_EQ(before_.size(), sheets.size() * (kNode + kSaveRecord));
  }
  std::string SaveFile() const {
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/spool/" + machine_))
      if (entry.path().extension() == ".CTL") return entry.path().string();
    return "";
  }
  std::string SpoolerErrors() const { return progrun::ReadFile(dir_ + "/spool.err"); }
  int FrameFiles() const {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_ + "/tmp", ec))
      count += entry.path().extension() == ".WF";
    return count;
  }
  // Posts the button's command to the spooler's main dialog, found by its
  // process in the window list.
  void PressButton(UINT command) {
    HWND dialog = 0;
    ASSERT_TRUE(WaitSeconds(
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
    ASSERT_TRUE(PostMessageA(dialog, WM_COMMAND, command, 0));
    dialog_ = dialog;
  }
  // Whether a tool of this run still lives.
  bool ToolRunning() const {
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
      if (OfThisRun(entry.path().string(), false)) return true;
    return false;
  }

  // A save file holds a node and a save record per sheet.
  static constexpr size_t kNode = 1028, kSaveRecord = 3210;
  std::string dir_, root_, before_;
  pid_t spooler_ = 0;
  HWND dialog_ = 0;  // the spooler's main dialog, once a button was pressed

 private:
  // Whether the process of /proc/PID is one of the tools (with the device
  // main program: `devmain` too) and runs in this test's folder.
  bool OfThisRun(const std::string& proc, bool devmain) const {
    std::string name = progrun::ReadFile(proc + "/comm");
    if (name.empty()) return false;
    name.pop_back();
    bool ours = devmain && name == "devmain";
    for (const std::string& tool : tools_) ours = ours || name == tool;
    return ours && progrun::ReadFile(proc + "/environ").find(dir_) != std::string::npos;
  }

  std::string scratch_name_, machine_;
  std::vector<std::string> tools_;
};

}  // namespace tftest
