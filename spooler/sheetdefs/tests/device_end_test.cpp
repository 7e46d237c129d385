/*
 * Tests the end status posted from two threads at once and the end order delivered to a device
 * main program. SetUp creates a window whose procedure records status messages into a shared list
 * and clears that list. TearDown closes the machine 4321 link opened by the second test and pumps
 * messages before destroying the window.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "platform/kernel/config.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "spooler/sheetdefs/device_end.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/devlink/devlink.h"
#include "tools/devlink/tests/status_recorder.h"

namespace {

std::vector<DevStatusMsg>& Got() { return devlinktest::RecordedStatus(); }

class DeviceEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any message box is answered with 1, so no dialog can block a test.
    Ui_SetMsgBoxResponder([](HWND, const char*, const char*, UINT) { return 1; });
    WNDCLASSA wc{};
    wc.lpfnWndProc = devlinktest::StatusRecorderProc;
    wc.lpszClassName = "DeviceEndTest";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "DeviceEndTest", "", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
    Got().clear();
  }
  void TearDown() override {
    // Pumping after the close lets messages still queued for the window be handled before it is
    // destroyed.
    Dev_to_MainClose(4321, kDevListenerSpooler);
    Ui_Pump();
    DestroyWindow(window_);
    Ui_SetMsgBoxResponder(nullptr);
  }
  tftest::ScratchRoot root_{"vek-sheetdefs-test"};
  HWND window_ = 0;
};

TEST_F(DeviceEndTest, EndStatusFromTwoThreadsAtOnce) {
  std::thread a([this] { VekSpool_PostEndStatus(window_, 0); });
  std::thread b([this] { VekSpool_PostEndStatus(window_, 5); });
  a.join();
  b.join();
  // Posted messages arrive only while pumping, so this waits up to 5000 ms for both.
  Ui_PumpUntil([](void*) { return Got().size() >= 2; }, nullptr, 5000);
  ASSERT_EQ(Got().size(), 2u);
  // The arrival order between the threads is not fixed, so only the sum of sub-states 0 and 5 is
  // checked.
  EXPECT_EQ(Got()[0].sub_state + Got()[1].sub_state, 5);
  for (auto& m : Got()) {
    EXPECT_EQ(+m.state, kDevStateJobEnd);
    EXPECT_EQ(+m.code, 0);
    EXPECT_EQ(+m.value7, 0);
    EXPECT_EQ(+m.value11, 0);
    EXPECT_EQ(+m.value15, 0);
  }
}

TEST_F(DeviceEndTest, SendEndAnswersZeroOnlyWhenTheProgramTookIt) {
  EXPECT_EQ(DevMain_SendEnd(window_), 1);  // no link
  ASSERT_EQ(Dev_to_MainLink(4321, kDevListenerSpooler), 1);
  EXPECT_EQ(DevMain_SendEnd(window_), 1);  // no device main program
  // Server end of machine 4321's device main pipe. The thread reads one order and writes it back,
  // which SendEnd takes as the answer.
  HANDLE server = Nmp_MakePipe("\\PIPE\\MD4321", PIPE_ACCESS_DUPLEX, 0, kDevOrderSize);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  DevOrder seen{};
  std::thread devmain([&] {
    DWORD n = 0;
    if (Nmp_Connect(server) && Nmp_Read(server, seen.bytes, kDevOrderSize, &n))
      Nmp_Write(server, seen.bytes, kDevOrderSize, &n);
  });
  EXPECT_EQ(DevMain_SendEnd(window_), 0);
  devmain.join();
  Nmp_Close(server);
  // The echoed bytes show what was sent: kind 255 and the link's status pipe name.
  EXPECT_EQ(+seen.head.kind, 255);
  EXPECT_STREQ(seen.head.status_pipe, "\\PIPE\\DMI4321-1");
  EXPECT_EQ(VekSpool_StopDeviceHook(window_, nullptr), 0);
}

}  // namespace
