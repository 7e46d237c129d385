// devmain driven through the device link as the spooler drives it: run as
// a program, and its order loop served on a thread of the test process, so
// the manual log, the refusals and the digitiser are checked with the unit
// tests as well.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "drawlib/device_def_writer.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "outside/devmain/devmain.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/testing/devmain_process.h"
#include "tools/devlink/tests/status_recorder.h"

extern char** environ;

namespace {

std::vector<DevStatusMsg>& Got() { return devlinktest::RecordedStatus(); }

std::vector<std::string> Lines(const std::string& path) {
  std::string all = progrun::ReadFile(path);
  std::vector<std::string> out;
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find("\r\n", at);
    if (end == std::string::npos) break;
    out.push_back(all.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

class DevMainRun : public ::testing::Test {
 protected:
  // The program (true) or its order loop on a thread of this process.
  virtual bool AsProgram() const = 0;
  static constexpr int kMid = 102;
  void SetUp() override {
    std::ofstream(root_.dir() + "/vek.conf")
        << "[drives]\nC = .\n[network]\nnetid = 1\n[ports]\n102 = COM 1\n";
    std::filesystem::create_directories(root_.dir() + "/vek");
    std::filesystem::create_directories(root_.dir() + "/ini");
    std::filesystem::create_directories(root_.dir() + "/spool/102/PLOT");
    std::ofstream(root_.dir() + "/ini/VEK102.INI") << "[DEVMAIN]\r\nStepMs=" << StepMs() << "\r\n";
    Kernel_ConfigReload();
    ASSERT_TRUE(DevMainTest_WriteMachine(root_.dir() + "/vek", kMid));
    WriteJobFiles();
    ASSERT_TRUE(Start());

    Ui_SetMsgBoxResponder([](HWND, const char*, const char*, UINT) { return 1; });
    WNDCLASSA wc{};
    wc.lpfnWndProc = devlinktest::StatusRecorderProc;
    wc.lpszClassName = "DevMainIntegration";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "DevMainIntegration", "", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
    Got().clear();
    ASSERT_EQ(Dev_to_MainLink(kMid, kDevListenerSpooler), 1);
    Dev_to_MainWatchAttach(window_);
  }
  void TearDown() override {
    if (pid_ > 0 || server_.joinable()) {
      EXPECT_EQ(SendEnd(), 0);
      EXPECT_EQ(Wait(), 0);
    }
    Dev_to_MainClose(kMid, kDevListenerSpooler);
    Ui_Pump();
    DestroyWindow(window_);
    Ui_SetMsgBoxResponder(nullptr);
  }
  virtual int StepMs() const { return 0; }

  void WriteJobFiles() {
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    int16_t line = DrawDb_RegisterAttr(&d, kAttrLine, 2, 1, nullptr);
    for (int i = 0; i < 20; ++i)
      DrawDb_Append(&d, DrawDbRecordBuilder(2, 0, 0, line).F64(i).F64(0).F64(i).F64(100).Bytes());
    std::string error;
    ASSERT_TRUE(DrawDb_Save(root_.dir() + "/spool/102/J.DRW", d, &error)) << error;
    VekPrintCondition sheet;
    std::memset(&sheet, 0, sizeof sheet);
    std::strcpy(sheet.name, "J");
    sheet.pen_select_mode = 1;
    sheet.pen_use_bits[0] = 1 << 2;
    ASSERT_EQ(VekPrn_MakePrintSheet("C:\\spool\\102\\J.PS", &sheet), 1);
  }
  // A manual element order of a text element: the text at 1588, byte 1668
  // as given. The device's reply, or -1 when undelivered.
  int SendText(int16_t kind, const char* text, uint8_t byte80) {
    DevOrder order = ManualOrder(kDevManualElement);
    std::memcpy(order.manual.element, &kind, sizeof kind);
    std::memcpy(order.manual.extra, text, std::min<size_t>(std::strlen(text), sizeof order.manual.extra));
    order.manual.extra_flag = byte80;
    return Main2DevOrder(window_, kMid, &order) ? order.manual.reply : -1;
  }
  // An order of the kind with the link's status pipe, zeros elsewhere.
  static DevOrder Order(int16_t kind) {
    DevOrder order;
    std::memset(&order, 0, sizeof order);
    order.head.kind = kind;
    std::strcpy(order.head.status_pipe, DevLink_StatusPipeName());
    return order;
  }
  static DevOrder ManualOrder(int16_t sub_command) {
    DevOrder order = Order(kDevOrderManual);
    order.manual.sub_command = sub_command;
    return order;
  }
  // A manual order carrying only a sub-code and its u16 argument.
  int SendManual(int16_t sub_command, uint16_t argument) {
    DevOrder order = ManualOrder(sub_command);
    std::memcpy(order.manual.argument, &argument, sizeof argument);
    return Main2DevOrder(window_, kMid, &order) ? order.manual.reply : -1;
  }
  int SendPen(uint16_t stocker) { return SendManual(kDevManualPen, stocker); }
  int SendExecute() { return SendManual(kDevManualExecute, 0); }
  int SendEnd() {
    DevOrder order = Order(kDevOrderEnd);
    return Main2DevOrder(window_, kMid, &order) ? 0 : 1;
  }
  bool Start() {
    if (AsProgram()) return (pid_ = DevMainTest_Start(kMid)) > 0;
    served_ = std::make_shared<std::atomic<int>>(-1);
    server_ = std::thread([served = served_] { *served = DevMain_Serve(kMid); });
    // The pipe does not exist until the loop has read its machine.
    for (int i = 0; i < 200 && *served_ < 0; ++i) {
      if (Nmp_WaitPipeTimeout("\\PIPE\\MD102", 100)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The exit code once it ended; -1 when it did not end within 10 s.
  int Wait() {
    if (server_.joinable()) {
      for (int i = 0; i < 500 && *served_ < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (*served_ < 0) {
        // Left serving: the test fails rather than hangs.
        server_.detach();
        return -1;
      }
      server_.join();
      return *served_;
    }
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return -1;
  }
  // Pumps until a message of the state came; its copy.
  bool WaitForState(int16_t state, DevStatusMsg* out, unsigned ms = 10000) {
    struct Want {
      int16_t state;
    } want{state};
    bool seen = Ui_PumpUntil(
        [](void* c) {
          for (auto& m : Got())
            if (m.state == static_cast<Want*>(c)->state) return true;
          return false;
        },
        &want, ms);
    for (auto& m : Got())
      if (m.state == state) {
        if (out) *out = m;
        return true;
      }
    return seen;
  }
  std::string Log(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/spool/102/PLOT/%08d.LOG", n);
    return root_.dir() + name;
  }
  tftest::ScratchRoot root_{"vek-devmain-run"};
  pid_t pid_ = 0;
  std::thread server_;
  std::shared_ptr<std::atomic<int>> served_;  // the loop's exit code, -1 while it serves
  HWND window_ = 0;
};

class DevMainIntegration : public DevMainRun {
 protected:
  bool AsProgram() const override { return true; }
};

// The manual operation and the digitiser, both ways.
class DevMainLink : public DevMainRun, public ::testing::WithParamInterface<bool> {
 protected:
  bool AsProgram() const override { return GetParam(); }
};

TEST_F(DevMainIntegration, APrintJobIsPlottedAndItsEndReported) {
  EXPECT_EQ(DevOrder_PrintJob(window_, "C:\\spool\\102\\J.PS", "C:\\spool\\102\\J.DRW", 0, 1), 0);
  DevStatusMsg end{};
  ASSERT_TRUE(WaitForState(kDevStateJobEnd, &end));
  EXPECT_EQ(+end.sub_state, 0);
  auto lines = Lines(Log(1));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "PRINTJOB 1 MID 102 STATUS \\PIPE\\DMI102-1");
  EXPECT_EQ(lines[6], "PENS MODE 1 USE 2");
  EXPECT_EQ(lines[7], "PEN 2 ELEMENTS 20");
  EXPECT_EQ(lines.back(), "END 20");
}

TEST_F(DevMainIntegration, ASecondDevmainOfTheMachineExitsTwo) {
  auto run = progrun::Run("devmain", {"102"}, root_.dir(), environ);
  EXPECT_EQ(+run.code, 2);
  EXPECT_NE(run.err.find("already served"), std::string::npos) << run.err;
  EXPECT_EQ(progrun::Run("devmain", {"--help"}, root_.dir(), environ).code, 0);
  EXPECT_EQ(progrun::Run("devmain", {"x12"}, root_.dir(), environ).code, 2);
  EXPECT_EQ(progrun::Run("devmain", {"4242"}, root_.dir(), environ).code, 1);
}

TEST_F(DevMainIntegration, AForeignStatusPipeIsRefused) {
  DevOrder order;
  std::memset(&order, 0, sizeof order);
  order.head.kind = kDevOrderPrintJob;
  std::strcpy(order.head.status_pipe, "\\PIPE\\VEK\\APM102");
  std::strcpy(order.print.sheet_path, "C:\\spool\\102\\J.PS");
  std::strcpy(order.print.drawing_path, "C:\\spool\\102\\J.DRW");
  ASSERT_EQ(Main2DevOrder(window_, kMid, &order), 1);
  EXPECT_EQ(+order.print.reply, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(Log(1)));
}

TEST_P(DevMainLink, DigitizedPointsArriveAsReadCoordinates) {
  std::ofstream(root_.dir() + "/spool/102/PLOT/DIGITIZE.TXT") << "12.5 7.25\r\n-3 400.125\r\n";
  EXPECT_EQ(DevOrder_CoordReadBegin(window_, nullptr), 0);
  DevStatusMsg point{};
  ASSERT_TRUE(WaitForState(kDevStateRead, &point));
  EXPECT_EQ(+point.code, kDevCodeCoordinate);
  EXPECT_EQ(+point.read_x, 12.5);
  EXPECT_EQ(+point.read_y, 7.25);
  Got().clear();
  EXPECT_EQ(DevOrder_CoordReadNext(window_), 0);
  ASSERT_TRUE(WaitForState(kDevStateRead, &point));
  EXPECT_EQ(+point.read_x, -3);
  EXPECT_EQ(+point.read_y, 400.125);
  Got().clear();
  EXPECT_EQ(DevOrder_CoordReadNext(window_), 0);  // none left: nothing comes
  EXPECT_FALSE(WaitForState(kDevStateRead, nullptr, 300));
  EXPECT_EQ(DevOrder_CoordReadEnd(window_), 0);
}

TEST_P(DevMainLink, AManualOperationIsLogged) {
  VekPrintCondition condition;
  std::memset(&condition, 0, sizeof condition);
  reinterpret_cast<uint8_t*>(&condition)[208] = 2;
  condition.mirror = 1;
  EXPECT_EQ(DevOrder_ManualSwitch(window_, 1), 1);  // nothing open yet
  EXPECT_EQ(DevOrder_ManualOpen(window_, &condition), 0);
  EXPECT_EQ(DevOrder_ManualOpen(window_, &condition), 1);  // a second open
  EXPECT_EQ(DevOrder_ManualMove(window_, 10.5, 20), 0);
  EXPECT_EQ(DevOrder_ManualSwitch(window_, 1), 0);
  // Text elements: the text runs to its NUL, whatever byte 80 of the
  // sender's buffer (at 1668) holds; an 80-byte text has its NUL there.
  EXPECT_EQ(SendText(7, "TEST", 0), 0);
  EXPECT_EQ(SendText(8, "AB", 'x'), 0);
  EXPECT_EQ(SendText(7, std::string(80, 'L').c_str(), 0), 0);
  EXPECT_EQ(DevOrder_ManualClose(window_), 0);
  auto lines = Lines(Log(1));
  const std::string block = "BLOCK 0 0 0 0 0.000 0.000 0.000";
  const std::vector<std::string> want = {
      "MANUAL 1 MID 102 STATUS \\PIPE\\DMI102-1",
      lines.size() > 1 ? lines[1] : "PRINTSHEET",
      "SHEET KIND 2 MIRROR 1",
      "MOVE 10.500 20.000",
      "SWITCH 1",
      "DRAW 7 0 0 0 0.000 0.000 0.000 0.000 0.000 0 REPLY 0",
      block,
      "TEXT TEST",
      "DRAW 8 0 0 0 0.000 0.000 0.000 0.000 REPLY 0",
      block,
      "TEXT AB",
      "DRAW 7 0 0 0 0.000 0.000 0.000 0.000 0.000 0 REPLY 0",
      block,
      "TEXT " + std::string(80, 'L'),
      "END MANUAL",
  };
  EXPECT_EQ(lines, want);
  ASSERT_GT(lines.size(), 1u);
  EXPECT_EQ(lines[1].rfind("PRINTSHEET ", 0), 0u);
  EXPECT_NE(lines[1].find("MANUAL.PS"), std::string::npos);
}

// The device refuses what it cannot do: a pen it has not (stocker 9 of its
// eight) or one listed empty, a move off its drawable area (1000 x 800 mm);
// the log shows each reply.
TEST_P(DevMainLink, RefusedPensAndMovesAreAnsweredOneAndLogged) {
  std::ofstream(root_.dir() + "/ini/VEK102.INI") << "[DEVMAIN]\r\nStepMs=0\r\nEmptyStockers=3,5\r\n";
  VekPrintCondition condition;
  std::memset(&condition, 0, sizeof condition);
  ASSERT_EQ(DevOrder_ManualOpen(window_, &condition), 0);
  EXPECT_EQ(SendPen(2), 0);
  EXPECT_EQ(SendPen(9), 1);
  EXPECT_EQ(SendPen(5), 1);
  EXPECT_EQ(SendExecute(), 0);
  EXPECT_EQ(DevOrder_ManualMove(window_, 1000, 800), 0);
  EXPECT_EQ(DevOrder_ManualMove(window_, 1000.001, 0), 1);
  EXPECT_EQ(DevOrder_ManualMove(window_, 0, -0.5), 1);
  EXPECT_EQ(DevOrder_ManualClose(window_), 0);
  auto lines = Lines(Log(1));
  const std::vector<std::string> want = {
      "PEN 2 REPLY 0",         "PEN 9 REPLY 1",
      "PEN 5 REPLY 1",         "EXECUTE REPLY 0",
      "MOVE 1000.000 800.000", "MOVE 1000.001 0.000 REFUSED",
      "MOVE 0.000 -0.500 REFUSED", "END MANUAL",
  };
  ASSERT_EQ(lines.size(), 3 + want.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), want);
}

TEST_P(DevMainLink, AnOperationOpenAtTheEndIsLoggedAborted) {
  VekPrintCondition condition;
  std::memset(&condition, 0, sizeof condition);
  ASSERT_EQ(DevOrder_ManualOpen(window_, &condition), 0);
  EXPECT_EQ(SendEnd(), 0);
  EXPECT_EQ(Wait(), 0);
  auto lines = Lines(Log(1));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "ABORTED");
}

// Every line of DIGITIZE.TXT is one press: a new reading goes on with the
// next press, a rewritten file starts again from its first line.
TEST_P(DevMainLink, DigitizedPressesAreReportedOnceEachAcrossReadings) {
  const std::string path = root_.dir() + "/spool/102/PLOT/DIGITIZE.TXT";
  std::ofstream(path) << "1 2\r\n3 4\r\n5 6\r\n";
  auto next_point = [&](bool begin) {
    Got().clear();
    EXPECT_EQ(begin ? DevOrder_CoordReadBegin(window_, nullptr) : DevOrder_CoordReadNext(window_), 0);
    DevStatusMsg point{};
    if (!WaitForState(kDevStateRead, &point, 2000)) return std::pair<double, double>{-1, -1};
    // The message is packed: the pair's constructor would bind references
    // to misaligned doubles, so the values are copied out first.
    const double x = point.read_x, y = point.read_y;
    return std::pair<double, double>{x, y};
  };
  using P = std::pair<double, double>;
  EXPECT_EQ(next_point(true), P(1, 2));
  EXPECT_EQ(DevOrder_CoordReadEnd(window_), 0);
  EXPECT_EQ(next_point(true), P(3, 4));
  EXPECT_EQ(next_point(false), P(5, 6));
  EXPECT_EQ(DevOrder_CoordReadEnd(window_), 0);
  // After the end of a reading nothing is reported.
  Got().clear();
  EXPECT_EQ(DevOrder_CoordReadNext(window_), 0);
  EXPECT_FALSE(WaitForState(kDevStateRead, nullptr, 300));

  std::ofstream(path) << "7 8\r\n9 10.5\r\n";
  EXPECT_EQ(next_point(true), P(7, 8));
  EXPECT_EQ(next_point(false), P(9, 10.5));
  EXPECT_EQ(DevOrder_CoordReadEnd(window_), 0);
}

INSTANTIATE_TEST_SUITE_P(InProcess, DevMainLink, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(ProgramIntegration, DevMainLink, ::testing::Values(true));

class SlowDevMainIntegration : public DevMainIntegration {
 protected:
  int StepMs() const override { return 200; }
};

TEST_F(SlowDevMainIntegration, TheEndOrderAbortsTheJobWithoutReport) {
  EXPECT_EQ(DevOrder_PrintJob(window_, "C:\\spool\\102\\J.PS", "C:\\spool\\102\\J.DRW", 0, 1), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(SendEnd(), 0);
  EXPECT_EQ(Wait(), 0);
  auto lines = Lines(Log(1));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "ABORTED");
  EXPECT_FALSE(WaitForState(kDevStateJobEnd, nullptr, 300));
}

}  // namespace
