// Machine identity and the small services: fixed-role machines, the icon
// table's fallback, the confirmation box's bounded text and the program
// launchers (run from a copy of the program folder with a stand-in peer).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/user/msgbox.h"
#include "spooler/machine/machine.h"

// The parent's environment is copied into the runner's, so the spawned program keeps it beside the
// two added variables.
extern char** environ;

TEST(MachineIds, FixedRoles) {
  // Each range end is checked together with the value just outside it.
  EXPECT_EQ(VekDev_IsImagePrintMid(8699), 1);
  EXPECT_EQ(VekDev_IsImagePrintMid(8700), 0);
  EXPECT_EQ(VekDev_IsImagePrintMid(8501), 1);
  EXPECT_EQ(VekDev_IsImagePrintMid(8500), 0);
  EXPECT_EQ(VekDev_IsImagePrintMid(220), 1);
  EXPECT_EQ(VekDev_IsPdfMakerMid(12003), 1);
  EXPECT_EQ(VekDev_IsPdfMakerMid(12001), 0);
}

TEST(MachineIds, UnknownSeriesGivesTheDefaultIcon) {
  // No device information for this machine: series 0.
  EXPECT_EQ(VekWnd_MachineIconId(987654), 2018);
}

namespace {
std::string g_box_text;
// Installed as the message box responder, it keeps the text that would be shown and answers OK.
// VekMsg_PrintConfirm passes that answer back unchanged.
int answerBox(HWND, const char* text, const char*, UINT) {
  g_box_text = text;
  return IDOK;
}
}  // namespace

TEST(MachineServices, ConfirmationTextIsCutOnACharacterBoundary) {
  Ui_SetMsgBoxResponder(answerBox);
  // 1023 single bytes and a double-byte character across the 1024th byte.
  std::string text(1023, 'a');
  // The formatted text is 1023 + 2 bytes. vsnprintf keeps 1024 of them, ending on the lead byte,
  // and the cut drops that byte so only the 1023 'a' remain.
  text += "漢";
  EXPECT_EQ(VekMsg_PrintConfirm(0, "%s", text.c_str()), IDOK);
  EXPECT_EQ(g_box_text, std::string(1023, 'a'));
  // Clears the responder so it does not outlast this test.
  Ui_SetMsgBoxResponder(nullptr);
}

namespace {

class Launchers : public ::testing::Test {
 protected:
  // The runner and the peer are copied into a fresh folder, the peer under the names vekmsg and
  // kzmmain. The launchers look in the runner's own program folder, so they start the peer.
  void SetUp() override {
    char pattern[] = "/tmp/vek-machine-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const std::filesystem::path bin = std::filesystem::canonical("/proc/self/exe").parent_path();
    std::filesystem::copy_file(bin / "machinetest-runner", dir_ + "/machinetest-runner");
    std::filesystem::copy_file(bin / "machinetest-peer", dir_ + "/vekmsg");
    std::filesystem::copy_file(bin / "machinetest-peer", dir_ + "/kzmmain");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Returns the runner's exit code, or -1 when it could not be spawned or did not exit normally.
  // The two test variables come before the inherited environment.
  int Run(const std::string& what, const std::string& arg, int peer_exit) {
    const std::string out = "MACHINETEST_OUT=" + dir_ + "/args.txt";
    const std::string code = "MACHINETEST_EXIT=" + std::to_string(peer_exit);
    std::vector<std::string> env_text{out, code};
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::string program = dir_ + "/machinetest-runner";
    std::vector<char*> argv{program.data(), const_cast<char*>(what.c_str()), const_cast<char*>(arg.c_str()),
                            nullptr};
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Args() const {
    std::ifstream in(dir_ + "/args.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
};

}  // namespace

// The quotes and the double blank come back unchanged on one line, so the text was passed as one
// argument. A peer exit code of 3 turns the launcher's result into 0.
TEST_F(Launchers, RunMsgHandsItsTextAsOneArgument) {
  const std::string text = "a \"quoted\" text with  blanks";
  EXPECT_EQ(Run("msg", text, 0), 1);
  EXPECT_EQ(Args(), "VEKMSG.EXE\n" + text + "\n");
  EXPECT_EQ(Run("msg", "x", 3), 0);
}

TEST_F(Launchers, StartKzmMainPassesTheMachineIdWithoutWaiting) {
  // The launcher returns before the peer has written, so the file is polled up to 200 times at 10
  // ms intervals, about two seconds.
  EXPECT_EQ(Run("kzm", "4242", 0), 1);
  for (int i = 0; i < 200 && Args().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Args(), "KZMMAIN.EXE\n4242\n");
}

// With a runner installed, no program is started, and the runner's 0 gives the launcher's 1.
// Passing null afterwards keeps the runner from reaching later tests.
TEST(MachineServices, MsgRunnerSeamTakesTheText) {
  static std::string seen;
  VekTool_SetMsgRunner([](const char* text) {
    seen = text;
    return 0;
  });
  EXPECT_EQ(VekTool_RunMsg(0, "full"), 1);
  EXPECT_EQ(seen, "full");
  VekTool_SetMsgRunner(nullptr);
}
