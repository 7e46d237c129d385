// Button 139 and the send-status window from the main dialog: shown only
// for a machine with a printer queue, toggled, told of the operator's
// close, followed through printer changes; the plot driver's run holds the
// queue and the sheet's end releases it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "maker/resources/resources.h"
#include "platform/kernel/config.h"
#include "platform/kernel/crt.h"
#include "platform/print/printers.h"
#include "spooler/maindialog/tests/dialog_fixture.h"
#include "spooler/splemu/splemu.h"
#include "spooler/splemu/tests/pump_wait.h"
#include "spooler/splemu/tests/scripted_queues.h"

namespace {

using spooltest::Boxes;
using splemutest::WaitFor;

constexpr const char* kPorts101 = "101 = LAN 1 127.0.0.1\n";

PrnJob AnotherUsersJobBeingSent() {
  PrnJob job;
  job.id = 1;
  job.document = "memo";
  job.user = "vekother";
  job.state = "processing";
  return job;
}

class SpoolSendStatus : public spooltest::SpoolDialog {
 protected:
  // Machine 101 (or mid_) prints to a queue on LAN port 1 (connection kind
  // 10), bound to the test queue VEKQ.
  void BeforeDialog() override {
    for (const char* folder : {"/sheets", "/cabinet/2", "/windows"})
      std::filesystem::create_directories(root_.dir() + folder);
    setenv("CUPS_SERVER", (root_.dir() + "/no-cups.sock").c_str(), 1);
    VekRes_Register();
    queues_ = std::make_shared<ScriptedQueues>();
    queues_->AddQueue("VEKQ");
    queues_->AddQueue("VEKQ2");
    Prn_SetQueueBackend(queues_);
    WriteConf(std::string(kPorts101) + "12003 = LAN 1 127.0.0.1\n");
    WriteDriverIni("101 = VEKQ");
    WriteMachine(mid_);
  }
  void TearDown() override {
    SplEmu_Destroy();
    SpoolDialog::TearDown();
    Prn_SetQueueBackend(nullptr);
    unsetenv("CUPS_SERVER");
  }

  void WriteConf(const std::string& ports) {
    std::ofstream(root_.dir() + "/vek.conf") << "[drives]\nC = .\n[network]\nnetid = 1\n[ports]\n" << ports;
    Kernel_ConfigReload();
  }
  void WriteDriverIni(const std::string& line) {
    std::ofstream(root_.dir() + "/sheets/PRNDRV.INI") << "[SUBSTITUTE_PRNDRV]\r\n" << line << "\r\n";
  }
  void WriteMachine(int mid) {
    VekMachiMachine machine;
    std::memset(&machine, 0, sizeof machine);
    machine.mid = mid;
    machine.def.common.device_class = 1;
    machine.def.common.printing_device_kind = 1;
    machine.def.common.output_kind = 5;  // no device main program: the plot driver's road
    machine.def.common.connection_kind = 10;
    VekDevDef_SetText(machine.def.common.name, sizeof machine.def.common.name, "TESTPLOT");
    VekDevDef_SetSheetKind(&machine.def, 1);
    ASSERT_EQ(VekMachi_WriteFiles((root_.dir() + "/vek").c_str(), &machine, 1), 1);
    VekSpoolContext& ctx = VekSpool_Ctx();
    ctx.mid = mid;
    ASSERT_EQ(device_machine_read(mid, &ctx.def), 1);
    ctx.net_id = 1;
  }
  // A new dialog in place of the fixture's, started on the present files.
  void Reopen() {
    SplEmu_Destroy();
    SetWindowLongPtrA(dialog_, DWLP_DLGPROC, 0);
    DestroyWindow(dialog_);
    dialog_ = VekDlg_CreateModeless(GetModuleHandleA(nullptr), kSpoolDialog, 0, VekSpool_DialogProc);
    ASSERT_NE(dialog_, 0u);
  }

  bool ButtonShown() const {
    return (GetWindowLongA(GetDlgItem(dialog_, kSpoolSendStatus), GWL_STYLE) & WS_VISIBLE) != 0;
  }
  LRESULT Picture() const { return SendDlgItemMessageA(dialog_, kSpoolSendStatus, BM_GETIMAGE, IMAGE_BITMAP, 0); }
  void Press() { SendMessageA(dialog_, WM_COMMAND, kSpoolSendStatus, 0); }
  static HWND Window() { return FindWindowA(nullptr, "送信状況"); }
  static bool WindowShown() { return Window() && IsWindowVisible(Window()); }
  std::string QueueNameFile() const { return progrun::ReadFile(root_.dir() + "/cabinet/2/K9DSPOOL.1"); }
  bool ClosePosted() {
    MSG msg;
    return PeekMessageA(&msg, dialog_, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
  }
  // The head waits (mode 2) with a ".PPT" beside its drawing, so a manual
  // start goes out without the printer question.
  void QueueWaitingHead() {
    SetMode(2);
    PostJob("ONE");
    Ui_Pump();
    char drawing[96] = "";
    VekSheet_DrawingPath(VekQueue_SheetRecord(1, 0), drawing, sizeof drawing);
    std::string ppt = drawing;
    ppt.replace(ppt.size() - 4, 4, ".PPT");
    FILE* file = crt_fopen(ppt.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }

  int mid_ = 101;
  std::shared_ptr<ScriptedQueues> queues_;
};

TEST_F(SpoolSendStatus, ButtonOnlyForAMachineWithAQueueAndItsNameFileWritten) {
  EXPECT_TRUE(ButtonShown());
  EXPECT_NE(Picture(), 0);
  EXPECT_EQ(QueueNameFile(), "VEKQ\r\n");  // a text file

  WriteDriverIni("");  // no substitute, and no queue has the port's address
  Reopen();
  EXPECT_FALSE(ButtonShown());
  EXPECT_TRUE(Boxes().empty());  // the lookup asks nobody

  WriteDriverIni("12003 = VEKQ");
  WriteMachine(12003);  // the PDF machine has a queue but never the window
  Reopen();
  EXPECT_FALSE(ButtonShown());
}

TEST_F(SpoolSendStatus, ButtonTogglesTheWindowAndHearsTheOperatorsClose) {
  const LRESULT off = Picture();
  Press();
  ASSERT_TRUE(WindowShown());
  const LRESULT on = Picture();
  EXPECT_NE(on, off);
  EXPECT_NE(on, 0);
  Press();
  EXPECT_FALSE(WindowShown());
  EXPECT_EQ(Picture(), off);

  Press();
  ASSERT_TRUE(WindowShown());
  // Only the window's own word counts.
  SendMessageA(dialog_, kSpoolMsgSendStatusClosed, 0x19990128, 16);
  EXPECT_EQ(Picture(), on);
  // The operator closes it through its system menu: it hides and tells us.
  SendMessageA(Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(WaitFor([&] { return Picture() == off; }));
  EXPECT_FALSE(WindowShown());
  Press();  // shown again at once: the window is off again
  EXPECT_TRUE(WindowShown());
  EXPECT_EQ(Picture(), on);
}

TEST_F(SpoolSendStatus, PrinterChangesFollowTheMachinesQueue) {
  const LRESULT off = Picture();
  Press();
  ASSERT_TRUE(WindowShown());

  WriteDriverIni("");  // the queue was unbound
  SendMessageA(dialog_, kSpoolMsgPrinters, 0, 0);
  EXPECT_FALSE(ButtonShown());
  EXPECT_FALSE(WindowShown());
  EXPECT_EQ(Picture(), off);
  EXPECT_FALSE(ClosePosted());

  WriteDriverIni("101 = VEKQ2");  // bound to another queue
  queues_->RemoveQueue("VEKQ");
  SendMessageA(dialog_, kSpoolMsgPrinters, 0, 0);
  EXPECT_TRUE(ButtonShown());
  EXPECT_EQ(QueueNameFile(), "VEKQ2\r\n");
  EXPECT_TRUE(WaitFor([] { return SplEmu_PrinterOpens() == 1; }));
  EXPECT_FALSE(ClosePosted());
}

TEST_F(SpoolSendStatus, AMachineWhosePortLeftThisComputerEndsTheSpooler) {
  struct Case {
    const char* ports_at_start;
    const char* ports_after;
    bool closes;
  } cases[] = {
      {kPorts101, "", true},
      {kPorts101, kPorts101, false},
      {"", "", false},  // never attached here: nothing left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("start [") + c.ports_at_start + "] after [" + c.ports_after + "]");
    WriteConf(c.ports_at_start);
    Reopen();
    WriteConf(c.ports_after);
    SendMessageA(dialog_, kSpoolMsgPrinters, 0, 0);
    EXPECT_EQ(ClosePosted(), c.closes);
  }
}

// The plot driver's thread holds the queue while another user's job is
// being sent (the dialog stays live meanwhile), runs the driver once the
// queue is free, and the sheet's end lets the queue run again.
TEST_F(SpoolSendStatus, ThePlotDriversRunHoldsTheQueueAndTheSheetsEndReleasesIt) {
  QueueWaitingHead();
  queues_->RefusePause(true);  // the other job goes on being sent
  queues_->SetJobs("VEKQ", {AnotherUsersJobBeingSent()});
  queues_->ClearLog();
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  EXPECT_TRUE(WaitFor([&] { return !queues_->Log().empty(); }));
  EXPECT_EQ(queues_->Log(), std::vector<std::string>{"pause VEKQ"});
  EXPECT_FALSE(WaitFor([&] { return !Log().empty(); }, 300));  // the driver waits for the queue
  Press();               // the dialog answers meanwhile
  EXPECT_TRUE(WindowShown());

  queues_->SetJobs("VEKQ", {});
  PostMessageA(Window(), WM_COMMAND, kSplEmuCmdRefresh, 0);
  WaitIdle();
  EXPECT_NE(Log().find("DRVVK.EXE|"), std::string::npos);
  EXPECT_EQ(queues_->Log(), (std::vector<std::string>{"pause VEKQ", "resume VEKQ"}));
  EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);  // mode 2: the head waits for 119
}

// The end of the program ends the window; a hold still waiting lets its
// sheet go unsent, and the head stays to be printed later.
TEST_F(SpoolSendStatus, TheWindowsEndLetsAWaitingHoldGoWithoutSending) {
  QueueWaitingHead();
  queues_->RefusePause(true);
  queues_->SetJobs("VEKQ", {AnotherUsersJobBeingSent()});
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  EXPECT_TRUE(WaitFor([&] { return !queues_->Log().empty(); }));
  SplEmu_Destroy();
  WaitIdle();
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(VekQueue_Count(), 1);
  EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"出力できませんでした"});
}

}  // namespace
