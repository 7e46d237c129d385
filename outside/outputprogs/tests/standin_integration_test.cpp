#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/pmp/pmp_writer.h"
#include "outside/outputprogs/standin.h"
#include "platform/kernel/config.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/kernel/threads.h"
#include "platform/user/window.h"

// Passed to every run, so the VEK_ variables set or cleared by the fixture reach the programs.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A valid script of machine 103 and one without its last line.
std::string Script(long mid) {
  // The process id keeps test processes running at the same time from writing the same temporary
  // file.
  const std::string path = fs::temp_directory_path() / ("standin-script-" + std::to_string(getpid()));
  // The words and sections are written in the order a script has them: start, section 100, the
  // header with the machine id, the initialize word, section 199 and the end word last.
  VekPmpScript* s = VekPmp_Create(path.c_str());
  VekPmp_WriteWord(s, PmpWord::kStart);
  VekPmp_WriteSection(s, 100);
  VekPmpInitRecord header;
  header.vek_id = mid;
  VekPmp_WriteHeader(s, header);
  VekPmp_WriteWord(s, PmpWord::kGoInitialize);
  VekPmp_WriteSection(s, 199);
  VekPmp_WriteWord(s, PmpWord::kEnd);
  VekPmp_Close(s);
  // The script is returned as bytes and its file removed, so each test stores it under a path and
  // name of its own.
  std::string bytes = progrun::ReadFile(path);
  fs::remove(path);
  return bytes;
}

// A trailing tab yields no empty last field, because getline stops at the end of the stream
// without producing one.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
  return out;
}

std::vector<std::string> LogLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class StandinIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/standin-test-XXXXXX";
    // mkdtemp fills in the XXXXXX in tmpl itself; dir_ copies the result before tmpl goes out of
    // scope.
    dir_ = mkdtemp(tmpl);
    fs::create_directories(dir_ + "/root");
    fs::create_directories(dir_ + "/run");
    // The blank in "work dir" tests that paths with spaces are handled as one argument and logged
    // whole.
    fs::create_directories(dir_ + "/work dir");
    std::ofstream(dir_ + "/root/vek.conf") << "[drives]\nC = .\n";
    setenv("VEK_ROOT", (dir_ + "/root").c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    // Cleared so that a setting from the surrounding shell or an earlier test cannot change exit
    // codes or whether scripts are deleted.
    unsetenv("VEK_STANDIN_EXIT");
    unsetenv("VEK_STANDIN_KEEP");
    // Without the reload, the kernel would keep the root it read before VEK_ROOT changed.
    Kernel_ConfigReload();
  }
  void TearDown() override {
    unsetenv("VEK_STANDIN_EXIT");
    unsetenv("VEK_STANDIN_KEEP");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Put(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/work dir/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Received(int mid, const std::string& name) const {
    // Copies and the log of machine mid are found under the spool folder of the root, in its
    // received folder.
    return dir_ + "/root/spool/" + std::to_string(mid) + "/received/" + name;
  }
  progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }
  std::string dir_;
};

TEST_F(StandinIntegration, KeepsACopyAndALogLineThenDeletesTheScript) {
  const std::string good = Script(103);
  const std::string path = Put("job.PMP", good);
  progrun::Outcome run = Run("lipsout3", {path});
  EXPECT_EQ(run.code, 0) << run.err;
  // Without VEK_STANDIN_KEEP, the program deletes the script after keeping its copy.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(progrun::ReadFile(Received(103, "LIPSOUT3-1.PMP")), good);

  setenv("VEK_STANDIN_KEEP", "1", 1);
  Put("job.PMP", good);
  // With VEK_STANDIN_KEEP set, the script stays, so the same path serves the next runs.
  EXPECT_EQ(Run("drvgpout", {path}).code, 0);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(Run("drvgpout", {path}).code, 0);
  // Copies are numbered per program: this second drvgpout run gives DRVGPOUT-2 while LIPSOUT3 is
  // at 1.
  EXPECT_TRUE(fs::exists(Received(103, "DRVGPOUT-2.PMP")));

  // An invalid script is refused but kept for the test to read.
  const std::string bad = Put("bad.PMP", good.substr(0, good.size() - 14));
  // The cut-off script is refused with exit code 3, and the message names the missing
  // DRVVKPRN_END.
  run = Run("drvimout", {bad});
  EXPECT_EQ(run.code, 3);
  EXPECT_NE(run.err.find("without DRVVKPRN_END"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(Received(103, "DRVIMOUT-1.PMP")));

  // VEK_STANDIN_EXIT only sets the exit code; the run still keeps a copy and writes a log line, as
  // the count of five lines shows.
  setenv("VEK_STANDIN_EXIT", "7", 1);
  EXPECT_EQ(Run("lipsout3", {path}).code, 7);

  const std::vector<std::string> log = LogLines(Received(103, "received.log"));
  // The five lines are, in order: lipsout3, drvgpout twice, the refused drvimout, and lipsout3
  // again.
  ASSERT_EQ(log.size(), 5u);
  const std::vector<std::string> first = Fields(log[0]);
  // Of the seven fields, the test checks the program, the copy number, a nonzero field 2, the
  // script path, its size in bytes and the outcome.
  ASSERT_EQ(first.size(), 7u) << log[0];
  EXPECT_EQ(first[0], "LIPSOUT3");
  EXPECT_EQ(first[1], "1");
  EXPECT_NE(first[2], "0");
  EXPECT_EQ(first[4], path);
  EXPECT_EQ(first[5], std::to_string(good.size()));
  EXPECT_EQ(first[6], "ok");
  EXPECT_EQ(Fields(log[2])[1], "2");
  const std::vector<std::string> refused = Fields(log[3]);
  EXPECT_EQ(refused[0], "DRVIMOUT");
  // A refused script's outcome field starts with the line where reading failed.
  EXPECT_EQ(refused[6].rfind("line ", 0), 0u) << log[3];
  // The exit-7 run of lipsout3 is its second copy, so it is numbered 2.
  EXPECT_EQ(Fields(log[4])[1], "2");
}

TEST_F(StandinIntegration, ArgumentsAndUnreadableScripts) {
  // Wrong argument counts and an option all end with code 2, before any script is read.
  EXPECT_EQ(Run("lipsout3", {}).code, 2);
  EXPECT_EQ(Run("lipsout3", {"a", "b"}).code, 2);
  EXPECT_EQ(Run("drvgpout", {"--fast", "a"}).code, 2);
  progrun::Outcome help = Run("rova2", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: rova2 SCRIPT"), std::string::npos);
  // A script that is not there: machine 0's log says so.
  progrun::Outcome missing = Run("drvimout", {dir_ + "/none.PMP"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("none.PMP"), std::string::npos);
  // With no script to read, no machine id is known, so the line goes to machine 0's log.
  const std::vector<std::string> log = LogLines(Received(0, "received.log"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(Fields(log[0])[1], "0");
  EXPECT_EQ(Fields(log[0])[6].rfind("cannot read", 0), 0u) << log[0];
}

TEST_F(StandinIntegration, Rova2WaitsForItsWindowToBeHidden) {
  const std::string good = Script(8651);
  const std::string path = Put("rip job.PMP", good);
  // Started as the driver starts the engine: by name, in a working folder,
  // the script path with its blank as one argument.
  HANDLE process = Kernel_StartProcess("ROVA2.EXE", {"ROVA2.EXE", path}, (dir_ + "/work dir").c_str(), true);
  ASSERT_NE(process, 0u);
  HWND window = 0;
  // The window is polled for up to 250 × 20 ms, that is five seconds.
  for (int i = 0; i < 250 && !window; ++i) {
    window = FindWindowA(nullptr, kRovaWindowTitle);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(IsWindowVisible(window));
  // Hiding the window is what lets ROVA2 finish, so the wait below should end well within ten
  // seconds.
  ShowWindow(window, SW_HIDE);
  EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  EXPECT_EQ(code, 0u);
  const std::vector<std::string> log = LogLines(Received(8651, "received.log"));
  ASSERT_EQ(log.size(), 1u);
  const std::vector<std::string> f = Fields(log[0]);
  // ROVA2's line has one field more than the others, the eighth telling how the wait ended.
  ASSERT_EQ(f.size(), 8u) << log[0];
  EXPECT_EQ(f[0], "ROVA2");
  // Field 3 is the working folder the process was started in, checked by its last eight
  // characters.
  EXPECT_EQ(f[3].substr(f[3].size() - 8), "work dir") << log[0];
  EXPECT_EQ(f[4], path);
  EXPECT_EQ(f[7], "window hidden");
  EXPECT_EQ(progrun::ReadFile(Received(8651, "ROVA2-1.PMP")), good);
}

}  // namespace
