/*
 * Runs the cabinet registration launcher with a real notify window and checks what the utility
 * received, using the log and the print-condition copy found under cabinet/2 after the worker has
 * been joined. The fixture creates the window and the cabinet folder. TearDown joins any worker
 * before it destroys the window and clears the wait setting. The tests cover the command line and
 * the attached file, one request at a time, a start with nothing to attach, and a temporary folder
 * that can't be written.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/frame/frame_messages.h"
#include "tools/frame/r3util_launcher.h"

namespace {

class R3UtilLauncher : public ::testing::Test {
 protected:
  void SetUp() override {
    // A STATIC popup serves only as the message target; completions are taken off its queue with
    // PeekMessage.
    notify_ = CreateWindowExA(0, "STATIC", "notify", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(notify_, 0u);
    std::filesystem::create_directories(root_.dir() + "/cabinet/2");
  }
  void TearDown() override {
    R3Util_Join();
    DestroyWindow(notify_);
    unsetenv("VEK_R3UTL_WAIT_MS");
  }
  // Completions (WM_USER_WORKEND, lParam 37) that arrive within the time.
  int Completions(int want, int seconds = 20) {
    int seen = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    MSG msg;
    while (seen < want && std::chrono::steady_clock::now() < end) {
      if (PeekMessageA(&msg, notify_, WM_USER_WORKEND, WM_USER_WORKEND, PM_REMOVE)) {
        if (msg.lParam == kR3UtilWorkEnd && msg.wParam == 0) ++seen;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return seen;
  }
  std::string Log() {
    std::ifstream in(root_.dir() + "/cabinet/2/R3UTL.LOG");
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  int TemporaryFiles() {
    int n = 0;
    if (std::filesystem::exists(root_.dir() + "/tmp"))
      for (auto& e : std::filesystem::recursive_directory_iterator(root_.dir() + "/tmp"))
        n += e.path().extension() == ".WF";
    return n;
  }

  tftest::ScratchRoot root_{"vek-r3util-test"};
  HWND notify_ = 0;
};

TEST_F(R3UtilLauncher, TheUtilityGetsTheNumbersAndTheSheetAndTheFileIsGoneAfter) {
  VekPrintCondition sheet{};
  sheet.machine_id = 102;
  std::strcpy(sheet.name, "PLAN-A");
  // The command line puts the four numbers first, then /Hp (77), /Ho (5) and /P:. Without a name
  // there is no /NP:.
  R3Util_Start(notify_, 77, 5, 33, 2, 1, 0, &sheet);
  ASSERT_EQ(Completions(1), 1);
  R3Util_Join();
  const std::string log = Log();
  EXPECT_EQ(log.rfind("33 2 1 0 /Hp:77 /Ho:5 /P:", 0), 0u) << log;
  EXPECT_EQ(log.find("/NP:"), std::string::npos) << log;
  // The utility's log line shows machine 102 and sheet PLAN-A read from the attached file. Its
  // copy 1.PS must match the print condition byte for byte.
  EXPECT_NE(log.find("machine 102 | sheet PLAN-A | 1.PS"), std::string::npos) << log;
  std::ifstream copy(root_.dir() + "/cabinet/2/R3UTL/1.PS", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(copy)), {});
  ASSERT_EQ(bytes.size(), sizeof sheet);
  EXPECT_EQ(std::memcmp(bytes.data(), &sheet, sizeof sheet), 0);
  // After Join, the temporary file must be gone.
  EXPECT_EQ(TemporaryFiles(), 0);

  // With a name (the pen tool for print-condition files).
  R3Util_Start(notify_, 77, 0, 34, 3, 1, 101, &sheet, "C:\\data\\D.PSH");
  ASSERT_EQ(Completions(1), 1);
  R3Util_Join();
  EXPECT_NE(Log().find("34 3 1 101 /Hp:77 /Ho:0 /P:"), std::string::npos);
  EXPECT_NE(Log().find(" /NP:C:\\data\\D.PSH |"), std::string::npos) << Log();
}

TEST_F(R3UtilLauncher, ASecondStartWhileOneIsPendingOnlyCompletes) {
  // The wait setting keeps the first request pending while the second start arrives.
  setenv("VEK_R3UTL_WAIT_MS", "500", 1);
  VekPrintCondition sheet{};
  R3Util_Start(notify_, 1, 0, 33, 2, 1, 0, &sheet);
  // This second start only posts its completion, so the log holds one line carrying the first
  // start's numbers (third = 1).
  R3Util_Start(notify_, 1, 0, 33, 2, 2, 0, &sheet);
  EXPECT_EQ(R3Util_NewRequest(1, 2, 3, 4), 0);  // still pending
  // While the worker holds the pending request, neither a new request nor a new print condition is
  // accepted.
  EXPECT_EQ(R3Util_SetPrintCondition(&sheet, nullptr), 0);  // the worker owns it
  ASSERT_EQ(Completions(2), 2);
  R3Util_Join();
  const std::string log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_EQ(log.rfind("33 2 1 0", 0), 0u) << log;

  // Nothing to attach: the completion at once, and the next start runs.
  unsetenv("VEK_R3UTL_WAIT_MS");
  // With a null print condition nothing is attached: the completion comes within 2 seconds and the
  // request slot is free again, so NewRequest returns 1.
  R3Util_Start(notify_, 1, 0, 33, 2, 1, 0, nullptr);
  ASSERT_EQ(Completions(1, 2), 1);
  EXPECT_EQ(R3Util_NewRequest(1, 2, 3, 4), 1);
  EXPECT_EQ(R3Util_SetPrintCondition(&sheet, nullptr), 1);
}

// Where the print condition cannot be written the utility is not started,
// and the caller still hears the end (its greyed controls come back).
TEST_F(R3UtilLauncher, AnUnwritableTemporaryFolderStartsNothingAndCompletes) {
  std::filesystem::remove_all(root_.dir() + "/tmp");
  // A plain file named tmp stands where the temporary folder would be, so the print condition
  // can't be written. The completion still arrives and the utility logs nothing.
  std::ofstream(root_.dir() + "/tmp") << "a file where the folder would be";
  VekPrintCondition sheet{};
  R3Util_Start(notify_, notify_, 0, 33, 2, 1, 0, &sheet);
  EXPECT_EQ(Completions(1), 1);
  R3Util_Join();
  EXPECT_EQ(Log(), "");
  // Removes the file that took the folder's place.
  std::filesystem::remove(root_.dir() + "/tmp");
}

}  // namespace
