// The spooler's one window: made for a machine's queue, found main dialog,
// shown and hidden, holds, rebinding after the printers changed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/devdef/device_def.h"
#include "drawlib/device_def_writer.h"
#include "maker/devinfo/devinfo_writer.h"
#include "maker/resources/resources.h"
#include "platform/kernel/config.h"
#include "platform/kernel/ini.h"
#include "platform/print/printer_changes.h"
#include "platform/print/printers.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "spooler/splemu/splemu.h"
#include "spooler/splemu/splemu_testing.h"
#include "spooler/splemu/tests/pump_wait.h"
#include "spooler/splemu/tests/scripted_queues.h"
#include "spooler/wndhelp/subclass.h"

namespace {

std::vector<std::string> g_boxes;
int NoteBox(HWND, const char* text, const char*, UINT) {
  g_boxes.push_back(text);
  return IDOK;
}

UINT g_heard = 0;
LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kSplEmuClosedMessage) g_heard = msg;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

using splemutest::WaitFor;

PrnJob Sending(int id) {
  PrnJob j;
  j.id = id;
  j.document = "other";
  j.user = "vekother";
  j.state = "processing";
  return j;
}

class SplEmuSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/splemuspool-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root_ = tmpl;
    for (const char* sub : {"/windows", "/sheets", "/cabinet/2", "/vek"})
      std::filesystem::create_directories(root_ + sub);
    setenv("VEK_ROOT", root_.c_str(), 1);
    setenv("CUPS_SERVER", (root_ + "/no-cups.sock").c_str(), 1);
    WriteConf("");
    VekRes_Register();
    Prn_SetChangePollMs(20);
    queues_ = std::make_shared<ScriptedQueues>();
    queues_->AddQueue("VEKQ");
    queues_->AddQueue("VEKQ2");
    Prn_SetQueueBackend(queues_);
    WriteDriverIni("101 = VEKQ");
    // 101 and 103 print to a queue on the network, 102 is a plotter; 103
    // has no port.
    std::vector<VekMachiMachine> machines;
    std::vector<DevInfRow> rows;
    for (auto [mid, kind] : {std::pair{101, 10}, {102, 2}, {103, 10}}) {
      VekMachiMachine m;
      std::memset(&m, 0, sizeof m);
      m.mid = mid;
      m.def.common.connection_kind = static_cast<uint8_t>(kind);
      VekDevDef_SetText(m.def.common.name, sizeof m.def.common.name, "VEKPLOT");
      machines.push_back(m);
      DevInfRow row{};
      row.mid = mid;
      row.printdriver = 1;
      rows.push_back(row);
    }
    ASSERT_EQ(VekMachi_WriteFiles((root_ + "/vek").c_str(), machines.data(), int(machines.size())), 1);
    ASSERT_EQ(DevInf_WriteTable((root_ + "/vek/DEVINFO.INI").c_str(), rows.data(), int(rows.size())), 1);

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "VekSplEmuSpoolerMain";
    RegisterClassExA(&wc);
    main_ = CreateWindowExA(0, "VekSplEmuSpoolerMain", "ｽﾌﾟｰﾗ(VEKPLOT)", WS_OVERLAPPED, 100, 600, 500, 300, 0, 0, 0,
                            nullptr);
    g_boxes.clear();
    Ui_SetMsgBoxResponder(NoteBox);
  }
  void TearDown() override {
    SplEmu_Destroy();
    Ui_SetMsgBoxResponder(nullptr);
    DestroyWindow(main_);
    Prn_SetQueueBackend(nullptr);
    unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
    std::filesystem::remove_all(root_);
  }
  void WriteConf(const std::string& extra) {
    std::ofstream(root_ + "/vek.conf") << "[drives]\nC = .\n[network]\nnetid = 1\n[ports]\n101 = LAN 1 127.0.0.1\n102 = LPT 2\n"
                                       << extra;
    Kernel_ConfigReload();
  }
  void WriteDriverIni(const std::string& line) {
    std::ofstream(root_ + "/sheets/PRNDRV.INI") << "[SUBSTITUTE_PRNDRV]\r\n" << line << "\r\n";
  }
  // This process's send-status window: windows are shared by all the
  // user's processes, and a test binary running beside this one may show
  // its own.
  static HWND Window() { return OwnWindow("送信状況"); }
  static HWND OwnWindow(const char* title) {
    for (HWND w = FindWindowExA(0, 0, nullptr, title); w; w = FindWindowExA(0, w, nullptr, title)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == static_cast<DWORD>(getpid())) return w;
    }
    return 0;
  }
  static std::string Title(HWND w) {
    char text[256] = {};
    GetWindowTextA(w, text, sizeof text);
    return text;
  }

  std::string root_;
  std::shared_ptr<ScriptedQueues> queues_;
  HWND main_ = 0;
};

TEST_F(SplEmuSpooler, OnlyMachinesWithAQueueHaveAPrinter) {
  EXPECT_EQ(SplEmu_HasPrinter(101), 1);
  EXPECT_EQ(SplEmu_HasPrinter(103), 0);    // no port
  EXPECT_EQ(SplEmu_HasPrinter(12003), 0);  // the PDF machine never
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(SplEmuSpooler, MadeOnceForTheMachinesQueueAndTheMainDialog) {
  ASSERT_EQ(SplEmu_Create(101), 1);
  EXPECT_EQ(SplEmu_Create(101), 0);
  HWND w = Window();
  ASSERT_NE(w, HWND{0});
  EXPECT_EQ(SplEmu_PrinterOpens(), 1);

  // Shown above the main dialog, which it then follows.
  SplEmu_Show();
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.bottom, 600);
  MoveWindow(main_, 200, 650, 500, 300, TRUE);
  EXPECT_TRUE(WaitFor([&] {
    RECT now{};
    GetWindowRect(w, &now);
    return now.left == 200 && now.bottom == 650;
  }));
  g_heard = 0;
  SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(WaitFor([] { return g_heard != 0; }));

  SplEmu_Show();
  SplEmu_Hide();
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_NE(GetProfileInt("SPLEMU", "SIZ_X", 0), 0u);
}

TEST_F(SplEmuSpooler, TitledWithTheMachineInTheSuitesOwnEnvironment) {
  WriteConf("[system]\nvekenv = 1\n");
  ASSERT_EQ(SplEmu_Create(101), 1);
  EXPECT_NE(FindWindowA(nullptr, "送信状況(VEKPLOT)"), HWND{0});
}

TEST_F(SplEmuSpooler, NoWindowWithoutAQueueAndTheOperatorIsTold) {
  WriteDriverIni("");
  EXPECT_EQ(SplEmu_Create(101), 0);  // no queue has the machine's address
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("IPｱﾄﾞﾚｽ[127.0.0.1]に接続されているキューがありません"), std::string::npos);
  EXPECT_EQ(Window(), HWND{0});
}

TEST_F(SplEmuSpooler, HoldsOnlyQueueMachinesAndMakesTheWindowWhenNeeded) {
  EXPECT_EQ(SplEmu_Hold(102), 0);  // a plotter
  EXPECT_EQ(SplEmu_Hold(103), 0);  // no queue
  EXPECT_EQ(Window(), HWND{0});
  EXPECT_EQ(SplEmu_Hold(101), 1);  // an empty queue: held at once
  HWND held = FindWindowA(nullptr, "送信状況<<ＶＥＫ印刷中>>");
  ASSERT_NE(held, HWND{0});
  SplEmu_Release();
  EXPECT_TRUE(WaitFor([&] { return Title(held) == "送信状況"; }));
}

TEST_F(SplEmuSpooler, RebindWatchesTheMachinesNewQueue) {
  ASSERT_EQ(SplEmu_Create(101), 1);
  WriteDriverIni("101 = VEKQ2");
  SplEmu_Rebind();
  EXPECT_TRUE(WaitFor([&] {
    queues_->RemoveQueue("VEKQ");
    return SplEmu_PrinterOpens() == 1;
  }));
  queues_->RemoveQueue("VEKQ2");
  EXPECT_EQ(SplEmu_PrinterOpens(), 0);
}

// A print thread's hold makes the window but leaves the dialog's hook to
// the dialog's own thread (the hook block must never change under the
// dialog's feet); the dialog's show puts it on, and the window follows.
TEST_F(SplEmuSpooler, AHoldOnAPrintThreadHooksTheDialogOnlyWhenTheDialogShowsTheWindow) {
  int held = 0;
  std::thread print([&] { held = SplEmu_Hold(101); });
  EXPECT_TRUE(WaitFor([&] { return held != 0; }));  // the dialog's thread answers meanwhile
  print.join();
  ASSERT_EQ(held, 1);
  EXPECT_EQ(GetPropA(main_, kVekWndSubclassProp), 0u);
  SplEmu_Release();

  SplEmu_Show();
  EXPECT_NE(GetPropA(main_, kVekWndSubclassProp), 0u);
  HWND w = Window();
  MoveWindow(main_, 200, 650, 500, 300, TRUE);
  EXPECT_TRUE(WaitFor([&] {
    RECT now{};
    GetWindowRect(w, &now);
    return now.left == 200 && now.bottom == 650;
  }));
  SplEmu_Destroy();
  EXPECT_EQ(GetPropA(main_, kVekWndSubclassProp), 0u);
}

// The end of the window lets a hold that waits for another user's job go,
// answering that nothing was held; the object outlives the waiting hold.
TEST_F(SplEmuSpooler, DestroyLetsAWaitingHoldGoUnheld) {
  queues_->RefusePause(true);  // the job goes on being sent
  queues_->SetJobs("VEKQ", {Sending(1)});
  ASSERT_EQ(SplEmu_Create(101), 1);
  int held = 0;
  std::thread print([&] { held = SplEmu_Hold(101); });
  EXPECT_FALSE(WaitFor([&] { return held != 0; }, 300));
  SplEmu_Destroy();
  print.join();
  EXPECT_EQ(held, -1);
  EXPECT_EQ(Window(), HWND{0});
  // Once the dialog is gone a hold makes no window of its own.
  DestroyWindow(main_);
  main_ = 0;
  EXPECT_EQ(SplEmu_Hold(101), 0);
  EXPECT_EQ(OwnWindow("送信状況"), HWND{0});
}

}  // namespace
