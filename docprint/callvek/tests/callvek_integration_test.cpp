// callvek as a program in a fresh suite root and run directory, its print
// dialog answered through VEK_DIALOG.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "docprint/callvek/callvek_registry.h"
#include "driver/printout/prn_util.h"
#include "maker/settings/root.h"
#include "platform/kernel/config.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"
#include "toolframe/tests/scratch_root.h"

namespace fs = std::filesystem;

namespace {

class CallVekIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.dir() + "/root";
    std::string message;
    ASSERT_EQ(VekRoot_Init(root_.c_str(), &message), 0) << message;
    setenv("VEK_ROOT", root_.c_str(), 1);
    setenv("VEK_MSGBOX", "ok", 1);
    dialog_ = scratch_.dir() + "/dialog.txt";
    setenv("VEK_DIALOG", dialog_.c_str(), 1);
    Kernel_ConfigReload();
    Answer("1539: click 1\n");
  }
  void TearDown() override {
    unsetenv("VEK_MSGBOX");
    unsetenv("VEK_DIALOG");
  }
  void Answer(const std::string& script) { std::ofstream(dialog_, std::ios::binary) << script; }
  // Runs callvek with the arguments; its exit code, or -1000 when it did
  // not end within a minute.
  int Run(const std::vector<std::string>& args) {
    const std::string program = Kernel_ProgramFolder() + "/callvek";
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    HANDLE p = Kernel_StartNativeProgram(program, argv, scratch_.dir() + "/out.txt");
    if (!p) return -1001;
    const bool ended = WaitForSingleObject(p, 60000) == WAIT_OBJECT_0;
    DWORD code = 0;
    GetExitCodeProcess(p, &code);
    CloseHandle(p);
    return ended ? static_cast<int>(code) : -1000;
  }
  int Files(const std::string& folder) {
    int n = 0;
    if (fs::exists(root_ + "/" + folder))
      for ([[maybe_unused]] const auto& e : fs::directory_iterator(root_ + "/" + folder)) ++n;
    return n;
  }
  std::string Letter() {
    const std::string path = scratch_.dir() + "/letter.txt";
    std::ofstream(path, std::ios::binary) << "line one\r\n\fpage two\r\n";
    return path;
  }
  std::string Registry() {
    std::ifstream in(root_ + "/registry.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  tftest::ScratchRoot scratch_{"vek-callvek-run"};
  std::string root_, dialog_;
};

TEST_F(CallVekIntegration, ArgumentsDecideWhetherAnythingRuns) {
  EXPECT_EQ(Run({}), 10);
  EXPECT_EQ(Run({"a", "b", "c", "d"}), 0);
  EXPECT_EQ(Run({"--frobnicate"}), 2);
  EXPECT_EQ(Files("print/pdf"), 0);
}

TEST_F(CallVekIntegration, ALetterPrintsOnceAndLeavesNothingBehind) {
  ASSERT_EQ(Run({Letter()}), 0);
  EXPECT_EQ(Files("print/pdf"), 1);
  EXPECT_FALSE(fs::exists(root_ + "/tmp/0/CALLVEK"));
  const std::string registry = Registry();
  EXPECT_NE(registry.find("\"PrinterName\"=\"VEK PDF\""), std::string::npos) << registry;
  EXPECT_NE(registry.find("\"PosID\"=\"2\""), std::string::npos) << registry;
  // What callvek's OK stored, read back here through the registry calls as
  // the next run reads it: the printer, a whole DEVMODE of that printer and
  // the choice.
  const CallVekRemembered remembered = CallVek_ReadRemembered();
  EXPECT_EQ(remembered.printer, "VEK PDF");
  EXPECT_EQ(remembered.pos_id, 2);
  ASSERT_GE(remembered.devmode.size(), size_t{kDevModePublicSize});
  EXPECT_EQ(Prn_DevModeName(*reinterpret_cast<const DEVMODEA*>(remembered.devmode.data())), "VEK PDF");
}

TEST_F(CallVekIntegration, CancelPrintsNothing) {
  Answer("1539: click 2\n");
  ASSERT_EQ(Run({Letter()}), 0);
  EXPECT_EQ(Files("print/pdf"), 0);
  EXPECT_FALSE(fs::exists(root_ + "/tmp/0/CALLVEK"));
}

TEST_F(CallVekIntegration, ASecondInstanceEndsAtOnce) {
  HANDLE marker = 0;
  void* view = VekShm_Open("CALLVEK", 100, &marker);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Run({Letter()}), 0);
  VekShm_Close(view, marker);
  EXPECT_EQ(Files("print/pdf"), 0);
  // Once the first has gone, the marker is free again.
  EXPECT_EQ(Run({Letter()}), 0);
  EXPECT_EQ(Files("print/pdf"), 1);
}

TEST_F(CallVekIntegration, PostScriptPrinterChosenInTheDialog) {
  Answer("1539: select 1136 VEK PDF MAKER; click 1\n");
  ASSERT_EQ(Run({Letter()}), 0);
  EXPECT_EQ(Files("print/pdf"), 0);
  EXPECT_EQ(Files("print/ps"), 1);
}

// A program of the program folder whose name holds the manager's, removed
// again however the test ends.
class LongerNamesake {
 public:
  LongerNamesake() : path_(Kernel_ProgramFolder() + "/xdbserve") {
    std::error_code error;
    fs::copy_file(Kernel_ProgramFolder() + "/kerneltest-child", path_, fs::copy_options::overwrite_existing, error);
    if (!error) handle_ = Kernel_StartNativeProgram(path_, {path_, "--sleep", "60000"});
    for (int i = 0; handle_ && i < 250 && Kernel_ProcessRunDir(GetProcessId(handle_)).empty(); ++i) Sleep(20);
  }
  ~LongerNamesake() {
    if (handle_) {
      TerminateProcess(handle_, 1);
      WaitForSingleObject(handle_, 5000);
      CloseHandle(handle_);
    }
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  LongerNamesake(const LongerNamesake&) = delete;
  LongerNamesake& operator=(const LongerNamesake&) = delete;
  HANDLE handle() const { return handle_; }

 private:
  std::string path_;
  HANDLE handle_ = 0;
};

TEST_F(CallVekIntegration, OnlyTheProgramFoldersManagerIsEnded) {
  // The manager of the program folder serving this run directory ends with
  // the front end; a program beside it whose name merely contains the
  // manager's, and a copy elsewhere, keep running.
  const std::string own = Kernel_ProgramFolder() + "/dbserve";
  fs::create_directories(scratch_.dir() + "/elsewhere");
  const std::string other = scratch_.dir() + "/elsewhere/dbserve";
  fs::copy_file(own, other);
  LongerNamesake longer;
  ASSERT_NE(longer.handle(), 0u);
  HANDLE served = Kernel_StartNativeProgram(own, {own});
  ASSERT_NE(served, 0u);
  for (int i = 0; i < 250 && Kernel_ProcessRunDir(GetProcessId(served)).empty(); ++i) Sleep(20);
  ASSERT_EQ(Run({Letter()}), 0);
  EXPECT_EQ(WaitForSingleObject(served, 10000), WAIT_OBJECT_0);
  CloseHandle(served);
  EXPECT_EQ(WaitForSingleObject(longer.handle(), 0), WAIT_TIMEOUT);
  // A second manager finds the pipe served and leaves: the copy starts once
  // the first has gone, and survives a further run.
  HANDLE copy = Kernel_StartNativeProgram(other, {other});
  ASSERT_NE(copy, 0u);
  for (int i = 0; i < 250 && Kernel_ProcessRunDir(GetProcessId(copy)).empty(); ++i) Sleep(20);
  ASSERT_EQ(Run({Letter()}), 0);
  EXPECT_EQ(WaitForSingleObject(copy, 300), WAIT_TIMEOUT);
  TerminateProcess(copy, 1);
  WaitForSingleObject(copy, 5000);
  CloseHandle(copy);
}

}  // namespace
