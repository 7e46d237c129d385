// The joining dialogs against devmain, the stand-in device main program,
// run as a program for machine 102, and the drawing manager program: the marks drawn in one manual session
// as its log shows them, and a joining confirmed from the two points of the
// digitiser file written just before the dialog opens.
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exprn/join/long_join.h"
#include "exprn/join/pin_mark.h"
#include "exprn/join/tests/join_dialog_fixture.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/tests/manager_process.h"
#include "tools/devlink/testing/devmain_process.h"

using namespace jointest;

namespace {

class JoinIntegration : public JoinDialogTest {
 protected:
  void SetUp() override {
    real_manager_ = true;
    JoinDialogTest::SetUp();
    std::filesystem::remove_all(dir_ + "/spool/102");
    std::filesystem::create_directories(dir_ + "/spool/102/PLOT");
    std::filesystem::create_directories(dir_ + "/vek");
    ASSERT_TRUE(DevMainTest_WriteMachine(dir_ + "/vek", kMid));
    const VekSheetRecord kept = sheet_;
    ASSERT_EQ(device_machine_read(kMid, &sheet_.device), 1);
    std::strcpy(sheet_.device.common.cut_frame_name, kept.device.common.cut_frame_name);
    sheet_.device.pen.dot_stocker = 8;  // the needle holder, as machine 102 has it
    pid_ = DevMainTest_Start(kMid);
    ASSERT_GT(pid_, 0);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    JoinDialogTest::TearDown();
  }
  void WaitClosed(HWND dialog) {
    Ui_PumpUntil([](void* d) { return !IsWindow(*static_cast<HWND*>(d)); }, &dialog, 20000);
    Ui_Pump();
  }
  // The log's lines without their line ends.
  static std::vector<std::string> Lines(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) out.push_back(line);
    }
    return out;
  }
  // 開始, the dialog's end, and the device's one log of the marks of type
  // 1: the mark pen, two circles and eight strokes; the dot pen and two
  // dots, in one session.
  void DrawMarks(HWND dialog) {
    Press(dialog, IDOK);
    WaitClosed(dialog);
    EXPECT_FALSE(IsWindow(dialog));
    std::vector<std::string> logs;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/spool/102/PLOT"))
      if (entry.path().extension() == ".LOG") logs.push_back(entry.path().string());
    ASSERT_EQ(logs.size(), 1u);
    const std::vector<std::string> lines = Lines(progrun::ReadFile(logs[0]));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("MANUAL ", 0), 0u) << lines.front();
    EXPECT_EQ(lines.back(), "END MANUAL");
    int pens = 0, draws = 0, executes = 0;
    for (const std::string& l : lines) {
      pens += l.rfind("PEN ", 0) == 0;
      draws += l.rfind("DRAW ", 0) == 0;
      executes += l == "EXECUTE REPLY 0";
    }
    EXPECT_EQ(pens, 2);
    EXPECT_EQ(draws, 12);
    EXPECT_EQ(executes, 12);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/spool/102/MANUAL.PS"));
  }
  pid_t pid_ = 0;
};

TEST_F(JoinIntegration, TheMarksGoOutInOneManualSession) {
  HWND dialog = Open(kExPrnButtonJoinMarks);
  ASSERT_NE(dialog, 0u);
  DrawMarks(dialog);
  EXPECT_TRUE(Boxes().empty());
}

// The manager killed while the joining marks dialog is open: its monitor
// drawing went with it. The next preview is not taken, and the error box
// says once that the manager ended (the preview stopped without a word
// before); the marks still go out in one session.
TEST_F(JoinIntegration, AManagerKilledUnderTheMarksIsSaidOnceAndTheMarksStillGoOut) {
  HWND dialog = Open(kExPrnButtonJoinMarks);
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(tftest::KillManager());
  Press(dialog, kPinMarkType2);
  Press(dialog, kPinMarkType1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"図面データベースの管理プログラムが終了しました。"});
  DrawMarks(dialog);
  EXPECT_EQ(Boxes().size(), 1u);
}

// The manager killed while the joining dialog is open: the frame drawing
// the placement is drawn into went with it. The placement is still
// computed and set, and the error box says once that the manager ended
// (the monitor stopped following without a word before).
TEST_F(JoinIntegration, AManagerKilledUnderTheJoiningIsSaidOnceAndTheJoiningIsStillSet) {
  HWND dialog = Open(kExPrnButtonLongSheet);
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(tftest::KillManager());
  Type(dialog, kJoinOriginX, "100");
  Type(dialog, kJoinOriginX + 1, "200");
  Type(dialog, kJoinDirectionX, "100");
  Type(dialog, kJoinDirectionX + 1, "300");
  Enter(dialog);
  Type(dialog, kJoinOriginX, "100");
  Enter(dialog);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"図面データベースの管理プログラムが終了しました。"});
  Press(dialog, IDOK);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(VekExPrn_Changed(), 1);
  EXPECT_EQ(+sheet_.print.x_offset, 100);
  EXPECT_EQ(+sheet_.print.y_offset, 200);
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(JoinIntegration, AJoiningIsConfirmedFromTheDigitisersTwoPoints) {
  std::ofstream(dir_ + "/spool/102/PLOT/DIGITIZE.TXT") << "100 200\n100 300\n";
  HWND dialog = Open(kExPrnButtonLongSheet);
  ASSERT_NE(dialog, 0u);
  Ui_PumpUntil(
      [](void* d) {
        char text[32] = {};
        GetDlgItemTextA(*static_cast<HWND*>(d), kJoinDirectionX + 1, text, sizeof text);
        return text[0] != 0;
      },
      &dialog, 20000);
  Ui_Pump();
  EXPECT_EQ(Field(dialog, kJoinOriginX + 1), "200.000");
  EXPECT_EQ(Field(dialog, kJoinDirectionX + 1), "300.000");
  EXPECT_EQ(FocusId(), static_cast<int>(IDOK));
  Press(dialog, IDOK);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(VekExPrn_Changed(), 1);
  // No distance in the machine's ini: the origin is the origin mark.
  EXPECT_EQ(+sheet_.print.x_offset, 100);
  EXPECT_EQ(+sheet_.print.y_offset, 200);
  EXPECT_EQ(+sheet_.print.angle, 0);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
