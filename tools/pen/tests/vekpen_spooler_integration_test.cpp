// The spooler's pen-group button runs the real pen tool on its head job: the
// rows set come back into the job's save file after OK, a cancelled run
// leaves the job as it was, and the frame file goes either way. Which tool
// runs follows the job's print sheet: pens from the drawing on a machine that
// answers pen widths give vekpenwd, sheets with their own print-condition
// files vekpenau.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/user/message.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/printsheet/sheet_record.h"
#include "toolframe/tests/manager_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr size_t kNode = 1028, kSaveRecord = 3210;
constexpr UINT kPenGroupCommand = 122;

template <typename Predicate>
bool WaitFor(Predicate predicate, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (predicate()) return true;
    usleep(50000);
  }
  return predicate();
}

class VekPenSpoolerIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vekpen-spool-XXXXXX";
    dir_ = mkdtemp(pattern);
    root_ = dir_ + "/root";
    fs::create_directories(dir_ + "/run");
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    ASSERT_EQ(Run("vekroot", {"init", root_}).code, 0);
    setenv("VEK_ROOT", root_.c_str(), 1);
    Kernel_ConfigReload();
    fs::create_directories(root_ + "/data");
    ASSERT_EQ(Run("vekframe", {"pensample", root_ + "/data"}).code, 0);
    ASSERT_EQ(Run("vekdef", {"103", "SplMode=2"}).code, 0);
  }
  void TearDown() override {
    if (spooler_ > 0) {
      kill(spooler_, SIGTERM);
      for (int i = 0; i < 400 && waitpid(spooler_, nullptr, WNOHANG) == 0; ++i) usleep(50000);
      kill(spooler_, SIGKILL);
      waitpid(spooler_, nullptr, 0);
    }
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = progrun::ReadFile(entry.path().string() + "/comm");
      const std::string env = progrun::ReadFile(entry.path().string() + "/environ");
      if ((name == "devmain\n" || IsPenTool(name)) && env.find(dir_) != std::string::npos)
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
  static bool IsPenTool(const std::string& comm) {
    return comm == "vekpen\n" || comm == "vekpenwd\n" || comm == "vekpenau\n";
  }
  // Throws PENS.DRW as a job of `sheets` sheets; with a sample frame named,
  // each sheet goes with that frame's first print sheet, as another
  // spooler hands on a sheet set up on its side.
  void StartWithJob(const std::string& script, int sheets = 2, const std::string& sheet_frame = "") {
    setenv("VEK_TOOLSCRIPT", script.c_str(), 1);
    const std::string program = Kernel_ProgramFolder() + "/vekspool";
    char* argv[] = {const_cast<char*>("vekspool"), const_cast<char*>("103"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ + "/spool.out").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ + "/spool.err").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(posix_spawn(&spooler_, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("VEK_TOOLSCRIPT");
    ASSERT_TRUE(WaitFor([] { return Nmp_WaitPipeTimeout("\\PIPE\\VEK\\APM103", 50) != 0; }, 30));
    std::string sheet = root_ + "/data/PENS.DRW";
    if (!sheet_frame.empty()) {
      const std::string print_sheet = dir_ + "/S1.PS";
      const progrun::Outcome made = Run("vekframe", {"printsheet", root_ + "/data/" + sheet_frame, "1", print_sheet});
      ASSERT_EQ(made.code, 0) << made.err;
      sheet += "=" + print_sheet;
    }
    std::vector<std::string> args{"103"};
    for (int i = 0; i < sheets; ++i) args.push_back(sheet);
    const progrun::Outcome thrown = Run("vekthrow", args);
    ASSERT_EQ(thrown.code, 0) << thrown.err;
    ASSERT_TRUE(WaitFor([&] { return !SaveFile().empty(); }, 30));
    before_ = progrun::ReadFile(SaveFile());
    ASSERT_EQ(before_.size(), sheets * (kNode + kSaveRecord));
  }
  std::string SaveFile() const {
    for (const auto& entry : fs::directory_iterator(root_ + "/spool/103"))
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
  void PressPenGroups() {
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
    ASSERT_TRUE(PostMessageA(dialog, WM_COMMAND, kPenGroupCommand, 0));
  }
  bool ToolRunning() const {
    for (const auto& entry : fs::directory_iterator("/proc"))
      if (IsPenTool(progrun::ReadFile(entry.path().string() + "/comm")) &&
          progrun::ReadFile(entry.path().string() + "/environ").find(dir_) != std::string::npos)
        return true;
    return false;
  }

  std::string dir_, root_, before_;
  pid_t spooler_ = 0;
};

TEST_F(VekPenSpoolerIntegration, RowsSetAfterOkComeBackIntoTheJob) {
  StartWithJob("select=12001:#0;select=12003:0;select=12006:0;select=12009:1;click=12012;ok");
  PressPenGroups();
  const size_t groups = kNode + 2486;
  std::string after;
  ASSERT_TRUE(WaitFor(
      [&] {
        after = progrun::ReadFile(SaveFile());
        return after.size() == before_.size() && after[groups] == 1;
      },
      60))
      << progrun::ReadFile(dir_ + "/spool.err");
  int16_t row[3];
  std::memcpy(row, after.data() + groups + 1, 6);
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[1], 0);
  EXPECT_EQ(row[2], 1);
  // The combined entry was the chosen one: the second sheet has the row too.
  EXPECT_EQ(after[2 * kNode + kSaveRecord + 2486], 1);
  EXPECT_TRUE(WaitFor([&] { return !ToolRunning() && FrameFiles() == 0; }, 20));
}

TEST_F(VekPenSpoolerIntegration, ACancelledRunLeavesTheJobAsItWas) {
  StartWithJob("select=12001:#0;select=12003:0;select=12006:0;select=12009:1;click=12012;cancel");
  PressPenGroups();
  ASSERT_TRUE(WaitFor([&] { return FrameFiles() > 0 || ToolRunning(); }, 30));
  ASSERT_TRUE(WaitFor([&] { return !ToolRunning() && FrameFiles() == 0; }, 60));
  EXPECT_EQ(progrun::ReadFile(SaveFile()), before_);
}

// Record 1623 = 1 (pens from the drawing) on machine 103, which answers pen
// widths: the line-width tool runs, its width list read from the drawing.
TEST_F(VekPenSpoolerIntegration, PensFromTheDrawingRunTheLineWidthTool) {
  const std::string widths = dir_ + "/w.txt";
  StartWithJob("dump=" + widths + ";ok", 2, "FPENWD.WF");
  PressPenGroups();
  ASSERT_TRUE(WaitFor([&] { return !progrun::ReadFile(widths).empty(); }, 60))
      << progrun::ReadFile(dir_ + "/spool.err");
  EXPECT_NE(progrun::ReadFile(widths).find("12006[1]=   1 (0.13) \n"), std::string::npos)
      << progrun::ReadFile(widths);
  EXPECT_TRUE(WaitFor([&] { return !ToolRunning() && FrameFiles() == 0; }, 30));
}

// Multi-sheet kind 2 (record 2825) with a print-condition file beside the
// job's drawing: the tool for print-condition files gets the list, and OK
// puts the new colour into that .PSH. The job's drawing is the spooler's own
// copy, so the sample's .PSH goes beside that copy.
TEST_F(VekPenSpoolerIntegration, PrintConditionSheetsRunThePrintConditionTool) {
  StartWithJob("select=12004:1;color=0,128,0;click=12007;ok", 1, "FPENAU.WF");
  VekSheetRecord record;
  std::memcpy(&record, before_.data() + kNode, sizeof record);
  char drawing[MAX_PATH] = "";
  VekSheet_DrawingPath(&record, drawing, sizeof drawing);
  std::string windows_psh = drawing;
  windows_psh = windows_psh.substr(0, windows_psh.rfind('.')) + ".PSH";
  const std::string psh = Kernel_MapPath(windows_psh, PathMust::MayCreate).value_or("");
  ASSERT_TRUE(fs::copy_file(root_ + "/data/PENS.PSH", psh)) << drawing;
  PressPenGroups();
  ASSERT_TRUE(WaitFor([&] { return progrun::ReadFile(psh).find("PEN 1 0 128 0 0.25") != std::string::npos; }, 60))
      << progrun::ReadFile(psh) << progrun::ReadFile(dir_ + "/spool.err");
  EXPECT_TRUE(WaitFor([&] { return !ToolRunning() && FrameFiles() == 0; }, 30));
}

}  // namespace
