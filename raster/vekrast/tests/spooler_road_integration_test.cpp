// The raster road through the spooler: a sheet of the sample sent to machine
// 8651 with vekthrow is printed by its device main program, which runs the
// raster job's passes into the PLOT folder before its END line; when the
// sheet ends, the spooler's clean-up through PREVIMG leaves no raster work
// file in the machine's temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/paths.h"
#include "platform/kernel/tests/fresh_root.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/kernel/tests/wait_until.h"
#include "raster/device/run_job.h"
#include "toolframe/nmp/nmp.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

template <typename Predicate>
bool WaitForSeconds(Predicate predicate, int seconds) {
  return testwait::Until(predicate, seconds * 1000, 50);
}

class RasterSpoolerIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.made());
    const auto sample = root_.Run("vekrast", {"sample", root_.root() + "/data"});
    ASSERT_EQ(sample.code, 0) << sample.err;
    // 8651 prints through a printer queue: a drawing without its printer
    // property file would wait for the operator's printer selection.
    std::ofstream(root_.root() + "/data/RASTER.PPT").flush();
  }
  void TearDown() override {
    if (spooler_ > 0 && kill(spooler_, 0) == 0) {
      kill(spooler_, SIGTERM);
      if (!WaitForSeconds([&] { return waitpid(spooler_, nullptr, WNOHANG) == spooler_; }, 40)) {
        kill(spooler_, SIGKILL);
        waitpid(spooler_, nullptr, 0);
      }
    }
    // A device main program left behind ends with this root.
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string path = entry.path().string();
      if (progrun::ReadFile(path + "/comm") == "devmain\n" &&
          progrun::ReadFile(path + "/environ").find(dir_) != std::string::npos)
        kill(std::stoi(entry.path().filename().string()), SIGKILL);
    }
  }
  void StartSpooler() {
    std::string program = Kernel_ProgramFolder() + "/vekspool";
    std::vector<std::string> args = {"vekspool", "8651"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&spooler_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_TRUE(WaitForSeconds([] { return Nmp_WaitPipeTimeout("\\PIPE\\VEK\\APM8651", 50) != 0; }, 20));
  }
  progrun::FreshRoot root_{"vekrast-spool", {{"VEK_MSGBOX", "default"}, {"VEK_TEST_CPUS", "2"}}};
  const std::string dir_ = root_.dir();
  pid_t spooler_ = -1;
};

}  // namespace

TEST_F(RasterSpoolerIntegration, ASheetSentTo8651BecomesRtlFilesAndLeavesNoWorkFile) {
  StartSpooler();
  const auto thrown = root_.Run("vekthrow", {"--continuous", "8651", "C:\\data\\RASTER.DRW"});
  ASSERT_EQ(thrown.code, 0) << thrown.out << thrown.err;
  const std::string plot = root_.root() + "/spool/8651/PLOT";
  std::string log;
  ASSERT_TRUE(WaitForSeconds(
      [&] {
        if (!fs::exists(plot)) return false;
        for (const auto& entry : fs::directory_iterator(plot))
          if (entry.path().extension() == ".LOG") log = progrun::ReadFile(entry.path().string());
        return log.find("\r\nEND ") != std::string::npos;
      },
      120));
  std::smatch raster;
  ASSERT_TRUE(std::regex_search(log, raster, std::regex(R"(RASTER (\d+) 0\r\nEND )"))) << log;
  const long passes = std::stol(raster[1]);
  EXPECT_GT(passes, 1);
  for (long p = 1; p <= passes; ++p)
    EXPECT_TRUE(fs::exists(plot + "/00000001-P" + std::to_string(p) + ".RTL")) << p;
  // The sheet's end runs the clean-up: no target, RTL, stage or record file.
  const std::string folder = Kernel_MapPath(RastDev_MachineFolder(8651), PathMust::MayCreate).value_or("");
  ASSERT_FALSE(folder.empty());
  const std::regex work(R"((Target\.(BM|RT).*)|(.*\.(PRM|BIN|MI.|MFB|IMG|SRC|CMY|OLN|WF)))", std::regex::icase);
  EXPECT_TRUE(WaitForSeconds(
      [&] {
        for (const auto& entry : fs::directory_iterator(folder))
          if (std::regex_match(entry.path().filename().string(), work)) return false;
        return true;
      },
      30));
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_FALSE(std::regex_match(entry.path().filename().string(), work)) << entry.path();
}
