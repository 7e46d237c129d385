// The test draw against devmain, the stand-in device main program, run as a
// program for machine 102: the pen test is plotted as a print job and the
// job's end closes the dialog.
#include <signal.h>
#include <sys/wait.h>

#include "exprn/app/draw_test.h"
#include "exprn/app/tests/exprn_fixture.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/tests/program_run.h"
#include "tools/devlink/testing/devmain_process.h"

using exprntest::ExPrnWindowTest;

namespace {

// Runs the real devmain as a child process for machine 102 instead of a fake one.
class DrawTestIntegration : public ExPrnWindowTest {
 protected:
  // The PLOT spool directory is emptied first, so the job this test sends is logged as
  // 00000001.LOG.
  void SetUp() override {
    ExPrnWindowTest::SetUp();
    DrawTest_Register();
    std::filesystem::remove_all(dir_ + "/spool/102/PLOT");
    std::filesystem::create_directories(dir_ + "/spool/102/PLOT");
    ASSERT_TRUE(DevMainTest_WriteMachine(dir_ + "/vek", exprntest::kMid));
    // Gives the first sheet the device data of the machine file just written.
    device_machine_read(exprntest::kMid, &sheets_[0].device);
    pid_ = DevMainTest_Start(exprntest::kMid);
    ASSERT_GT(pid_, 0);
  }
  // Devmain is stopped and reaped before the base teardown closes the device link.
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    ExPrnWindowTest::TearDown();
  }
  // Returns the log line that begins with head after a CRLF, without the CRLF. For example,
  // "...\r\nEND 0\r\n" with head "END " gives "END 0". It returns "" when there is no such line. A
  // last line without a CRLF runs to the end of the log.
  std::string Line(const std::string& log, const char* head) const {
    const size_t at = log.find(std::string("\r\n") + head);
    if (at == std::string::npos) return "";
    const size_t end = log.find("\r\n", at + 2);
    return log.substr(at + 2, end - at - 2);
  }
  pid_t pid_ = 0;
};

TEST_F(DrawTestIntegration, ThePenTestIsPlottedAndItsEndClosesTheDialog) {
  OpenWindow();
  Press(kExPrnButtonDrawTest);
  HWND dialog = VekExPrn_OpenFunctionDialog();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(Ui_ClickItem(dialog, kDrawTestLineRank));
  ASSERT_TRUE(Ui_ClickItem(dialog, IDOK));
  // Waits up to 20000 ms, since the real device process plots the job before the dialog can close.
  Ui_PumpUntil([](void* d) { return !IsWindow(*static_cast<HWND*>(d)); }, &dialog, 20000);
  Ui_Pump();
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(VekExPrn_OpenFunctionDialog(), 0u);
  EXPECT_TRUE(IsWindowEnabled(Panel()));
  const std::string log = progrun::ReadFile(dir_ + "/spool/102/PLOT/00000001.LOG");
  const std::string sheet = Line(log, "PRINTSHEET "), drawing = Line(log, "DRAWING ");
  EXPECT_EQ(sheet.substr(sheet.size() - 4), ".PST") << log;
  EXPECT_EQ(drawing.substr(drawing.size() - 4), ".T01") << log;
  EXPECT_NE(Line(log, "END "), "") << log;
  // The device has read them: both are gone.
  EXPECT_NE(crt_access(sheet.substr(11).c_str(), 0), 0);
  EXPECT_NE(crt_access(drawing.substr(8).c_str(), 0), 0);
}

}  // namespace
