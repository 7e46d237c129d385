#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <filesystem>
#include <string>
#include <thread>

#include "driver/plot/drv_job.h"
#include "driver/plot/drv_status.h"
#include "driver/plot/tests/drv_root_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"
#include "platform/user/commctrl.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "spooler/state/vek_state.h"

namespace {

namespace fs = std::filesystem;

int g_answer = IDOK;
int g_boxCount = 0;
std::string g_last_box;
int Answer(HWND, const char* text, const char*, UINT) {
  ++g_boxCount;
  g_last_box = text;
  return g_answer;
}

// Waits for a condition the window thread brings about.
template <class F>
bool Eventually(F f) {
  for (int i = 0; i < 300; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return f();
}

std::string Text(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// A suite root with the demonstration machines and a run folder; the
// status window of one machine, its slot claimed.
class RealMonTest : public DemoRootTest {
 protected:
  void SetUp() override {
    DemoRootTest::SetUp();
    Ui_SetMsgBoxResponder(Answer);
    g_boxCount = 0;
    g_answer = IDOK;
    ASSERT_EQ(VekState_StopGetInit(), 1);
  }
  void TearDown() override {
    RealMon_Destroy();
    Ui_SetMsgBoxResponder(nullptr);
    VekState_StopGetTerm();
    DemoRootTest::TearDown();
  }
  HWND Open(long mid) {
    mid_ = mid;
    EXPECT_LT(VekState_ClaimSlot(mid), VEKSTATE_SLOTS);
    EXPECT_EQ(RealMon_Create(mid), 1);
    RealMon_OpenDialog();
    Eventually([] { return RealMon_Dialog() != 0; });
    return RealMon_Dialog();
  }
  const VekStateSlot* Slot() {
    VekState* block = VekState_Alloc();
    return &block->slots[VekState_FindSlot(block, mid_)];
  }
  long mid_ = 0;
};

TEST_F(RealMonTest, TheDialogShowsTheMachineAndPublishesItselfWhileOpen) {
  HWND dialog = Open(8651);
  ASSERT_NE(dialog, 0u);
  char title[128] = {};
  GetWindowTextA(dialog, title, sizeof title);
  EXPECT_STREQ(title, "印刷中です(RIPラスタ出力装置)");
  EXPECT_EQ(VekStateSlot_DrvWindow(Slot()), uint32_t(dialog));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 4511)));
  char cls[64] = {};
  GetClassNameA(RealMon_Window(), cls, sizeof cls);
  EXPECT_STREQ(cls, "VekDriver");
  EXPECT_TRUE(Ui_Snapshot(dialog, dir_ + "/status.png"));
  EXPECT_GT(fs::file_size(dir_ + "/status.png"), 100u);

  RealMon_SetText("印刷処理中");
  EXPECT_EQ(Text(dialog, 4501), "印刷処理中");

  RealMon_CloseDialog();
  EXPECT_TRUE(Eventually([] { return RealMon_Dialog() == 0; }));
  EXPECT_EQ(VekStateSlot_DrvWindow(Slot()), 0u);
}

TEST_F(RealMonTest, ProgressTakesTwentyFourStepsBeforeTheCountReachesTheTotal) {
  HWND dialog = Open(8651);
  ASSERT_NE(dialog, 0u);
  HWND bar = GetDlgItem(dialog, 4503);
  ASSERT_NE(bar, 0u);
  RealMon_Progress(100, 0);
  for (long count = 0; count < 100; ++count) RealMon_Progress(100, count);
  EXPECT_TRUE(Eventually([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) == 24; }))
      << SendMessageA(bar, PBM_GETPOS, 0, 0);
  RealMon_Progress(100, 100);
  EXPECT_TRUE(Eventually([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) == 25; }));
}

// A large sheet moves the bar one step in many seconds: the text shows the
// count and the sheet's name as the job goes.
TEST_F(RealMonTest, TheTextShowsTheCountAndTheSheetAsTheJobGoes) {
  HWND dialog = Open(8651);
  ASSERT_NE(dialog, 0u);
  VekDrvJob job;
  VekPrn_SetText(&job.sheet, kVekPrnTextName, "BIG");
  job.progress_total = 1000;
  for (int i = 0; i < 10; ++i) VekDrv_ProgressStep(&job);
  EXPECT_EQ(Text(dialog, 4501), "8/1000 [BIG]");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < 6; ++i) VekDrv_ProgressStep(&job);
  EXPECT_EQ(Text(dialog, 4501), "16/1000 [BIG]");
  // The bar keeps its own steps.
  EXPECT_EQ(SendMessageA(GetDlgItem(dialog, 4503), PBM_GETPOS, 0, 0), 0);
}

// A few costly elements take longer than many cheap ones: the flag is read
// once 50 ms of work have passed, within 8 elements.
TEST_F(RealMonTest, TheStopIsReadWithinFiftyMillisecondsOfWorkHoweverFewElements) {
  ASSERT_LT(VekState_ClaimSlot(8651), VEKSTATE_SLOTS);
  ASSERT_EQ(VekState_StopSet(8651, 0), 1);
  VekDrvJob job;
  job.sheet.machine_id = 8651;
  int stopped = 0;
  for (int i = 0; i < 8; ++i) stopped |= VekDrv_IsStoppedPoll(&job);
  EXPECT_EQ(stopped, 0);
  ASSERT_EQ(VekState_StopSet(8651, 1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  for (int i = 0; i < 8; ++i) stopped |= VekDrv_IsStoppedPoll(&job);
  EXPECT_EQ(stopped, 1);
  VekState_StopSet(8651, 0);
}

// The passes step through the job's inline steps, which count most
// elements without calling the hooks: the count shown and the stop seen
// within 8 elements once due are the hooks' own.
TEST_F(RealMonTest, TheInlineStepsShowTheCountAndSeeTheStopAsTheHooksDo) {
  HWND dialog = Open(8651);
  ASSERT_NE(dialog, 0u);
  ASSERT_EQ(VekState_StopSet(8651, 0), 1);
  VekDrvJob job;
  job.sheet.machine_id = 8651;
  job.stop_poll = VekDrv_IsStoppedPoll;
  job.progress_step = VekDrv_ProgressStep;
  VekPrn_SetText(&job.sheet, kVekPrnTextName, "BIG");
  job.progress_total = 1000;
  int stopped = 0;
  auto step = [&](int elements) {
    for (int i = 0; i < elements; ++i) {
      VekDrvJob_ProgressStep(&job);
      stopped |= VekDrvJob_StopPoll(&job);
    }
  };
  step(10);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(Text(dialog, 4501), "8/1000 [BIG]");
  ASSERT_EQ(VekState_StopSet(8651, 1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  step(5);
  EXPECT_EQ(stopped, 0);  // the 16th element reads the flag
  step(1);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(Text(dialog, 4501), "16/1000 [BIG]");
  EXPECT_EQ(job.progress_count, 16);
  VekState_StopSet(8651, 0);
}

TEST_F(RealMonTest, DeviceStatesAcknowledgeAndStop) {
  HWND dialog = Open(8651);
  ASSERT_NE(dialog, 0u);
  SendMessageA(dialog, WM_COMMAND, 4504, 80);
  EXPECT_EQ(Text(dialog, 4504), "用紙が無くなりました");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 4511)));
  // The state is shown on red while it waits for the acknowledgement.
  HDC dc = CreateCompatibleDC(0);
  EXPECT_NE(SendMessageA(dialog, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(dialog, 4504))), 0);
  EXPECT_EQ(GetBkColor(dc), RGB(255, 0, 0));
  SendMessageA(dialog, WM_COMMAND, 4504, 0);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 4511)));
  SendMessageA(dialog, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(dialog, 4504)));
  EXPECT_NE(GetBkColor(dc), RGB(255, 0, 0));
  DeleteDC(dc);

  SendMessageA(dialog, WM_COMMAND, 4511, 0);
  EXPECT_EQ(VekStateSlot_RequestCode(Slot()), -106);

  // Stop, once and again: the second asks for the forced interruption.
  SendMessageA(dialog, WM_COMMAND, 4512, 0);
  EXPECT_EQ(g_last_box, "印刷を中止します");
  EXPECT_EQ(VekStateSlot_RequestCode(Slot()), 75);
  EXPECT_EQ(VekState_StopGet(8651), 1);
  EXPECT_EQ(RealMon_IsStopped(), 1);
  SendMessageA(dialog, WM_COMMAND, 4512, 0);
  EXPECT_EQ(VekStateSlot_RequestCode(Slot()), -107);

  // Cancelled: nothing changes.
  VekState_StopSet(8651, 0);
  VekState_SetRequest(8651, 0, 0);
  g_answer = IDCANCEL;
  SendMessageA(dialog, WM_COMMAND, 4512, 0);
  EXPECT_EQ(VekState_StopGet(8651), 0);
  EXPECT_EQ(VekStateSlot_RequestCode(Slot()), 0);
}

TEST_F(RealMonTest, APlotterIsStoppedAtTheDeviceFirst) {
  // Machine 102's device kind is 2: with no device state pending the stop
  // button only says what to do.
  HWND dialog = Open(102);
  ASSERT_NE(dialog, 0u);
  SendMessageA(dialog, WM_COMMAND, 4512, 0);
  EXPECT_EQ(g_boxCount, 1);
  EXPECT_EQ(g_last_box, "プロッタを停止状態にしてから中止してください");
  EXPECT_EQ(VekState_StopGet(102), 0);
  EXPECT_EQ(VekStateSlot_RequestCode(Slot()), 0);
}

// The foreground window of the key relay.
int g_copies = 0;
COPYDATASTRUCT g_copy{};
uint8_t g_block[25] = {};
LRESULT Receiver(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    g_copy = *data;
    if (data->cbData == 25) std::memcpy(g_block, data->lpData, 25);
    ++g_copies;
    return TRUE;
  }
  return DefWindowProcA(window, message, wp, lp);
}

TEST_F(RealMonTest, TheKeyRelayReachesTheForegroundWindow) {
  ASSERT_EQ(RealMon_Create(8651), 1);
  WNDCLASSA wc{};
  wc.lpfnWndProc = Receiver;
  wc.lpszClassName = "RealMonReceiver";
  RegisterClassA(&wc);
  HWND receiver = CreateWindowA("RealMonReceiver", "receiver", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
  ASSERT_NE(receiver, 0u);
  SetForegroundWindow(receiver);
  g_copies = 0;
  VekDrv_Degi2AP_KeySend(6, 0, 1.5, 2.5);
  EXPECT_TRUE(Ui_PumpUntil([](void*) { return g_copies > 0; }, nullptr, 3000));
  EXPECT_EQ(g_copy.dwData, 1u);
  EXPECT_EQ(g_copy.cbData, 25u);
  uint32_t window;
  uint16_t kind;
  double x;
  std::memcpy(&window, g_block, 4);
  std::memcpy(&kind, g_block + 6, 2);
  std::memcpy(&x, g_block + 9, 8);
  EXPECT_EQ(window, uint32_t(RealMon_Window()));
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(g_block[8], 1);
  EXPECT_EQ(x, 1.5);
  DestroyWindow(receiver);
}

// The relay reaches the foreground window of another process too: the
// window layer's peer program reports the block it got, which must be the
// 25 bytes exactly (the hidden window, the machine, a read key at 1.5, 2.5).
std::string PeerLine(const std::string& report, const std::string& prefix) {
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) return line;
  return {};
}

TEST_F(RealMonTest, TheKeyRelayReachesAPeerProcessesForegroundWindow) {
  ASSERT_EQ(RealMon_Create(8651), 1);
  const std::string report = dir_ + "/peer.txt";
  HANDLE peer = Kernel_StartProcess("usertest-peer", {"usertest-peer", report}, nullptr, false);
  ASSERT_NE(peer, 0u) << "usertest-peer not found beside the tests";
  std::string ready;
  EXPECT_TRUE(Eventually([&] { return !(ready = PeerLine(report, "ready ")).empty(); }));
  const HWND window = ready.empty() ? 0 : HWND(std::stoul(ready.substr(6), nullptr, 16));
  EXPECT_TRUE(window && SetForegroundWindow(window));
  if (window) {
    VekDrv_Degi2AP_KeySend(6, 0, 1.5, 2.5);
    std::string got;
    EXPECT_TRUE(Eventually([&] { return !(got = PeerLine(report, "copydata ")).empty(); }));
    uint8_t block[25] = {};
    const uint32_t hidden = uint32_t(RealMon_Window());
    const uint16_t mid = 8651, kind = 2;
    const double x = 1.5, y = 2.5;
    std::memcpy(block, &hidden, 4);
    std::memcpy(block + 4, &mid, 2);
    std::memcpy(block + 6, &kind, 2);
    block[8] = 1;
    std::memcpy(block + 9, &x, 8);
    std::memcpy(block + 17, &y, 8);
    std::string hex;
    char two[3];
    for (uint8_t b : block) std::snprintf(two, sizeof two, "%02x", b), hex += two;
    EXPECT_EQ(got, "copydata 1 25 " + hex);
  }
  TerminateProcess(peer, 1);
  WaitForSingleObject(peer, 5000);
  CloseHandle(peer);
}

// The device main program of another process reports the state: its
// WM_COMMAND reaches the dialog through the handle it read from the slot.
TEST_F(RealMonTest, APeerProcessesDeviceStateArrives) {
  int to_child[2];
  ASSERT_EQ(pipe(to_child), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    alarm(20);  // never outlive a failed parent
    close(to_child[1]);
    uint32_t handle = 0;
    if (read(to_child[0], &handle, sizeof handle) != sizeof handle) _exit(1);
    _exit(PostMessageA(HWND(handle), WM_COMMAND, 4504, 80) ? 0 : 2);
  }
  close(to_child[0]);
  HWND dialog = Open(8651);
  ASSERT_NE(dialog, 0u);
  const uint32_t published = VekStateSlot_DrvWindow(Slot());
  ASSERT_EQ(write(to_child[1], &published, sizeof published), ssize_t(sizeof published));
  close(to_child[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(Eventually([&] { return Text(dialog, 4504) == "用紙が無くなりました"; })) << Text(dialog, 4504);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 4511)));
}

}  // namespace
