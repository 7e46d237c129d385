/*
 * Tests the helpers a suite program uses on its command line: spotting a help request, printing
 * the usage, refusing a wrong argument, and naming path and run-folder problems. Each call runs
 * between gtest's capture of standard output and error, so every expectation compares the exact
 * text written to each stream. The error tests build on FilesRoot, whose Native gives the host
 * path that messages print in parentheses beside a suite path. RunDirOverride sets VEK_RUNDIR for
 * one scope and puts back the earlier value, so the run-folder cases leave the environment as they
 * found it.
 */
#include "platform/kernel/program_usage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/kernel/tests/files_fixture.h"

namespace {

// Its usage text is both the exact output expected from Kernel_ShowUsage and the tail of the
// Kernel_BadArgument message.
const KernelProgram kProgram{"demo", "usage: demo [--png FILE]\n"};

TEST(ProgramUsageTest, HelpIsAskedByEitherSpellingAnywhere) {
  // Each case is a full argument list with the program name first. The cases show that "--help"
  // and "-h" count in any position, while a longer word or another letter case does not.
  struct Case {
    std::vector<const char*> args;
    bool help;
  } cases[] = {
      {{"demo"}, false},
      {{"demo", "--help"}, true},
      {{"demo", "-h"}, true},
      {{"demo", "init", "DIR", "--help"}, true},
      {{"demo", "--helpme"}, false},
      {{"demo", "-H"}, false},
  };
  for (auto& c : cases) {
    // The count is the vector size, as main would get it. The failure message prints the last
    // argument, which is the one that decides each case.
    EXPECT_EQ(Kernel_AsksForHelp(static_cast<int>(c.args.size()), const_cast<char**>(c.args.data())), c.help)
        << c.args.back();
  }
}

TEST(ProgramUsageTest, UsageGoesToStdoutAndAWrongArgumentToStderr) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Usage is an answer, not an error: it returns 0 and writes nothing to standard error.
  EXPECT_EQ(Kernel_ShowUsage(kProgram), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kProgram.usage);
  // A usage that names the system's texts reads as UTF-8 through a pipe too.
  const KernelProgram japanese{"demo", "usage: demo\n  start  clicks 開始\n"};
  testing::internal::CaptureStdout();
  EXPECT_EQ(Kernel_ShowUsage(japanese), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), U8(u8"usage: demo\n  start  clicks 開始\n"));

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // A wrong argument returns 2 and writes the program name, the argument in quotes, then the full
  // usage, all to standard error.
  EXPECT_EQ(Kernel_BadArgument(kProgram, "--frob"), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "demo: unknown argument '--frob'\nusage: demo [--png FILE]\n");
}

class ProgramErrorTest : public FilesRoot {};

TEST_F(ProgramErrorTest, PathErrorsNameThePathAndTheReason) {
  testing::internal::CaptureStderr();
  // Returns 1. The message gives the suite path as written, then the host path in parentheses,
  // then the reason.
  EXPECT_EQ(Kernel_PrintPathError("vekdb", "write", "C:\\x\\KINDS.DRW", 3), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vekdb: cannot write C:\\x\\KINDS.DRW (" + Native("x/KINDS.DRW") + "): the folder does not exist\n");
}

TEST_F(ProgramErrorTest, ErrorsKeepTheStreamsCharset) {
  // Standard error is CP932 inside the process; a Japanese name in a UTF-8
  // message comes out in CP932 beside the rest of what the program writes.
  testing::internal::CaptureStderr();
  Kernel_PrintError("demo", U8(u8"cannot open 印刷.txt"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "demo: cannot open 印刷.txt\n");
}


// An existing folder passes with no output, while a missing folder or a folder given as the target
// is refused. A Z: path is refused with no host path in its message.
TEST_F(ProgramErrorTest, OutputPathsAreCheckedBeforeAnyWork) {
  MakeDir("out");
  struct Case {
    const char* suite;
    bool ok;
    std::string message;
  } cases[] = {
      {"C:\\out\\a.png", true, ""},
      {"C:\\none\\a.png", false, "demo: cannot write C:\\none\\a.png (" + Native("none/a.png") +
                                     "): the folder does not exist\n"},
      {"C:\\out", false, "demo: cannot write C:\\out (" + Native("out") + "): it is a folder\n"},
      {"Z:\\a.png", false, "demo: cannot write Z:\\a.png: the folder does not exist\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    auto native = Kernel_OutputPath("demo", c.suite);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(native.has_value(), c.ok) << c.suite;
  }
  testing::internal::CaptureStderr();
  // Same layout as the refusals above, with the reason taken from the errno value; it returns 1.
  EXPECT_EQ(Kernel_PrintWriteError("demo", "C:\\out\\a.png", EACCES), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "demo: cannot write C:\\out\\a.png (" + Native("out/a.png") + "): access is denied\n");
}

}  // namespace

namespace {

// Points VEK_RUNDIR somewhere for one test.
class RunDirOverride {
 public:
  explicit RunDirOverride(const std::string& dir) {
    // The earlier value is saved before it is overwritten, so that the destructor can restore it,
    // or unset the variable when there was none.
    if (const char* old = std::getenv("VEK_RUNDIR")) old_ = old, had_ = true;
    ::setenv("VEK_RUNDIR", dir.c_str(), 1);
  }
  ~RunDirOverride() {
    if (had_) ::setenv("VEK_RUNDIR", old_.c_str(), 1);
    else ::unsetenv("VEK_RUNDIR");
  }

 private:
  std::string old_;
  bool had_ = false;
};

TEST_F(ProgramErrorTest, RunFolderProblemsAreNamed) {
  const std::string advice = "; set VEK_RUNDIR to a folder of your own";
  {
    RunDirOverride dir(Native("run"));
    // An empty string means the folder raises no problem.
    EXPECT_EQ(Kernel_RunDirProblem(), "");
  }
  {
    // The parent folder "none" is never made, so the run folder cannot be created.
    RunDirOverride dir(Native("none/run"));
    EXPECT_EQ(Kernel_RunDirProblem(),
              "cannot make the run folder " + Native("none/run") + ": its parent folder does not exist" + advice);
  }
  MakeFile("file");
  {
    RunDirOverride dir(Native("file"));
    EXPECT_EQ(Kernel_RunDirProblem(), "the run folder " + Native("file") + " is not a folder" + advice);
  }
  // A folder of another user: root can make one; anyone else has the root's.
  std::string foreign = "/usr";
  // Only root can hand a folder to another uid. Anyone else uses /usr instead.
  if (::getuid() == 0) {
    MakeDir("foreign");
    ASSERT_EQ(::chown(Native("foreign").c_str(), 65534, 65534), 0);
    foreign = Native("foreign");
  }
  struct stat st {};
  // The expected uid is read from the folder itself, so the message matches whichever folder was
  // chosen.
  ASSERT_EQ(::stat(foreign.c_str(), &st), 0);
  RunDirOverride dir(foreign);
  EXPECT_EQ(Kernel_RunDirProblem(), "the run folder " + foreign + " belongs to another user (uid " +
                                        std::to_string(st.st_uid) + ")" + advice);
}

}  // namespace
