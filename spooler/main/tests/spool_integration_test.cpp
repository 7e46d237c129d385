// vekspool run as a program in a fresh suite root: jobs sent over the job
// pipe with vekthrow reach the device main program's plot log, the
// shut-down saves and stops everything, and a kill loses no job.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <map>
#include <thread>
#include <vector>

#include "base/dbgprt/tests/test_monitor.h"
#include "drawlib/device_def_writer.h"
#include "maker/drawdb/tests/generated_drawing.h"
#include "platform/kernel/config.h"
#include "platform/kernel/pipes.h"
#include "platform/kernel/process.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/kernel/tests/wait_until.h"
#include "platform/print/testing/test_cupsd.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/printsheet/sheet_record.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr UINT kSpoolStartCommand = 116;  // 印刷開始

pid_t Spawn(const std::vector<std::string>& args) {
  std::string program = Kernel_ProgramFolder() + "/" + args[0];
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int WaitExit(pid_t pid, int seconds) {
  int status = 0;
  if (testwait::Until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds * 1000, 50))
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

template <typename Predicate>
bool WaitForSeconds(Predicate predicate, int seconds) {
  return testwait::Until(predicate, seconds * 1000, 50);
}

class SpoolMainIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/vek-spoolmain-it-XXXXXX";
    dir_ = mkdtemp(pattern.data());
    root_ = dir_ + "/root";
    fs::create_directories(dir_ + "/run");
    setenv("VEK_ROOT", root_.c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    setenv("VEK_MSGBOX", "default", 1);
    // The window layer keeps the table of the run folder it opened first;
    // a look-up of the top-level windows opens this test's. Without it the
    // spooler's dialog and its controls are looked for in an earlier test's
    // table, where none is found.
    EnumWindows([](HWND, LPARAM) -> BOOL { return FALSE; }, 0);
    auto init = progrun::Run("vekroot", {"init", root_}, dir_, environ);
    ASSERT_EQ(init.code, 0) << init.err;
    Kernel_ConfigReload();
    auto sample = progrun::Run("vekdb", {"sample", root_ + "/data"}, dir_, environ);
    ASSERT_EQ(sample.code, 0) << sample.err;
  }
  void TearDown() override {
    for (pid_t pid : started_)
      if (pid > 0 && kill(pid, 0) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    // A device main program left by a killed spooler ends with the run folder.
    KillDevMain();
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    unsetenv("VEK_MSGBOX");
    Kernel_ConfigReload();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void KillDevMain() {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::string name = progrun::ReadFile(entry.path().string() + "/comm");
      std::string environ_text = progrun::ReadFile(entry.path().string() + "/environ");
      if (name == "devmain\n" && environ_text.find(dir_) != std::string::npos)
        kill(std::stoi(entry.path().filename().string()), SIGKILL);
    }
  }

  void SetStepMs(int ms) {
    std::ofstream(root_ + "/ini/VEK102.INI", std::ios::app) << "\r\n[DEVMAIN]\r\nStepMs=" << ms << "\r\n";
  }
  // A device main program that paces its plot by step_ms and serves its
  // pipe only start_ms after it started, as a device slow to come up.
  void SetDevMainMs(int step_ms, int start_ms) {
    std::ofstream(root_ + "/ini/VEK102.INI", std::ios::app)
        << "\r\n[DEVMAIN]\r\nStepMs=" << step_ms << "\r\nStartMs=" << start_ms << "\r\n";
  }

  pid_t StartSpooler() {
    pid_t pid = Spawn({"vekspool", "102"});
    started_.push_back(pid);
    EXPECT_TRUE(WaitForSeconds([] { return Nmp_WaitPipeTimeout("\\PIPE\\VEK\\APM102", 50) != 0; }, 20));
    return pid;
  }

  int Throw(const std::string& drawing, bool continuous = true) {
    std::vector<std::string> args{"102", "C:\\data\\" + drawing};
    if (continuous) args.insert(args.begin(), "--continuous");
    auto run = progrun::Run("vekthrow", args, dir_, environ);
    if (run.code != 0) ADD_FAILURE() << run.out << run.err;
    return run.code;
  }

  std::vector<std::string> Logs() const {
    std::vector<std::string> logs;
    std::string folder = root_ + "/spool/102/PLOT";
    if (!fs::exists(folder)) return logs;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".LOG") logs.push_back(progrun::ReadFile(entry.path().string()));
    return logs;
  }
  // Logs whose job ran to its end (last line "END <elements>").
  int Ended() const {
    int ended = 0;
    for (const std::string& log : Logs()) {
      size_t last = log.rfind("\r\n", log.size() >= 2 ? log.size() - 3 : 0);
      if (last != std::string::npos && log.compare(last + 2, 4, "END ") == 0) ++ended;
    }
    return ended;
  }
  int MirroredCopies() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(root_ + "/spool/102"))
      if (entry.path().extension() == ".U01") ++count;
    return count;
  }
  // Waits until the spooler of `mid` lists `jobs` jobs: the reception writes
  // a job's save file before the dialog takes the job in, so a tool started
  // once the file is there may still get the list without it.
  bool Listed(const char* mid, int jobs) {
    const std::string count = " count " + std::to_string(jobs) + "\n";
    return WaitForSeconds(
        [&] { return progrun::Run("veklist", {mid}, dir_, environ).out.find(count) != std::string::npos; }, 20);
  }
  int SaveFiles() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(root_ + "/spool/102"))
      if (entry.path().extension() == ".CTL") ++count;
    return count;
  }

  std::string dir_;
  std::string root_;
  std::vector<pid_t> started_;
};

TEST_F(SpoolMainIntegration, QueuedDrawingReachesTheDeviceMainProgramAndShutDownIsClean) {
  pid_t spooler = StartSpooler();
  // A second start of the same machine ends at once.
  pid_t second = Spawn({"vekspool", "102"});
  EXPECT_EQ(WaitExit(second, 10), 0);
  ASSERT_EQ(Throw("KINDS.DRW"), 0);
  ASSERT_TRUE(WaitForSeconds([&] { return Ended() == 1; }, 30));
  // The sheet reaches the device titled, with the machine's pens marked, so
  // the drawing is plotted rather than skipped.
  const std::string log = Logs().at(0);
  EXPECT_NE(log.find("SHEET KINDS\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("PEN 1 ELEMENTS "), std::string::npos) << log;
  EXPECT_EQ(log.find("EXTENT 0.000 0.000 0.000 0.000"), std::string::npos) << log;
  // It plots the drawing's mirrored copy, which goes with the sheet.
  EXPECT_NE(log.find(".U01\r\nFLAGS "), std::string::npos) << log;
  EXPECT_NE(log.find(" MIRROR 0\r\n"), std::string::npos) << log;
  ASSERT_TRUE(WaitForSeconds([&] { return SaveFiles() == 0; }, 10));
  EXPECT_EQ(MirroredCopies(), 0);
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
  EXPECT_EQ(SaveFiles(), 0);
  EXPECT_FALSE(Nmp_WaitPipeTimeout("\\PIPE\\MD102", 50));
  std::string ini = progrun::ReadFile(root_ + "/ini/VEK102.INI");
  EXPECT_NE(ini.find("VekManHwnd=00000000"), std::string::npos);
}

TEST_F(SpoolMainIntegration, JobsWaitingAtShutDownAreSavedAndPrintedAfterTheRestart) {
  SetStepMs(100);
  pid_t spooler = StartSpooler();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Throw("KINDS.DRW"), 0);
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
  // The job that was plotting and the two behind it: one save file each,
  // unless the device finished the first before it ended (a busy machine
  // may take that long to shut down): then that one has none.
  EXPECT_EQ(SaveFiles() + Ended(), 3);
  EXPECT_FALSE(Nmp_WaitPipeTimeout("\\PIPE\\MD102", 50));
  spooler = StartSpooler();
  ASSERT_TRUE(WaitForSeconds([&] { return SaveFiles() == 0; }, 60));
  EXPECT_EQ(Ended(), 3);
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
}

// A device that plots its sheet to the end before it takes the end order:
// the sheet it finished during the shut-down is not saved, and the next
// start does not plot it a second time.
TEST_F(SpoolMainIntegration, ASheetFinishedDuringTheShutDownIsNotPrintedAgain) {
  std::ofstream(root_ + "/ini/VEK102.INI", std::ios::app) << "\r\n[DEVMAIN]\r\nStepMs=50\r\nFinishOnEnd=1\r\n";
  pid_t spooler = StartSpooler();
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Throw("KINDS.DRW"), 0);
  ASSERT_TRUE(WaitForSeconds([&] { return Logs().size() == 1; }, 30));
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
  // Whichever sheet was plotting ended; only what was not plotted is saved.
  EXPECT_GE(Ended(), 1);
  EXPECT_EQ(SaveFiles() + Ended(), 2);
  spooler = StartSpooler();
  ASSERT_TRUE(WaitForSeconds([&] { return SaveFiles() == 0 && Ended() == 2; }, 60));
  EXPECT_TRUE(Listed("102", 0));
  EXPECT_EQ(Logs().size(), 2u);
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
  EXPECT_EQ(Ended(), 2);
}

TEST_F(SpoolMainIntegration, KilledSpoolerLosesNoJob) {
  SetStepMs(100);
  pid_t spooler = StartSpooler();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Throw("KINDS.DRW"), 0);
  // Kill it while the second job plots.
  ASSERT_TRUE(WaitForSeconds([&] { return Logs().size() == 2; }, 30));
  kill(spooler, SIGKILL);
  waitpid(spooler, nullptr, 0);
  spooler = StartSpooler();
  ASSERT_TRUE(WaitForSeconds([&] { return SaveFiles() == 0; }, 60));
  // The first ended before the kill; the second was plotted again (its
  // first log ended ABORTED when the old device main program was ended).
  std::vector<std::string> logs = Logs();
  // Every job ended exactly once, the killed one perhaps after an aborted
  // first try.
  EXPECT_EQ(Ended(), 3);
  EXPECT_LE(logs.size(), 4u);
  // The killed spooler's mirrored copy went when the job was plotted again.
  EXPECT_EQ(MirroredCopies(), 0);
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
  EXPECT_FALSE(Nmp_WaitPipeTimeout("\\PIPE\\MD102", 50));
}

TEST_F(SpoolMainIntegration, DeviceMainProgramDyingEndsTheSpoolerWithItsListSaved) {
  pid_t spooler = StartSpooler();
  // Spool mode 1 and no continuous flag: the job waits at the head.
  ASSERT_EQ(Throw("KINDS.DRW", false), 0);
  ASSERT_TRUE(WaitForSeconds([&] { return SaveFiles() == 1; }, 10));
  KillDevMain();
  EXPECT_EQ(WaitExit(spooler, 40), 0);
  EXPECT_EQ(SaveFiles(), 1);
  EXPECT_EQ(Logs().size(), 0u);
}

// Programs that connect to the job pipe and say nothing hold up no sender.
// Waited for one at a time, 64 of them held a job for two minutes (their
// hello's deadline, 2 s, each); beside one another they cost a sender
// nothing. The bound leaves a busy machine room; bench/job_reception holds
// the tight figure (eight silent connections delay a job by under 1 s).
TEST_F(SpoolMainIntegration, SilentConnectionsToTheJobPipeHoldUpNoJob) {
  pid_t spooler = StartSpooler();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir_ + "/run/" + Kernel_PipeFileName("\\PIPE\\VEK\\APM102");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  std::vector<int> silent;
  for (int i = 0; i < 64; ++i) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << i;
    silent.push_back(fd);
  }
  const long long start = testwait::NowMs();
  EXPECT_EQ(Throw("KINDS.DRW"), 0);
  EXPECT_LT(testwait::NowMs() - start, 20000);
  EXPECT_TRUE(WaitForSeconds([&] { return Ended() == 1; }, 30));
  for (int fd : silent) close(fd);
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
}

TEST_F(SpoolMainIntegration, ExitCodesOfTheCommandLine) {
  auto none = progrun::Run("vekspool", {}, dir_, environ);
  EXPECT_EQ(none.code, 1);
  auto unknown = progrun::Run("vekspool", {"4242"}, dir_, environ);
  EXPECT_EQ(unknown.code, 3);
  auto help = progrun::Run("vekspool", {"--help"}, dir_, environ);
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: vekspool"), std::string::npos);
  // A text on a machine that takes none: nothing sent, the file and the
  // reason named, 1.
  auto text = progrun::Run("vekspool", {"102", "C:\\data\\x.TXT"}, dir_, environ);
  EXPECT_EQ(text.code, 1);
  EXPECT_NE(text.err.find("x.TXT"), std::string::npos) << text.err;
}

TEST_F(SpoolMainIntegration, MachinesThatAreNoPrintingDeviceEndWithFour) {
  // A root of its own holding only the two machines.
  std::string other = dir_ + "/other";
  fs::create_directories(other + "/vek");
  VekMachiMachine machines[2];
  std::memset(machines, 0, sizeof machines);
  const int kinds[2] = {0, 11};
  for (int i = 0; i < 2; ++i) {
    machines[i].mid = 7001 + i;
    machines[i].def.common.device_class = 1;
    machines[i].def.common.printing_device_kind = static_cast<int8_t>(kinds[i]);
    machines[i].def.common.output_kind = 5;
    VekDevDef_SetText(machines[i].def.common.name, sizeof machines[i].def.common.name, "NOPRINT");
  }
  ASSERT_EQ(VekMachi_WriteFiles((other + "/vek").c_str(), machines, 2), 1);
  setenv("VEK_ROOT", other.c_str(), 1);
  for (const char* mid : {"7001", "7002"}) {
    auto run = progrun::Run("vekspool", {mid}, dir_, environ);
    EXPECT_EQ(run.code, 4) << mid << run.err;
  }
  setenv("VEK_ROOT", root_.c_str(), 1);
}

TEST_F(SpoolMainIntegration, AFileTheMachineDoesNotTakeIsTracedAndNotSent) {
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  auto text = progrun::Run("vekspool", {"102", "C:\\data\\x.TXT"}, dir_, environ);
  EXPECT_EQ(text.code, 1);
  std::vector<std::string> texts = monitor.waitFor(1, 5000);
  bool traced = false;
  for (const std::string& line : texts)
    if (line == "VekMetra_Exec 拡張子Out! [C:\\data\\x.TXT]\n") traced = true;
  EXPECT_TRUE(traced) << (texts.empty() ? "no trace" : texts[0]);
}

TEST_F(SpoolMainIntegration, SixJobsSurviveAKillWhileTheThirdPlots) {
  SetStepMs(200);
  for (int i = 1; i <= 6; ++i)
    fs::copy_file(root_ + "/data/KINDS.DRW", root_ + "/data/J" + std::to_string(i) + ".DRW");
  pid_t spooler = StartSpooler();
  for (int i = 1; i <= 6; ++i) ASSERT_EQ(Throw("J" + std::to_string(i) + ".DRW"), 0);
  ASSERT_TRUE(WaitForSeconds([&] { return Logs().size() == 3; }, 60));
  kill(spooler, SIGKILL);
  waitpid(spooler, nullptr, 0);
  spooler = StartSpooler();
  ASSERT_TRUE(WaitForSeconds([&] { return SaveFiles() == 0 && Ended() >= 6; }, 120));
  // Per job (its sheet line): the logs and those that ended.
  std::map<std::string, std::pair<int, int>> jobs;
  for (const std::string& log : Logs()) {
    size_t at = log.find("\r\nSHEET ");
    ASSERT_NE(at, std::string::npos) << log;
    std::string sheet = log.substr(at + 8, log.find("\r\n", at + 2) - at - 8);
    size_t last = log.rfind("\r\n", log.size() - 3);
    jobs[sheet].first++;
    if (log.compare(last + 2, 4, "END ") == 0) jobs[sheet].second++;
  }
  ASSERT_EQ(jobs.size(), 6u);
  int j = 0;
  for (const auto& [sheet, counts] : jobs) {
    SCOPED_TRACE(sheet);
    ++j;
    if (j == 3) {
      EXPECT_GE(counts.second, 1);
      EXPECT_LE(counts.first, 2);
    } else {
      EXPECT_EQ(counts.first, 1);
      EXPECT_EQ(counts.second, 1);
    }
  }
  // One device main program serves the machine.
  int devmains = 0;
  for (const auto& entry : fs::directory_iterator("/proc"))
    if (progrun::ReadFile(entry.path().string() + "/comm") == "devmain\n" &&
        progrun::ReadFile(entry.path().string() + "/environ").find(dir_) != std::string::npos)
      ++devmains;
  EXPECT_EQ(devmains, 1);
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
}

// The spooler's dialog as `vekwin list` shows it: the line of the window
// that process `pid` owns, or empty.
std::string WindowLineOf(const std::string& dir, pid_t pid) {
  auto list = progrun::Run("vekwin", {"list"}, dir, environ);
  const std::string field = "\t" + std::to_string(pid) + "\t";
  size_t start = 0;
  for (size_t end; (end = list.out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = list.out.substr(start, end - start);
    if (line.find(field) != std::string::npos && line.find("VEK") != std::string::npos) return line;
  }
  return "";
}

TEST_F(SpoolMainIntegration, ASecondStartShowsTheFirstSpoolersWindow) {
  pid_t spooler = StartSpooler();
  std::string line;
  ASSERT_TRUE(WaitForSeconds([&] { return !(line = WindowLineOf(dir_, spooler)).empty(); }, 20));
  // The spooler starts with its dialog out of the way.
  ASSERT_NE(line.find("\tminimised"), std::string::npos) << line;
  EXPECT_EQ(WaitExit(Spawn({"vekspool", "102"}), 10), 0);
  EXPECT_TRUE(WaitForSeconds([&] { return (line = WindowLineOf(dir_, spooler)).find("\tshown") != std::string::npos; }, 5))
      << line;
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
}

// The sheet names in the save files, ordered by their numbers.
std::vector<std::string> SavedJobsInOrder(const std::string& folder, const std::vector<std::string>& names) {
  std::map<long, std::string> by_number;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".CTL") continue;
    const std::string bytes = progrun::ReadFile(entry.path().string());
    std::string found = "?";
    for (const std::string& name : names)
      if (bytes.find(name + '\0') != std::string::npos) found = name;
    by_number[std::stol(entry.path().stem().string())] = found;
  }
  std::vector<std::string> order;
  for (const auto& [number, name] : by_number) order.push_back(name);
  return order;
}

bool SlotShown(const std::string& dir, const char* mid) {
  auto state = progrun::Run("vekstate", {"--once"}, dir, environ);
  return state.out.find("\t" + std::string(mid) + "\t") != std::string::npos;
}

TEST_F(SpoolMainIntegration, ShutDownSavesEveryJobInListOrderClearsItsSlotAndEndsTheDeviceProgram) {
  SetStepMs(300);
  const std::vector<std::string> names{"J1", "J2", "J3", "J4"};
  for (const std::string& name : names) fs::copy_file(root_ + "/data/KINDS.DRW", root_ + "/data/" + name + ".DRW");
  pid_t spooler = StartSpooler();
  for (const std::string& name : names) ASSERT_EQ(Throw(name + ".DRW"), 0);
  ASSERT_TRUE(WaitForSeconds([&] { return Logs().size() == 1; }, 30));
  EXPECT_TRUE(SlotShown(dir_, "102"));
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
  // The plotting job and the three behind it, numbered as the list ran.
  EXPECT_EQ(SavedJobsInOrder(root_ + "/spool/102", names), names);
  EXPECT_NE(progrun::ReadFile(root_ + "/ini/VEK102.INI").find("VekManHwnd=00000000"), std::string::npos);
  EXPECT_FALSE(SlotShown(dir_, "102"));
  EXPECT_FALSE(Nmp_WaitPipeTimeout("\\PIPE\\MD102", 50));
}

// The processes named `name` that run in this test's root.
std::vector<pid_t> ProcessesOf(const std::string& dir, const std::string& name) {
  std::vector<pid_t> pids;
  for (const auto& entry : fs::directory_iterator("/proc"))
    if (progrun::ReadFile(entry.path().string() + "/comm") == name + "\n" &&
        progrun::ReadFile(entry.path().string() + "/environ").find(dir) != std::string::npos)
      pids.push_back(std::stoi(entry.path().filename().string()));
  return pids;
}

// The spoolers of this test's root (one that vekthrow started through
// kzmmain too).
std::vector<pid_t> SpoolersOf(const std::string& dir) { return ProcessesOf(dir, "vekspool"); }

TEST_F(SpoolMainIntegration, AJobSentDuringTheShutDownIsRefusedOrSaved) {
  SetStepMs(1000);
  pid_t spooler = StartSpooler();
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Throw("KINDS.DRW"), 0);
  ASSERT_TRUE(WaitForSeconds([&] { return Logs().size() == 1; }, 30));
  // A sender that keeps going while the spooler is told to end, until it
  // has ended.
  std::atomic<int> accepted{0};
  std::atomic<bool> ended{false};
  std::thread sender([&] {
    while (!ended) {
      auto run = progrun::Run("vekthrow", {"--continuous", "102", "C:\\data\\KINDS.DRW"}, dir_, environ);
      if (run.code == 0) ++accepted;
    }
  });
  ASSERT_TRUE(WaitForSeconds([&] { return accepted >= 2; }, 30));
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
  ended = true;
  sender.join();
  // A send that found no spooler started one (through kzmmain): it saves
  // what it took at its own end.
  for (pid_t other : SpoolersOf(dir_)) {
    kill(other, SIGTERM);
    EXPECT_TRUE(WaitForSeconds([&] { return kill(other, 0) != 0; }, 40));
  }
  // Every acknowledged job has its save file; none was plotted to its end.
  EXPECT_EQ(Ended(), 0);
  EXPECT_EQ(SaveFiles(), 2 + accepted);
}

TEST_F(SpoolMainIntegration, TheSpoolerEndsWithinThreeSecondsOfTheDeviceProgramsKill) {
  SetStepMs(300);
  pid_t spooler = StartSpooler();
  ASSERT_EQ(Throw("KINDS.DRW"), 0);
  // Killed in the middle of a job, with the status link open.
  ASSERT_TRUE(WaitForSeconds([&] { return Logs().size() == 1; }, 30));
  KillDevMain();
  EXPECT_EQ(WaitExit(spooler, 3), 0);
  EXPECT_EQ(SaveFiles(), 1);
}

TEST_F(SpoolMainIntegration, KzmMainStartsOneSpooler) {
  for (int i = 0; i < 2; ++i) {
    auto run = progrun::Run("kzmmain", {"102"}, dir_, environ);
    EXPECT_EQ(run.code, 0) << run.err;
  }
  ASSERT_TRUE(WaitForSeconds([] { return Nmp_WaitPipeTimeout("\\PIPE\\VEK\\APM102", 50) != 0; }, 20));
  auto spoolers = [&] { return SpoolersOf(dir_); };

  // A second spooler, had one been started, would end within moments.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  std::vector<pid_t> pids = spoolers();
  ASSERT_EQ(pids.size(), 1u);
  kill(pids[0], SIGTERM);
  EXPECT_TRUE(WaitForSeconds([&] { return spoolers().empty(); }, 40));
}

TEST_F(SpoolMainIntegration, ASaveFileThatCannotBeWrittenStillLetsTheRestBeSavedAndEnded) {
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  SetStepMs(300);
  pid_t spooler = StartSpooler();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Throw("KINDS.DRW"), 0);
  ASSERT_TRUE(WaitForSeconds([&] { return Logs().size() == 1; }, 30));
  // The plotting head's save file is rewritten through "<n>.CTW": a folder
  // of that name makes the write fail.
  long head = -1;
  for (const auto& entry : fs::directory_iterator(root_ + "/spool/102"))
    if (entry.path().extension() == ".CTL") {
      const long number = std::stol(entry.path().stem().string());
      if (head < 0 || number < head) head = number;
    }
  ASSERT_GT(head, 0);
  fs::create_directory(root_ + "/spool/102/" + std::to_string(head) + ".CTW");
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
  bool told = false;
  for (const std::string& line : monitor.waitFor(1000, 2000))
    told = told || line == "VekSpool_Shutdown the list was not saved whole\n";
  EXPECT_TRUE(told);
  // The device program was ended all the same; every job still has a save
  // file, the head its older one.
  EXPECT_FALSE(Nmp_WaitPipeTimeout("\\PIPE\\MD102", 50));
  EXPECT_EQ(SaveFiles(), 3);
  EXPECT_GT(fs::file_size(root_ + "/spool/102/" + std::to_string(head) + ".CTL"), 0u);
}

// Machine 101 prints through the plot driver into PDF files: a kill while
// the driver prints the third job loses none and prints none twice.
TEST_F(SpoolMainIntegration, SixJobsThroughThePlotDriverSurviveAKillWhileTheThirdPrints) {
  // The third is long enough to print for a while, so the kill finds its
  // printer stage at work however loaded the machine.
  for (int i = 1; i <= 6; ++i)
    if (i != 3) fs::copy_file(root_ + "/data/KINDS.DRW", root_ + "/data/J" + std::to_string(i) + ".DRW");
  ASSERT_TRUE(Drv_WriteGeneratedDrawing(root_ + "/data/J3.DRW", 60000));
  auto start = [&] {
    pid_t pid = Spawn({"vekspool", "101"});
    started_.push_back(pid);
    EXPECT_TRUE(WaitForSeconds([] { return Nmp_WaitPipeTimeout("\\PIPE\\VEK\\APM101", 50) != 0; }, 20));
    return pid;
  };
  auto pdfs = [&] {
    std::vector<std::string> names;
    if (fs::exists(root_ + "/print/pdf"))
      for (const auto& entry : fs::directory_iterator(root_ + "/print/pdf"))
        if (entry.path().extension() == ".pdf") names.push_back(entry.path().filename().string());
    return names;
  };
  pid_t spooler = start();
  for (int i = 1; i <= 6; ++i) {
    auto run = progrun::Run("vekthrow", {"--continuous", "101", "C:\\data\\J" + std::to_string(i) + ".DRW"}, dir_,
                            environ);
    ASSERT_EQ(run.code, 0) << run.err;
  }
  // Two printed and finished (their save files gone, so the driver that
  // printed the second has ended), and a driver at work on the third.
  auto saved = [&] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(root_ + "/spool/101"))
      if (entry.path().extension() == ".CTL") ++count;
    return count;
  };
  // The kill comes while the printer stage makes the third PDF: the
  // driver, orphaned, must not finish a sheet the next start prints again.
  bool caught = false;
  for (const testwait::Deadline deadline(60000); !deadline.Passed() && !caught && pdfs().size() <= 2;) {
    caught = saved() == 4 && pdfs().size() == 2 && !ProcessesOf(dir_, "drvvkprn").empty();
    if (!caught) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(caught) << pdfs().size() << " PDFs";
  kill(spooler, SIGKILL);
  waitpid(spooler, nullptr, 0);
  spooler = start();
  auto empty = [&] {
    auto list = progrun::Run("veklist", {"101"}, dir_, environ);
    return list.out.find("count 0") != std::string::npos && ProcessesOf(dir_, "drvvk").empty() &&
           ProcessesOf(dir_, "drvvkprn").empty();
  };
  ASSERT_TRUE(WaitForSeconds(empty, 120));
  const std::vector<std::string> made = pdfs();
  EXPECT_EQ(made.size(), 6u) << ::testing::PrintToString(made);
  for (int i = 1; i <= 6; ++i) {
    const std::string sheet = "[J" + std::to_string(i) + "]";
    const auto count = std::count_if(made.begin(), made.end(),
                                     [&](const std::string& name) { return name.find(sheet) != std::string::npos; });
    EXPECT_EQ(count, 1) << sheet << " in " << ::testing::PrintToString(made);
  }
  // Nothing of the earlier start's run is left in the run folder, nor its
  // print sheets and page scripts in the temporary folder, nor a print
  // sheet half written in either folder.
  for (const auto& entry : fs::directory_iterator(dir_ + "/run"))
    EXPECT_NE(entry.path().filename().string().rfind("vekout-", 0), 0u) << entry.path();
  for (const char* folder : {"/tmp/101", "/spool/101"})
    for (const auto& entry : fs::directory_iterator(root_ + folder)) {
      const std::string name = entry.path().filename().string(), ext = entry.path().extension().string();
      EXPECT_TRUE(ext != ".WF" && ext != ".PMP" && name.rfind("~PS", 0) != 0) << entry.path();
    }
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
}

// Machine 101's spooler, started and serving its job pipe.
pid_t StartPdfSpooler(std::vector<pid_t>* started) {
  pid_t pid = Spawn({"vekspool", "101"});
  started->push_back(pid);
  EXPECT_TRUE(WaitForSeconds([] { return Nmp_WaitPipeTimeout("\\PIPE\\VEK\\APM101", 50) != 0; }, 20));
  return pid;
}

// A job of two drawings whose names end in characters whose trail byte is
// 0x5C (ソ 83 5C in the folder 表 95 5C, and 能 94 5C), sent with vekthrow
// as a user types them: each prints to a PDF of its own named after its
// whole name, and the list empties.
TEST_F(SpoolMainIntegration, DrawingsNamedWithATrailByteBackslashPrintUnderTheirWholeNames) {
  const auto native = [](const char8_t* utf8) { return std::string(reinterpret_cast<const char*>(utf8)); };
  fs::create_directories(root_ + "/data/" + native(u8"表"));
  fs::copy_file(root_ + "/data/KINDS.DRW", root_ + "/data/" + native(u8"表/ソ.DRW"));
  fs::copy_file(root_ + "/data/KINDS.DRW", root_ + "/data/" + native(u8"能.DRW"));
  const std::string pdf_folder = root_ + "/print/pdf";
  auto pdfs = [&] {
    std::vector<std::string> names;
    if (fs::exists(pdf_folder))
      for (const auto& entry : fs::directory_iterator(pdf_folder))
        if (entry.path().extension() == ".pdf") names.push_back(entry.path().filename().string());
    return names;
  };
  pid_t spooler = StartPdfSpooler(&started_);
  auto run = progrun::Run("vekthrow", {"--continuous", "101", native(u8"C:\\data\\表\\ソ.DRW"),
                                       native(u8"C:\\data\\能.DRW")},
                          dir_, environ);
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  auto done = [&] {
    return pdfs().size() == 2 && progrun::Run("veklist", {"101"}, dir_, environ).out.find("count 0") != std::string::npos &&
           ProcessesOf(dir_, "drvvk").empty() && ProcessesOf(dir_, "drvvkprn").empty();
  };
  EXPECT_TRUE(WaitForSeconds(done, 120)) << ::testing::PrintToString(pdfs())
                                         << progrun::Run("veklist", {"101"}, dir_, environ).out;
  const std::vector<std::string> made = pdfs();
  for (const char8_t* name : {u8"[ソ]", u8"[能]"}) {
    const auto count = std::count_if(made.begin(), made.end(),
                                     [&](const std::string& file) { return file.find(native(name)) != std::string::npos; });
    EXPECT_EQ(count, 1) << native(name) << " in " << ::testing::PrintToString(made);
  }
  for (const std::string& file : made) EXPECT_GT(fs::file_size(pdf_folder + "/" + file), 1000u) << file;
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
}

// The printer stage cannot make the PDF (its folder is a file): the sheet
// was not put out and stays listed, awaiting an instruction (state 1).
TEST_F(SpoolMainIntegration, ASheetThePrinterStageDidNotPutOutStaysListedAndTheBoxSaysWhy) {
  auto list = [&] { return progrun::Run("veklist", {"101"}, dir_, environ).out; };
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  fs::create_directories(root_ + "/print");
  fs::remove_all(root_ + "/print/pdf");
  std::ofstream(root_ + "/print/pdf") << "not a folder";
  pid_t spooler = StartPdfSpooler(&started_);
  auto run = progrun::Run("vekthrow", {"--continuous", "101", "C:\\data\\KINDS.DRW"}, dir_, environ);
  ASSERT_EQ(run.code, 0) << run.err;
  auto ended = [&] {
    const std::string text = list();
    return text.find(" state 1 count 1\n") != std::string::npos && ProcessesOf(dir_, "drvvk").empty();
  };
  EXPECT_TRUE(WaitForSeconds(ended, 60)) << list();
  // The box names the cause the driver traced: its printer stage's end (the
  // trace writes the box's line break as \n).
  EXPECT_TRUE(monitor.waitForText("text=\"出力できませんでした\\nDRVVKPRN.EXE 終了コード", 1, 30000));
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
}

// A driver ended by a signal: its sheet stays listed as an error (state 3),
// and the trace says so.
TEST_F(SpoolMainIntegration, ASheetWhoseDriverWasKilledIsListedAsAnError) {
  auto list = [&] { return progrun::Run("veklist", {"101"}, dir_, environ).out; };
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  pid_t spooler = StartPdfSpooler(&started_);
  auto run = progrun::Run("vekthrow", {"--continuous", "101", "C:\\data\\KINDS.DRW"}, dir_, environ);
  ASSERT_EQ(run.code, 0) << run.err;
  bool killed = false;
  for (const testwait::Deadline deadline(60000); !deadline.Passed() && !killed;) {
    for (pid_t driver : ProcessesOf(dir_, "drvvk")) killed = kill(driver, SIGKILL) == 0;
    if (!killed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(killed);
  EXPECT_TRUE(WaitForSeconds([&] { return list().find(" state 3 count 1\n") != std::string::npos; }, 30)) << list();
  bool traced = false;
  for (const std::string& line : monitor.waitFor(1000, 2000))
    if (line.find("DRVVK ended by signal 9") != std::string::npos) traced = true;
  EXPECT_TRUE(traced);
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
}

// A print system that takes connections and answers none (its scheduler
// stopped) holds no message of the main dialog: the spooler starts, a job
// arrives, the printer watch finds the queues gone, and the list is answered
// within a second all along.
TEST_F(SpoolMainIntegration, AStoppedPrintSystemHoldsNoMessageOfTheMainDialog) {
  PRN_USE_TEST_CUPSD(cupsd);
  struct Resume {
    PrnTestCupsd* cupsd;
    ~Resume() { cupsd->Resume(); }
  } resume{cupsd};
  ASSERT_TRUE(cupsd->Pause());
  pid_t spooler = Spawn({"vekspool", "101"});
  started_.push_back(spooler);
  ASSERT_TRUE(WaitForSeconds([] { return Nmp_WaitPipeTimeout("\\PIPE\\VEK\\APM101", 50) != 0; }, 20));
  auto answers = [&] {
    auto list = progrun::Run("veklist", {"--timeout", "1", "101"}, dir_, environ);
    return list.code == 0;
  };
  EXPECT_TRUE(answers());
  auto sent = progrun::Run("vekthrow", {"101", "C:\\data\\KINDS.DRW"}, dir_, environ);
  ASSERT_EQ(sent.code, 0) << sent.err;
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(answers()) << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
}

// The print system down (its socket gone) and no default printer named (no
// win.ini device, no printer file of the machine): the print system has not
// answered, so no printer takes the sheet in the default's place. The sheet
// stays listed with the box that asks for a printer, as when the named
// default cannot be reached; nothing goes to the PDF printer.
TEST_F(SpoolMainIntegration, APrintSystemDownWithNoDefaultNamedKeepsTheSheet) {
  std::ofstream(root_ + "/windows/win.ini", std::ios::trunc) << "[windows]\r\n";
  fs::remove(root_ + "/cabinet/2/Pr101.000");
  const char* was = std::getenv("CUPS_SERVER");
  const std::string saved = was ? was : "";
  setenv("CUPS_SERVER", (dir_ + "/gone.sock").c_str(), 1);
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  pid_t spooler = StartPdfSpooler(&started_);
  auto run = progrun::Run("vekthrow", {"--continuous", "101", "C:\\data\\KINDS.DRW"}, dir_, environ);
  if (was) setenv("CUPS_SERVER", saved.c_str(), 1);
  else unsetenv("CUPS_SERVER");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(monitor.waitForText("MessageBox caption=\"ﾄﾞﾗｲﾊﾞが選択されてません\"", 1, 30000));
  EXPECT_TRUE(Listed("101", 1));
  std::error_code none;
  EXPECT_TRUE(fs::is_empty(root_ + "/print/pdf", none) || none) << "the sheet went to the PDF printer";
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
}

// The special printing tool from the main dialog (特殊印刷, command 123) on a
// waiting job: it shows the job's sheet, and closing it hands the spooler
// back its records unchanged.
TEST_F(SpoolMainIntegration, TheSpecialPrintingToolShowsTheWaitingJobAndChangesNothing) {
  ASSERT_EQ(progrun::Run("vekdef", {"102", "SplMode=2"}, dir_, environ).code, 0);
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  pid_t spooler = StartSpooler();
  std::string line;
  ASSERT_TRUE(WaitForSeconds([&] { return !(line = WindowLineOf(dir_, spooler)).empty(); }, 20));
  HWND dialog = static_cast<HWND>(std::stoul(line.substr(0, line.find('\t')), nullptr, 16));
  ASSERT_EQ(Throw("KINDS.DRW"), 0);
  ASSERT_TRUE(WaitForSeconds([&] { return SaveFiles() == 1; }, 20));
  ASSERT_TRUE(Listed("102", 1));
  auto SavedBytes = [&] {
    for (const auto& entry : fs::directory_iterator(root_ + "/spool/102"))
      if (entry.path().extension() == ".CTL") return progrun::ReadFile(entry.path().string());
    return std::string();
  };
  const std::string saved = SavedBytes();
  ASSERT_TRUE(PostMessageA(dialog, WM_COMMAND, 123, 0));
  HWND tool = 0;
  ASSERT_TRUE(WaitForSeconds([&] { return (tool = FindWindowA(nullptr, "VEKｽﾌﾟｰﾗ(特殊印刷)")) != 0; }, 20));
  HWND combo = 0;
  ASSERT_TRUE(WaitForSeconds(
      [&] {
        for (HWND child = GetWindow(tool, GW_CHILD); child && !combo; child = GetWindow(child, GW_HWNDNEXT))
          combo = GetDlgItem(child, 12032);
        return combo != 0;
      },
      10));
  // The job's sheet name, once the panel has filled its list.
  char shown[64] = {};
  EXPECT_TRUE(WaitForSeconds(
      [&] {
        GetWindowTextA(combo, shown, sizeof shown);
        return std::strcmp(shown, "KINDS.DRW") == 0;
      },
      10))
      << shown;
  // The spooler's list waits for the tool's end code.
  constexpr int kJobList = 102;
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kJobList)));
  // The tool adds its close button once its panels are made: a click sent
  // before it exists reaches nothing.
  HWND close = 0;
  ASSERT_TRUE(WaitForSeconds([&] { return (close = GetDlgItem(tool, IDOK)) != 0 && IsWindowEnabled(close); }, 10));
  ASSERT_TRUE(PostMessageA(close, BM_CLICK, 0, 0));
  ASSERT_TRUE(WaitForSeconds([&] { return !IsWindow(tool); }, 20));
  bool ended = false;
  for (int i = 0; i < 50 && !ended; ++i)
    for (const std::string& trace : monitor.waitFor(1000, 100))
      ended = ended || trace == "VekSpool_ToolThread VEKEXPRN.EXE exit code 0\n";
  EXPECT_TRUE(ended);
  // End code 32 reached the main dialog: its controls are back.
  EXPECT_TRUE(WaitForSeconds([&] { return IsWindowEnabled(GetDlgItem(dialog, kJobList)) != FALSE; }, 10));
  EXPECT_EQ(SavedBytes(), saved);
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
}

// The paper settings tool from the main dialog (button 121) on a waiting
// two-sheet job of machine 103, driven by its script: after 設定 the job
// keeps the new placement with the scale id cleared and prints with it;
// after 取消 its records stay as they were.
TEST_F(SpoolMainIntegration, ThePaperSettingsToolPlacesTheWaitingJob) {
  ASSERT_EQ(progrun::Run("vekdef", {"103", "SplMode=2"}, dir_, environ).code, 0);
  struct Case {
    const char* script;
    int code;
  };
  const Case cases[] = {{"click=1016;type=1008:10;type=1009:20;ok", 0}, {"click=1016;type=1008:10;cancel", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TestMonitor monitor;
    ASSERT_TRUE(monitor.serving());
    // The tool inherits the spooler's environment, its script with it.
    setenv("VEK_TOOLSCRIPT", c.script, 1);
    pid_t spooler = Spawn({"vekspool", "103"});
    unsetenv("VEK_TOOLSCRIPT");
    started_.push_back(spooler);
    ASSERT_TRUE(WaitForSeconds([] { return Nmp_WaitPipeTimeout("\\PIPE\\VEK\\APM103", 50) != 0; }, 20));
    std::string line;
    ASSERT_TRUE(WaitForSeconds([&] { return !(line = WindowLineOf(dir_, spooler)).empty(); }, 20));
    HWND dialog = static_cast<HWND>(std::stoul(line.substr(0, line.find('\t')), nullptr, 16));
    auto thrown = progrun::Run("vekthrow", {"103", "C:\\data\\KINDS.DRW", "C:\\data\\KINDS.DRW"}, dir_, environ);
    ASSERT_EQ(thrown.code, 0) << thrown.err;
    auto saveFile = [&] {
      for (const auto& entry : fs::directory_iterator(root_ + "/spool/103"))
        if (entry.path().extension() == ".CTL") return entry.path().string();
      return std::string();
    };
    ASSERT_TRUE(WaitForSeconds([&] { return !saveFile().empty(); }, 20));
    ASSERT_TRUE(Listed("103", 1));
    const std::string before = progrun::ReadFile(saveFile());
    ASSERT_TRUE(PostMessageA(dialog, WM_COMMAND, 121, 0));
    const std::string ended = "VekSpool_ToolThread VEKYOSHI.EXE exit code " + std::to_string(c.code) + "\n";
    // The tool's own trace names its command line: the frame, "1" and the
    // dialog's window as its owner.
    const std::string started = "1 /Hp:" + std::to_string(static_cast<uint32_t>(dialog)) + " /Ho:0\n";
    // The tool runs its whole script before it ends: up to a minute for a
    // machine under load (the traces so far are read again each time).
    bool seen = false, named = false;
    WaitForSeconds(
        [&] {
          for (const std::string& trace : monitor.waitFor(SIZE_MAX, 0)) {
            seen = seen || trace == ended;
            named = named || (trace.rfind("VEKYOSHI.EXE ", 0) == 0 && trace.find(".WF " + started) != std::string::npos);
          }
          return seen;
        },
        60);
    ASSERT_TRUE(seen) << ended;
    EXPECT_TRUE(named) << started;
    // The tool's end code (33) reached the main dialog: its controls are back.
    constexpr int kJobList = 102;
    EXPECT_TRUE(WaitForSeconds([&] { return IsWindowEnabled(GetDlgItem(dialog, kJobList)) != FALSE; }, 10));
    // The records read back are in the job's save file at once.
    std::string after;
    ASSERT_TRUE(WaitForSeconds(
        [&] { return (after = progrun::ReadFile(saveFile())).size() == 2 * kVekQueuePairSize && (c.code || after != before); },
        10));
    if (c.code != 0) {
      EXPECT_EQ(after, before);
    } else {
      VekSheetRecord head;
      std::memcpy(static_cast<void*>(&head), after.data() + kVekQueueNodeSize, sizeof head);
      EXPECT_EQ(double(head.print.x_offset), 10);
      EXPECT_EQ(double(head.print.y_offset), 20);
      EXPECT_EQ(head.print.placement_state, 1);
      EXPECT_EQ(int(head.print.scale_selection), 0);
      // Printed now, the head sheet's figures reach the device 10 and 20 mm
      // over, the second sheet's where they were.
      ASSERT_TRUE(PostMessageA(dialog, WM_COMMAND, kSpoolStartCommand, 0));
      std::string script;
      ASSERT_TRUE(WaitForSeconds(
          [&] {
            std::error_code none;
            for (const auto& entry : fs::directory_iterator(root_ + "/spool/103/received", none))
              if (entry.path().extension() == ".PMP") script = entry.path().string();
            return !script.empty();
          },
          30));
      ASSERT_TRUE(WaitForSeconds([&] { return progrun::ReadFile(script).find("DRVVKPRN_END") != std::string::npos; }, 30));
      const std::string text = progrun::ReadFile(script);
      EXPECT_NE(text.find("\n2 1000 2000 11000 2000"), std::string::npos) << text.substr(0, 2000);
      EXPECT_NE(text.find("\n2 0 0 10000 0"), std::string::npos) << text.substr(0, 2000);
      EXPECT_EQ(progrun::Run("pagescript-check", {script}, dir_, environ).code, 0);
    }
    kill(spooler, SIGTERM);
    EXPECT_EQ(WaitExit(spooler, 40), 0);
    if (!saveFile().empty()) fs::remove(saveFile());
  }
}

// A device main program slow to serve its pipe after a restart: nothing is
// sent to it before it serves, so every saved sheet is printed once and no
// box says it was not put out.
TEST_F(SpoolMainIntegration, ASlowDeviceMainProgramPrintsEverySavedSheetOnceAfterTheRestart) {
  // Paced so the first job still plots when the spooler is told to end.
  SetDevMainMs(400, 1500);
  const std::vector<std::string> names{"J1", "J2", "J3"};
  for (const std::string& name : names) fs::copy_file(root_ + "/data/KINDS.DRW", root_ + "/data/" + name + ".DRW");
  pid_t spooler = StartSpooler();
  for (const std::string& name : names) ASSERT_EQ(Throw(name + ".DRW"), 0);
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
  ASSERT_EQ(SaveFiles(), 3);
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  spooler = StartSpooler();
  ASSERT_TRUE(WaitForSeconds([&] { return SaveFiles() == 0; }, 60));
  // Per sheet the logs that ran to their end: one each (a log the shut-down
  // cut off ended ABORTED).
  std::map<std::string, int> ended;
  for (const std::string& log : Logs()) {
    size_t at = log.find("\r\nSHEET ");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string sheet = log.substr(at + 8, log.find("\r\n", at + 2) - at - 8);
    size_t last = log.rfind("\r\n", log.size() - 3);
    if (log.compare(last + 2, 4, "END ") == 0) ++ended[sheet];
  }
  EXPECT_EQ(ended, (std::map<std::string, int>{{"J1", 1}, {"J2", 1}, {"J3", 1}}));
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
  for (const std::string& line : monitor.waitFor(SIZE_MAX, 0)) {
    EXPECT_EQ(line.find("MessageBox "), std::string::npos) << line;
    EXPECT_EQ(line.find("DEVMAIN reply"), std::string::npos) << line;
  }
}

// A device main program that ends before it ever served: the start stops
// with the box of a driver that ended, the saved job stays for the next
// start, and nothing of the machine is left running.
TEST_F(SpoolMainIntegration, ADeviceMainProgramThatNeverServesStopsTheStartAndKeepsTheList) {
  pid_t spooler = StartSpooler();
  ASSERT_EQ(Throw("KINDS.DRW", false), 0);
  ASSERT_TRUE(WaitForSeconds([&] { return SaveFiles() == 1; }, 10));
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
  SetDevMainMs(0, 120000);
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  spooler = Spawn({"vekspool", "102"});
  started_.push_back(spooler);
  ASSERT_TRUE(WaitForSeconds([&] { return !ProcessesOf(dir_, "devmain").empty(); }, 20));
  KillDevMain();
  EXPECT_EQ(WaitExit(spooler, 20), 0);
  EXPECT_TRUE(monitor.waitForText("DevMain_Start DEVMAIN ended before it served \\PIPE\\MD102"));
  EXPECT_TRUE(monitor.waitForText("MessageBox caption="));
  EXPECT_EQ(SaveFiles(), 1);
  EXPECT_TRUE(ProcessesOf(dir_, "devmain").empty());
  EXPECT_FALSE(Nmp_WaitPipeTimeout("\\PIPE\\MD102", 50));
}

// A process's state letter (R, S, T, Z ...) from /proc/<pid>/stat; 0 when
// the process is gone.
char ProcessState(pid_t pid) {
  const std::string stat = progrun::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() ? 0 : stat[name_end + 2];
}

// Kills machine 101's printer stage at work. It is stopped first: a stage
// seen just as it ended (a zombie still has its name) would take the kill
// without effect, and its sheet would be out instead of in error. False
// when none was caught at work within a minute.
bool KillPrinterStageAtWork(const std::string& dir) {
  for (const testwait::Deadline deadline(60000); !deadline.Passed();) {
    for (pid_t stage : ProcessesOf(dir, "drvvkprn")) {
      if (kill(stage, SIGSTOP) != 0) continue;
      char state = 0;
      testwait::Until([&] { return (state = ProcessState(stage)) == 'T' || state == 't' || state == 'Z' || !state; },
                      10000, 1);
      if (state == 'T' || state == 't') return kill(stage, SIGKILL) == 0;
      kill(stage, SIGCONT);  // not caught at work: never left stopped
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Machine 101's printer stage killed while it makes a long sheet's PDF: the
// sheet is in error, the continuous job behind it waits, and the operator's
// buttons answer. 印刷開始 retries the sheet; 印刷中止 takes back the error
// and 印刷終了 then drops the sheet; a restart of the spooler brings it back
// awaiting an instruction and prints it. Each way the job behind it prints.
TEST_F(SpoolMainIntegration, ASheetInErrorIsRetriedClearedOrRestartedAndTheJobsBehindItPrint) {
  constexpr int kStart = 116, kStop = 118, kEnd = 119;  // 印刷開始, 印刷中止, 印刷終了
  auto list = [&] { return progrun::Run("veklist", {"101"}, dir_, environ).out; };
  auto listed = [&](const std::string& head) {
    return WaitForSeconds([&] { return list().find(head) != std::string::npos; }, 240);
  };
  auto pdfs = [&](const std::string& sheet) {
    int count = 0;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(root_ + "/print/pdf", none))
      if (entry.path().extension() == ".pdf" && entry.path().filename().string().find("[" + sheet + "]") != std::string::npos)
        ++count;
    return count;
  };
  // The spooler's main dialog among its windows: the one with 印刷終了.
  auto dialogOf = [&](pid_t pid) {
    HWND found = 0;
    EXPECT_TRUE(WaitForSeconds(
        [&] {
          const std::string windows = progrun::Run("vekwin", {"list"}, dir_, environ).out;
          const std::string field = "\t" + std::to_string(pid) + "\t";
          for (size_t start = 0, end; !found && (end = windows.find('\n', start)) != std::string::npos;
               start = end + 1) {
            const std::string line = windows.substr(start, end - start);
            if (line.find(field) == std::string::npos) continue;
            const HWND window = static_cast<HWND>(std::stoul(line.substr(0, line.find('\t')), nullptr, 16));
            if (GetDlgItem(window, kEnd)) found = window;
          }
          return found != 0;
        },
        20));
    return found;
  };
  pid_t spooler = StartPdfSpooler(&started_);
  HWND dialog = dialogOf(spooler);
  ASSERT_NE(dialog, 0u);
  for (const std::string way : {"retry", "clear", "restart"}) {
    SCOPED_TRACE(way);
    const std::string big = "BIG" + way, next = "NEXT" + way;
    // Long enough that its printer stage is caught at work.
    ASSERT_TRUE(Drv_WriteGeneratedDrawing(root_ + "/data/" + big + ".DRW", 3000));
    fs::copy_file(root_ + "/data/KINDS.DRW", root_ + "/data/" + next + ".DRW");
    auto send = [&](const std::string& sheet) {
      auto run = progrun::Run("vekthrow", {"--continuous", "101", "C:\\data\\" + sheet + ".DRW"}, dir_, environ);
      EXPECT_EQ(run.code, 0) << run.err;
    };
    send(big);
    ASSERT_TRUE(KillPrinterStageAtWork(dir_));
    ASSERT_TRUE(listed(" state 3 count 1\n")) << list();
    // A stage caught between its PDF's making and its end leaves that PDF.
    const int big_before = pdfs(big);
    send(next);
    ASSERT_TRUE(listed(" state 3 count 2\n")) << list();
    // Nothing prints: the sheet waits for the operator, whose buttons answer.
    for (int id : {kStart, kStop, kEnd})
      EXPECT_TRUE(WaitForSeconds([&] { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }, 10)) << id;
    EXPECT_EQ(pdfs(next), 0);
    if (way == "retry") {
      ASSERT_TRUE(PostMessageA(dialog, WM_COMMAND, kStart, 0));
    } else if (way == "clear") {
      ASSERT_TRUE(PostMessageA(dialog, WM_COMMAND, kStop, 0));
      ASSERT_TRUE(listed(" state 1 count 2\n")) << list();
      EXPECT_EQ(pdfs(big), big_before) << "a stop starts nothing";
      ASSERT_TRUE(PostMessageA(dialog, WM_COMMAND, kEnd, 0));
    } else {
      kill(spooler, SIGTERM);
      EXPECT_EQ(WaitExit(spooler, 40), 0);
      spooler = StartPdfSpooler(&started_);
      dialog = dialogOf(spooler);
      ASSERT_NE(dialog, 0u);
    }
    ASSERT_TRUE(listed(" count 0\n")) << list();
    EXPECT_TRUE(WaitForSeconds([&] { return pdfs(next) == 1; }, 30));
    EXPECT_EQ(pdfs(big), big_before + (way == "clear" ? 0 : 1));
    EXPECT_TRUE(WaitForSeconds([&] { return ProcessesOf(dir_, "drvvk").empty(); }, 30));
  }
  kill(spooler, SIGTERM);
  EXPECT_EQ(WaitExit(spooler, 40), 0);
}

}  // namespace
