// Ending a helper program: only the program of the given folder and run
// directory dies; a namesake elsewhere, a longer name that contains it and
// one serving another run directory survive.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "docprint/common/proc_terminate.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/kernel/threads.h"

namespace fs = std::filesystem;

namespace {

class Sleeper {
 public:
  explicit Sleeper(const fs::path& program)
      : handle_(Kernel_StartNativeProgram(program.string(), {program.string(), "--sleep", "30000"})) {}
  ~Sleeper() {
    if (!handle_) return;
    TerminateProcess(handle_, 1);
    WaitForSingleObject(handle_, 5000);
    CloseHandle(handle_);
  }
  bool started() const { return handle_ != 0; }
  bool endsWithin(DWORD ms) const { return WaitForSingleObject(handle_, ms) == WAIT_OBJECT_0; }
  DWORD pid() const { return GetProcessId(handle_); }
  // The signal that ended it (0: it exited).
  int endSignal() const {
    DWORD code = 0;
    GetExitCodeProcess(handle_, &code);
    return Kernel_ExitSignal(code);
  }

 private:
  HANDLE handle_;
};

// The kernel reads a child's run directory once its start has settled.
void waitLoaded(const Sleeper& s) {
  for (int i = 0; i < 250 && Kernel_ProcessRunDir(s.pid()).empty(); ++i) Sleep(20);
}

class ProcTerminate : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("proc_terminate_" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(root_ / "vek");
    fs::create_directories(root_ / "vek2");
    child_ = fs::path(Kernel_ProgramFolder()) / "kerneltest-child";
    stubborn_ = fs::path(Kernel_ProgramFolder()) / "stopalltest-stubborn";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path copyAs(const char* folder, const char* name, const fs::path* program = nullptr) {
    const fs::path to = root_ / folder / name;
    fs::copy_file(program ? *program : child_, to, fs::copy_options::overwrite_existing);
    return to;
  }
  std::string windowsFolder(const char* folder) { return *Kernel_NativeToWindows((root_ / folder).string()); }

  fs::path root_, child_, stubborn_;
};

TEST_F(ProcTerminate, EndsOnlyTheProgramOfItsOwnFolderAndRunDirectory) {
  Sleeper own(copyAs("vek", "dbserve"));
  Sleeper sibling(copyAs("vek2", "dbserve"));
  Sleeper longer(copyAs("vek", "xdbserve"));
  const char* old = getenv("VEK_RUNDIR");
  const std::string saved = old ? old : "";
  const fs::path other_run = root_ / "otherrun";
  fs::create_directories(other_run);
  setenv("VEK_RUNDIR", other_run.c_str(), 1);
  Sleeper other_root(copyAs("vek", "DBSERVE"));
  if (old) setenv("VEK_RUNDIR", saved.c_str(), 1); else unsetenv("VEK_RUNDIR");
  for (const Sleeper* s : {&own, &sibling, &longer, &other_root}) {
    ASSERT_TRUE(s->started());
    waitLoaded(*s);
  }

  EXPECT_EQ(Proc_TerminateByNameIn("DBSERVE.EXE", windowsFolder("vek").c_str()), 0);

  EXPECT_TRUE(own.endsWithin(5000));
  EXPECT_FALSE(sibling.endsWithin(300));
  EXPECT_FALSE(longer.endsWithin(0));
  EXPECT_FALSE(other_root.endsWithin(0));
}

// A helper may keep files it writes as it ends: it is asked (SIGTERM)
// first, and only one that ignores the request is killed after the grace.
TEST_F(ProcTerminate, AHelperIsAskedToEndAndOnlyOneThatStaysIsKilled) {
  Sleeper polite(copyAs("vek", "dbxtwo"));
  Sleeper stubborn(copyAs("vek", "DBXTWO.EXE", &stubborn_));
  for (const Sleeper* s : {&polite, &stubborn}) {
    ASSERT_TRUE(s->started());
    waitLoaded(*s);
  }
  // Asked before it has set SIGTERM aside, the stubborn one would end as
  // the polite one does.
  for (int i = 0; i < 250 && !progrun::IgnoresSignal(stubborn.pid(), SIGTERM); ++i) Sleep(20);
  ASSERT_TRUE(progrun::IgnoresSignal(stubborn.pid(), SIGTERM));

  EXPECT_EQ(Proc_TerminateByNameIn("DBXTWO.EXE", windowsFolder("vek").c_str(), {}, 500), 0);

  ASSERT_TRUE(polite.endsWithin(5000));
  ASSERT_TRUE(stubborn.endsWithin(5000));
  EXPECT_EQ(polite.endSignal(), SIGTERM);
  EXPECT_EQ(stubborn.endSignal(), SIGKILL);
}

TEST(ProcTerminateName, NullAndEmptyNamesAreRefused) {
  EXPECT_EQ(Proc_TerminateByName(nullptr), kProcTermNullName);
  EXPECT_EQ(Proc_TerminateByName(""), kProcTermEmptyName);
}

}  // namespace
