// previmg copied into a folder of its own beside a RASTCTL of the test: the
// argument passes on and RASTCTL's code comes back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Passed to posix_spawn, so previmg sees the test's own environment, including PATH.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder holding a copy of previmg, so its program folder contains only the
// RASTCTL a test adds.
class PrevImgIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/previmgtest-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    // The test binary's own folder, found through /proc/self/exe, is where the build put previmg
    // and the test RASTCTL.
    fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    fs::copy_file(bin / "previmg", dir_ / "previmg");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void AddRastctl() { fs::copy_file(fs::canonical("/proc/self/exe").parent_path() / "previmgtest-rastctl", dir_ / "rastctl"); }
  int Run(const std::string& argument) {
    std::string path = (dir_ / "previmg").string();
    std::vector<char*> argv = {path.data(), const_cast<char*>(argument.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // previmg's stderr goes to err.txt, truncated on each run, so a test can read the message of
    // the last run.
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int status = 0;
    // -2 remains when spawning fails or the child does not exit normally, which no expected code
    // matches.
    int code = -2;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) == 0 &&
        waitpid(pid, &status, 0) == pid && WIFEXITED(status))
      code = WEXITSTATUS(status);
    posix_spawn_file_actions_destroy(&actions);
    return code;
  }
  std::string Read(const char* name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

TEST_F(PrevImgIntegration, PassesTheListOnAndAnswersWithRastctlsCode) {
  AddRastctl();
  std::ofstream(dir_ / "rastctl-code.txt") << 7;
  // The list with backslashes and two newlines must arrive as one bracketed argument, showing it
  // passed through unchanged.
  EXPECT_EQ(Run("C:\\spool\\101\\IMG.LST\n\n"), 7);
  EXPECT_EQ(Read("rastctl-args.txt"), "[C:\\spool\\101\\IMG.LST\n\n]\n");
  // The code file is rewritten, so the second run checks that 0 comes back as well.
  std::ofstream(dir_ / "rastctl-code.txt") << 0;
  EXPECT_EQ(Run("x"), 0);
}

// The 255 is previmg's -1 as waitpid reports it, eight bits wide.
TEST_F(PrevImgIntegration, WithoutRastctlExitsMinusOne) {
  // Nothing of that name in the program folder; one on PATH is not taken.
  EXPECT_EQ(Run("list"), 255);
  EXPECT_NE(Read("err.txt").find("the raster controller RASTCTL is not installed"), std::string::npos)
      << Read("err.txt");
}

}  // namespace
