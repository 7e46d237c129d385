// The manual orders against devmain, the stand-in device main program, run
// as a program for machine 102.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exprn/manual_orders.h"
#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/user/msgbox.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/testing/devmain_process.h"

namespace {

// The machine id used by the config's port entry, the spool folder and the device main process.
constexpr int kDevMainMid = 102;

// A line or text element in device millimetres.
std::vector<uint8_t> Element(int16_t kind, double x1, double y1, double x2, double y2) {
  // The layout is the kind in bytes 0..1, layer 1 in bytes 2..3, and the two points as four
  // doubles from byte 8. Every other byte of the kManualElementSize is zero.
  std::vector<uint8_t> e(kManualElementSize, 0);
  const int16_t layer = 1;
  std::memcpy(e.data(), &kind, 2);
  std::memcpy(e.data() + 2, &layer, 2);
  const double points[4] = {x1, y1, x2, y2};
  std::memcpy(e.data() + 8, points, sizeof points);
  return e;
}

class ManualOrdersIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    // The config maps machine 102 to a port. The PLOT folder must exist for the device main
    // process to write its log there.
    std::ofstream(root_.dir() + "/vek.conf") << "[drives]\nC = .\n[network]\nnetid = 1\n[ports]\n102 = COM 1\n";
    std::filesystem::create_directories(root_.dir() + "/vek");
    std::filesystem::create_directories(root_.dir() + "/spool/102/PLOT");
    Kernel_ConfigReload();
    ASSERT_TRUE(DevMainTest_WriteMachine(root_.dir() + "/vek", kDevMainMid));
    // Every message box is answered 1 without being shown.
    Ui_SetMsgBoxResponder([](HWND, const char*, const char*, UINT) { return 1; });
    ASSERT_EQ(Dev_to_MainLink(kDevMainMid, kDevListenerSpecialTool), 1);
  }
  void TearDown() override {
    // The device main process is stopped and reaped before the link is closed.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    Dev_to_MainClose(kDevMainMid, kDevListenerSpecialTool);
    Ui_SetMsgBoxResponder(nullptr);
  }
  void StartDevMain() {
    pid_ = DevMainTest_Start(kDevMainMid);
    ASSERT_GT(pid_, 0);
  }
  std::vector<std::string> LogLines() const {
    std::string all = progrun::ReadFile(root_.dir() + "/spool/102/PLOT/00000001.LOG");
    std::vector<std::string> lines;
    // Splits on CRLF; any text after the last CRLF is not returned as a line.
    for (size_t at = 0, end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(all.substr(at, end - at));
    return lines;
  }
  tftest::ScratchRoot root_{"vek-exprn-devmain"};
  pid_t pid_ = 0;
};

TEST_F(ManualOrdersIntegration, AnElementOfEachKindIsDrawnInOrder) {
  StartDevMain();
  // Before ManualOpen, the pen order is answered 1.
  EXPECT_EQ(DevOrder_ManualPen(0, 2), 1);  // no manual operation open
  VekPrintCondition condition;
  std::memset(&condition, 0, sizeof condition);
  ASSERT_EQ(DevOrder_ManualOpen(0, &condition), 0);
  // Only the first attribute byte is set (to 2), and it appears as "BLOCK 2" after each draw.
  uint8_t attributes[kManualAttrSize] = {2};
  char space[kManualTextBufferSize] = " ";
  char test[kManualTextBufferSize] = "ＴＥＳＴ";
  EXPECT_EQ(DevOrder_ManualPen(0, 2), 0);
  EXPECT_EQ(DevOrder_ManualDraw(0, Element(2, 10, 10, 100, 50).data(), attributes, space), 0);
  EXPECT_EQ(DevOrder_ManualExec(0, 1), 0);
  EXPECT_EQ(DevOrder_ManualDraw(0, Element(7, 20, 20, 80, 20).data(), attributes, test), 0);
  EXPECT_EQ(DevOrder_ManualExec(0, 1), 0);
  EXPECT_EQ(DevOrder_ManualClose(0), 0);
  const std::string block = "BLOCK 2 0 0 0 0.000 0.000 0.000";
  const std::vector<std::string> expected = {
      "MANUAL 1 MID 102 STATUS \\PIPE\\DMI102-32",
      "SHEET KIND 0 MIRROR 0",
      "PEN 2 REPLY 0",
      "DRAW 2 1 0 0 10.000 10.000 100.000 50.000 REPLY 0",
      block,
      "TEXT  ",
      "EXECUTE REPLY 0",
      "DRAW 7 1 0 0 20.000 20.000 80.000 20.000 0.000 0 REPLY 0",
      block,
      "TEXT ＴＥＳＴ",
      "EXECUTE REPLY 0",
      "END MANUAL",
  };
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), expected.size() + 1);
  lines.erase(lines.begin() + 1);  // the print condition's path
  EXPECT_EQ(lines, expected);
}

}  // namespace
