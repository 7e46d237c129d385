// The programs together in a suite root of their own: vekthrow, veklist and
// spoolnode.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/tests/wait_until.h"
#include "spooler/transfer/tests/program_runner.h"

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, so a program
// that wrote nothing reads as no output.
std::string ReadProgramFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProgramsIntegration : public ::testing::Test {
 protected:
  // The temporary folder is unique to each test, and the two variables are set in this process's
  // environment before any program starts. jobtest::Start copies that environment into each child,
  // so every program of the test sees the same root and run folder.
  void SetUp() override {
    char pattern[] = "/tmp/vek-programs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("VEK_ROOT", (dir_ + "/root").c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    ASSERT_EQ(Run("vekroot", {"init", dir_ + "/root"}), 0);
    // Appended only after `vekroot init` has made the root, so these sections add to the
    // configuration it wrote.
    std::ofstream(dir_ + "/root/vek.conf", std::ios::app) << "[network]\nnetid = 1\n[computers]\n1 = PCA, 2, net\n";
    // The sample drawings land in dir_/d, which is where the tests take KINDS.DRW and IMAGES.DRW
    // from.
    ASSERT_EQ(Run("vekdb", {"sample", dir_ + "/d"}), 0);
  }
  // Nodes still listed here are those a failed test did not stop. SIGKILL and waitpid end and reap
  // them before their folder is removed.
  void TearDown() override {
    for (pid_t pid : nodes_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    std::filesystem::remove_all(dir_);
  }
  // Runs a program of the build; its exit code, output in out_.
  int Run(const std::string& program, const std::vector<std::string>& args) {
    // jobtest::Run removes out.txt first and sends stderr along with stdout, so out_ holds only
    // this program's whole output.
    int code = jobtest::Run(program, args, {}, dir_ + "/out.txt");
    out_ = ReadProgramFile(dir_ + "/out.txt");
    return code;
  }
  // Starts spoolnode with the arguments, its output into node.txt.
  pid_t StartNode(const std::vector<std::string>& args) {
    // stderr goes to a file of its own, so node.txt holds only the stdout lines that WaitForLine
    // looks for.
    pid_t pid = jobtest::Start("spoolnode", args, {}, dir_ + "/node.txt", dir_ + "/node.err");
    nodes_.push_back(pid);
    return pid;
  }
  bool WaitForLine(const std::string& text, int ms = 10000) {
    // Each check reads node.txt again from its start, so a line counts no matter when the node
    // wrote it.
    return testwait::Until([&] { return ReadProgramFile(dir_ + "/node.txt").find(text) != std::string::npos; }, ms, 20);
  }
  // SIGTERM lets the node end by itself, so its exit code can be checked. A node ended by a signal
  // gives -1. Taking the pid out of nodes_ keeps TearDown from killing it again.
  int Stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    nodes_.erase(std::find(nodes_.begin(), nodes_.end(), pid));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string dir_, out_;
  std::vector<pid_t> nodes_;
};

// No node serves machine 4242, so vekthrow must give up with 1 in under 5 seconds. A vekthrow with
// no arguments exits with 2.
TEST_F(ProgramsIntegration, WithoutASpooler) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run("vekthrow", {"4242", dir_ + "/d/KINDS.DRW"}), 1) << out_;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_NE(out_.find("vekthrow: the job was not taken by machine 4242"), std::string::npos) << out_;
  EXPECT_EQ(Run("veklist", {"--timeout", "2", "4242"}), 1) << out_;
  EXPECT_NE(out_.find("veklist: no list pipe"), std::string::npos) << out_;
  EXPECT_EQ(Run("vekthrow", {}), 2);
  EXPECT_EQ(Run("veklist", {"--help"}), 0);
  EXPECT_NE(out_.find("usage: veklist"), std::string::npos);
}

TEST_F(ProgramsIntegration, ThrowListStopAndDump) {
  pid_t node = StartNode({"101"});
  ASSERT_TRUE(WaitForLine("restored 0"));
  // The first node still runs, so a second one for machine 101 exits with 3.
  EXPECT_EQ(Run("spoolnode", {"101"}), 3) << "a second node of the machine";
  // The dump reads the list as a start does: not beside a running node.
  EXPECT_EQ(Run("spoolnode", {"101", "--dump"}), 3) << out_;
  EXPECT_NE(out_.find("stop it before --dump"), std::string::npos) << out_;
  // Both drawings go in one throw, so they become one job of two sheets, reported as "2 sheets".
  ASSERT_EQ(Run("vekthrow", {"101", dir_ + "/d/KINDS.DRW", dir_ + "/d/IMAGES.DRW"}), 0) << out_;
  EXPECT_NE(out_.find("vekthrow: 2 sheets to \\PIPE\\VEK\\APM101"), std::string::npos) << out_;
  ASSERT_TRUE(WaitForLine("queued 1 KINDS.DRW"));
  ASSERT_EQ(Run("veklist", {"101"}), 0) << out_;
  // count 1: the two sheets make one job, listed under its first drawing.
  EXPECT_NE(out_.find("list 101 net 1 state 1 count 1\nKINDS.DRW "), std::string::npos) << out_;
  ASSERT_EQ(Run("vekthrow", {"101", dir_ + "/d/IMAGES.DRW"}), 0) << out_;
  EXPECT_NE(out_.find("vekthrow: 1 sheet to \\PIPE\\VEK\\APM101"), std::string::npos) << out_;
  EXPECT_EQ(Stop(node), 0);
  ASSERT_EQ(Run("spoolnode", {"101", "--dump"}), 0) << out_;
  EXPECT_NE(out_.find("job 1 1 state 1 sheets 2\nsheet KINDS.DRW "), std::string::npos) << out_;
  EXPECT_NE(out_.find("sheet IMAGES.DRW "), std::string::npos) << out_;
}

}  // namespace
