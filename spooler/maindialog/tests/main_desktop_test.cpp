// The main dialog on the desktop: its system menu (entries by machine,
// greying by the enabling rules, what each entry does), its place, the
// print manager's title and tray icon outside the suite's environment, and
// jobs for another computer found in the restored list.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maker/settings/settings.h"
#include "platform/kernel/config.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/shell.h"
#include "spooler/maindialog/main_remote.h"
#include "spooler/maindialog/main_shell.h"
#include "spooler/maindialog/main_system_menu.h"
#include "spooler/maindialog/tests/dialog_fixture.h"

using spooltest::Boxes;

namespace {

struct Forwarded {
  std::string sheet;
  std::string psh;
};
std::vector<Forwarded> g_forwarded;
// Sheets whose forward fails.
std::string g_refused;

int RecordForward(HWND, VekSheetRecord* first, const char* psh) {
  char name[40] = "";
  VekSheet_SheetName(first, name, sizeof name);
  g_forwarded.push_back({name, psh});
  return g_refused.find(name) == std::string::npos ? 1 : 0;
}

class SpoolDesktop : public spooltest::SpoolDialog {
 protected:
  void SetUp() override {
    VekSpool_Ctx().shutting_down = false;  // an earlier dialog may have ended the spooler
    work_area_ = Ui_GetWorkArea();
    // No print system: a printer-queue machine finds no queue.
    setenv("CUPS_SERVER", (root_.dir() + "/no-cups.sock").c_str(), 1);
    SpoolDialog::SetUp();
    for (const char* program : {"VEKDEF.EXE", "VEKENV.EXE", "VEKPENOF.EXE"})
      VekSpool_SetProgram(program, "spooltest-prog");
    g_forwarded.clear();
    g_refused.clear();
    VekSpool_SetForwarder(RecordForward);
  }
  void TearDown() override {
    VekSpool_SetForwarder(nullptr);
    for (const char* program : {"VEKDEF.EXE", "VEKENV.EXE", "VEKPENOF.EXE"}) VekSpool_SetProgram(program, nullptr);
    SpoolDialog::TearDown();
    Ui_SetWorkArea(work_area_);
    VekSpool_Ctx().net_id = 0;
    VekSpool_Ctx().shutting_down = false;
    unsetenv("CUPS_SERVER");
  }

  // A new dialog in place of the fixture's, for machine `mid` (connection
  // kind 10: a printer queue) in a root with that vekenv and system stage.
  void Reopen(long mid, int connection_kind = 0, int vekenv = 0, int stage = 0) {
    Close();
    Open(mid, connection_kind, vekenv, stage);
  }
  // The dialog's end: the spooler's shut-down saves the list and frees it.
  void Close() {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    MSG quit;
    while (PeekMessageA(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    VekSpool_Ctx().shutting_down = false;
  }
  void Open(long mid, int connection_kind = 0, int vekenv = 0, int stage = 0) {
    std::ofstream(root_.dir() + "/vek.conf") << "[drives]\nC = .\n[system]\nvekenv = " << vekenv << "\nstage = " << stage
                                          << "\n";
    Kernel_ConfigReload();
    VekMachiMachine machine;
    std::memset(&machine, 0, sizeof machine);
    machine.mid = mid;
    machine.def.common.device_class = 1;
    machine.def.common.printing_device_kind = 1;
    machine.def.common.output_kind = 5;
    machine.def.common.connection_kind = static_cast<uint8_t>(connection_kind);
    VekDevDef_SetText(machine.def.common.name, sizeof machine.def.common.name, "TESTPLOT");
    VekDevDef_SetSheetKind(&machine.def, 1);
    ASSERT_EQ(VekMachi_WriteFiles((root_.dir() + "/vek").c_str(), &machine, 1), 1);
    VekSpoolContext& ctx = VekSpool_Ctx();
    ctx.mid = mid;
    ASSERT_EQ(device_machine_read(static_cast<int>(mid), &ctx.def), 1);
    dialog_ = VekDlg_CreateModeless(GetModuleHandleA(nullptr), kSpoolDialog, 0, VekSpool_DialogProc);
    ASSERT_NE(dialog_, 0u);
  }

  UINT MenuState(UINT command) const { return GetMenuState(GetSystemMenu(dialog_, FALSE), command, MF_BYCOMMAND); }
  bool HasEntry(UINT command) const { return MenuState(command) != 0xFFFFFFFFu; }
  bool Greyed(UINT command) const { return (MenuState(command) & MF_GRAYED) != 0; }
  bool Checked(UINT command) const { return HasEntry(command) && (MenuState(command) & MF_CHECKED) != 0; }
  std::string EntryText(UINT command) const {
    char text[80] = "";
    GetMenuStringA(GetSystemMenu(dialog_, FALSE), command, text, sizeof text, MF_BYCOMMAND);
    return text;
  }
  // Chooses the entry as the user would (the window shown) and handles it.
  bool Choose(UINT command) {
    ShowWindow(dialog_, SW_SHOWNORMAL);
    const bool chosen = Ui_ChooseSystemMenuItem(dialog_, command);
    Ui_Pump();
    return chosen;
  }
  bool Visible(int id) const { return (GetWindowLongA(GetDlgItem(dialog_, id), GWL_STYLE) & WS_VISIBLE) != 0; }
  std::string Title(HWND window) const {
    char title[128] = "";
    GetWindowTextA(window, title, sizeof title);
    return title;
  }
  // Pumps until the programs' log holds the text.
  bool WaitForLog(const std::string& text) {
    wanted_ = text;
    return Ui_PumpUntil(
        [](void* self) {
          auto* test = static_cast<SpoolDesktop*>(self);
          return test->Log().find(test->wanted_) != std::string::npos;
        },
        this, 10000);
  }

  RECT work_area_{};
  std::string wanted_;
};

TEST_F(SpoolDesktop, SystemMenuEntriesByMachine) {
  struct Case {
    long mid;
    int connection_kind;
    bool pen_offset, rip_v2, progress;
    const char* progress_text;
  } cases[] = {
      {101, 0, false, false, false, ""},
      {11, 0, true, false, false, ""},
      {8651, 0, false, true, false, ""},
      {8653, 0, false, true, false, ""},
      {101, 10, false, false, true, "印刷中 ウィンド表示(&R)..."},
      {12003, 10, false, false, true, "PDF作成中 ウィンド表示(&R)..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mid);
    Reopen(c.mid, c.connection_kind);
    EXPECT_EQ(EntryText(kSpoolMenuDefaults), "ＶＥＫデフォルト設定(&I)...");
    EXPECT_EQ(EntryText(kSpoolMenuEnvironment), "印刷環境設定(&E)...");
    EXPECT_EQ(HasEntry(kSpoolMenuPenOffset), c.pen_offset);
    if (c.pen_offset) {
      EXPECT_EQ(EntryText(kSpoolMenuPenOffset), "ペンオフセット設定(&O)...");
    }
    EXPECT_EQ(HasEntry(kSpoolMenuRipV2), c.rip_v2);
    if (c.rip_v2) {
      EXPECT_EQ(EntryText(kSpoolMenuRipV2), "ＬＯＭＶＡＲ Ｖ２互換モード(&R)...");
    }
    EXPECT_EQ(HasEntry(kSpoolMenuProgress), c.progress);
    EXPECT_EQ(EntryText(kSpoolMenuProgress), c.progress_text);
    // The progress switch is on in a new root; LOMVARV2 off.
    EXPECT_EQ(Checked(kSpoolMenuProgress), c.progress);
    EXPECT_FALSE(Checked(kSpoolMenuRipV2));
    // Close is greyed: the dialog hides, the spooler does not end by it.
    EXPECT_TRUE(Greyed(SC_CLOSE));
    ShowWindow(dialog_, SW_SHOWNORMAL);
    EXPECT_FALSE(Ui_CloseBox(dialog_));
  }
  // The stored switches come back checked.
  ASSERT_NE(VekIni_WriteMid_Spl_LomVarV2(1), 0);
  Reopen(8651);
  EXPECT_TRUE(Checked(kSpoolMenuRipV2));
  ASSERT_NE(VekIni_WriteMid_Spl_ProgressBar(101, 0), 0);
  Reopen(101, 10);
  EXPECT_FALSE(Checked(kSpoolMenuProgress));
}

TEST_F(SpoolDesktop, ToolEntriesAreGreyedWhileASettingsToolRuns) {
  Reopen(11);
  SetMode(2);
  PostJob("ONE");
  Ui_Pump();
  for (UINT command : {kSpoolMenuDefaults, kSpoolMenuPenOffset}) EXPECT_FALSE(Greyed(command)) << command;
  setenv("SPOOLTEST_SLEEP_MS", "300", 1);
  SendMessageA(dialog_, WM_COMMAND, kSpoolHardware, 0);
  ASSERT_TRUE(VekSpool_Ctx().tool_running);
  for (UINT command : {kSpoolMenuDefaults, kSpoolMenuPenOffset}) EXPECT_TRUE(Greyed(command)) << command;
  EXPECT_FALSE(Greyed(kSpoolMenuEnvironment));
  // Greyed entries cannot be chosen.
  EXPECT_FALSE(Ui_ChooseSystemMenuItem(dialog_, kSpoolMenuDefaults));
  ASSERT_TRUE(Ui_PumpUntil([](void*) { return !VekSpool_Ctx().tool_running; }, nullptr, 10000));
  unsetenv("SPOOLTEST_SLEEP_MS");
  for (UINT command : {kSpoolMenuDefaults, kSpoolMenuPenOffset}) EXPECT_FALSE(Greyed(command)) << command;
  EXPECT_EQ(Log().find("VEKDEF"), std::string::npos) << Log();
}

TEST_F(SpoolDesktop, EntriesRunTheirActions) {
  Reopen(11);
  ASSERT_TRUE(Choose(kSpoolMenuDefaults));
  EXPECT_TRUE(WaitForLog("VEKDEF.EXE|11\n")) << Log();
  ASSERT_TRUE(Choose(kSpoolMenuEnvironment));
  EXPECT_TRUE(WaitForLog("VEKENV.EXE\n")) << Log();
  ASSERT_TRUE(Choose(kSpoolMenuPenOffset));
  EXPECT_TRUE(WaitForLog("VEKPENOF.EXE|C:\\tmp\\11\\")) << Log();
  ASSERT_TRUE(Ui_PumpUntil([](void*) { return !VekSpool_Ctx().tool_running; }, nullptr, 10000));

  // The switches toggle their check and store it.
  Reopen(8651);
  ASSERT_TRUE(Choose(kSpoolMenuRipV2));
  EXPECT_TRUE(Checked(kSpoolMenuRipV2));
  EXPECT_EQ(VekIni_ReadMid_Spl_LomVarV2(), 1);
  ASSERT_TRUE(Choose(kSpoolMenuRipV2));
  EXPECT_FALSE(Checked(kSpoolMenuRipV2));
  EXPECT_EQ(VekIni_ReadMid_Spl_LomVarV2(), 0);
  Reopen(101, 10);
  ASSERT_TRUE(Choose(kSpoolMenuProgress));
  EXPECT_FALSE(Checked(kSpoolMenuProgress));
  EXPECT_EQ(VekIni_ReadMid_Spl_ProgressBar(101), 0);
  ASSERT_TRUE(Choose(kSpoolMenuProgress));
  EXPECT_EQ(VekIni_ReadMid_Spl_ProgressBar(101), 1);
  // A machine without the switch ignores its command.
  SendMessageA(dialog_, WM_SYSCOMMAND, kSpoolMenuRipV2, 0);
  EXPECT_EQ(VekIni_ReadMid_Spl_LomVarV2(), 0);
  EXPECT_FALSE(HasEntry(kSpoolMenuRipV2));
}

TEST_F(SpoolDesktop, TheEnvironmentEntryStartsTheRealLauncherOnce) {
  Reopen(11);
  VekSpool_SetProgram("VEKENV.EXE", nullptr);  // the program folder's vekenv
  ASSERT_TRUE(Choose(kSpoolMenuEnvironment));
  HWND launcher = 0;
  ASSERT_TRUE(Ui_PumpUntil(
      [](void* found) { return (*static_cast<HWND*>(found) = FindWindowA("TTQuz_VekEnv", "印刷環境設定")) != 0; },
      &launcher, 5000));
  DWORD pid = 0;
  GetWindowThreadProcessId(launcher, &pid);
  ASSERT_NE(pid, 0u);
  // A second choice brings the same window to the front; the second start
  // leaves at once.
  HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(Choose(kSpoolMenuEnvironment));
  EXPECT_TRUE(Ui_PumpUntil([](void* window) { return GetForegroundWindow() == *static_cast<HWND*>(window); },
                           &launcher, 5000));
  EXPECT_EQ(FindWindowA("TTQuz_VekEnv", nullptr), launcher);
  DestroyWindow(other);
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  ASSERT_NE(process, 0u);
  EXPECT_TRUE(Kernel_RequestEnd(process));
  EXPECT_EQ(WaitForSingleObject(process, 5000), WAIT_OBJECT_0);
  CloseHandle(process);
}

TEST_F(SpoolDesktop, TheWindowStandsAtTheWorkAreasBottomLeft) {
  for (RECT area : {RECT{0, 0, 1024, 728}, RECT{120, 40, 1400, 900}}) {
    Ui_SetWorkArea(area);
    Reopen(101);
    RECT rect{};
    GetWindowRect(dialog_, &rect);
    EXPECT_EQ(rect.left, area.left + VekSpool_IconSpacing());
    EXPECT_EQ(rect.bottom, area.bottom);
    EXPECT_GT(rect.bottom - rect.top, 100);  // its own size kept
  }
  EXPECT_GT(VekSpool_IconSpacing(), 32);  // wider than an icon
}

TEST_F(SpoolDesktop, TitleTrayAndButton124ByTheEnvironment) {
  struct Case {
    int vekenv;
    int stage;
    long mid;
    const char* title;
    bool tray;
    bool button_124;
  } cases[] = {
      {1, 0, 101, "VEKｽﾌﾟｰﾗ(TESTPLOT)", false, true},
      {1, 0, 12001, "VEKｽﾌﾟｰﾗ(TESTPLOT)", false, true},
      {1, 0, 8651, "VEKｽﾌﾟｰﾗ(TESTPLOT)", false, true},
      {1, 1, 8651, "VEKｽﾌﾟｰﾗ(TESTPLOT)", false, false},  // RIP machine at stage bit 0x01
      {1, 1, 101, "VEKｽﾌﾟｰﾗ(TESTPLOT)", false, true},
      {0, 0, 101, "QUZ Print Manager TESTPLOT", false, false},
      {0, 0, 12001, "QUZ Print Manager", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.vekenv) + " " + std::to_string(c.stage) + " " + std::to_string(c.mid));
    Reopen(c.mid, 0, c.vekenv, c.stage);
    EXPECT_EQ(Title(dialog_), c.title);
    EXPECT_EQ(Visible(kSpoolSheetTool), c.button_124);
    EXPECT_EQ(IsIconic(dialog_) != FALSE, c.vekenv == 1);
    std::vector<TrayEntry> mine;
    for (const TrayEntry& entry : Ui_TrayEntries())
      if (entry.window == dialog_) mine.push_back(entry);
    ASSERT_EQ(mine.size(), c.tray ? 1u : 0u);
    if (c.tray) {
      EXPECT_EQ(mine[0].id, kSpoolTrayId);
      EXPECT_EQ(mine[0].callbackMessage, kSpoolMsgTray);
      EXPECT_EQ(mine[0].tip, "QUZ Print Manager");
      EXPECT_EQ(mine[0].icon, static_cast<HICON>(GetClassLongPtrA(dialog_, GCLP_HICON)));
    }
  }
}

LRESULT PlainProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(window, msg, wp, lp); }

TEST_F(SpoolDesktop, ATrayClickBringsThePrintManagersUpCascaded) {
  const RECT area{0, 0, 1200, 860};
  Ui_SetWorkArea(area);
  Reopen(12001);
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "SpoolDesktopOther";
  RegisterClassA(&wc);
  const DWORD style = WS_OVERLAPPEDWINDOW;
  HWND other = CreateWindowExA(0, "SpoolDesktopOther", "QUZ Print Manager OTHER", style, 300, 100, 400, 300, 0, 0, 0, 0);
  HWND stranger = CreateWindowExA(0, "SpoolDesktopOther", "NOTEPAD", style, 300, 100, 400, 300, 0, 0, 0, 0);
  ASSERT_NE(other, 0u);
  ShowWindow(dialog_, SW_HIDE);

  // A right button press does nothing.
  ASSERT_TRUE(Ui_TrayEvent(dialog_, kSpoolTrayId, WM_RBUTTONDOWN));
  Ui_Pump();
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_FALSE(IsWindowVisible(other));

  for (UINT click : {WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP, WM_RBUTTONDBLCLK}) {
    SCOPED_TRACE(click);
    ShowWindow(dialog_, SW_MINIMIZE);
    ShowWindow(other, SW_HIDE);
    ASSERT_TRUE(Ui_TrayEvent(dialog_, kSpoolTrayId, click));
    Ui_Pump();
    ASSERT_TRUE(IsWindowVisible(dialog_));
    ASSERT_TRUE(IsWindowVisible(other));
    EXPECT_FALSE(IsIconic(dialog_));
    EXPECT_FALSE(IsWindowVisible(stranger));
    // The one in front stands lowest, each behind it one step up and right.
    HWND front = GetForegroundWindow();
    HWND behind = front == dialog_ ? other : dialog_;
    ASSERT_TRUE(front == dialog_ || front == other);
    RECT low{}, high{};
    GetWindowRect(front, &low);
    GetWindowRect(behind, &high);
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME);
    EXPECT_EQ(low.left, area.left);
    EXPECT_EQ(low.bottom, area.bottom);
    EXPECT_EQ(high.left, area.left + step);
    EXPECT_EQ(high.bottom, area.bottom - step);
  }
  DestroyWindow(other);
  DestroyWindow(stranger);
  UnregisterClassA("SpoolDesktopOther", 0);

  // The spooler's end takes its icon away.
  HWND ended = dialog_;
  DestroyWindow(dialog_);
  Ui_Pump();
  for (const TrayEntry& entry : Ui_TrayEntries()) EXPECT_NE(entry.window, ended);
}

// Jobs for another computer that were received but not yet forwarded when
// the spooler was killed: the restored list forwards them, never prints them.
TEST_F(SpoolDesktop, RestoredJobsForAnotherComputerAreForwarded) {
  for (const char* name : {"AWAY1", "HERE", "AWAY2"}) {
    VekSheetJob* job = NewJob(name);
    job->First()->print.remote = name[0] == 'A' ? 1 : 0;
    ASSERT_EQ(VekQueue_Add(0, job), 1);
  }
  Close();
  ASSERT_EQ(VekSpool_QueueRestore(), 1);
  ASSERT_EQ(VekQueue_Count(), 3);
  char away1_drawing[96] = "";
  VekSheet_DrawingPath(VekQueue_SheetRecord(1, 0), away1_drawing, sizeof away1_drawing);
  g_refused = "AWAY2";
  VekSpool_Ctx().net_id = -1;
  Open(101);

  ASSERT_EQ(g_forwarded.size(), 2u);
  EXPECT_EQ(g_forwarded[0].sheet, "AWAY1");
  std::string psh = away1_drawing;
  psh.replace(psh.size() - 4, 4, ".PSH");
  EXPECT_EQ(g_forwarded[0].psh, psh);
  EXPECT_EQ(g_forwarded[1].sheet, "AWAY2");
  // The forwarded one left; the refused one stays to print here, told.
  ASSERT_EQ(VekQueue_Count(), 2);
  char name[40] = "";
  VekSheet_SheetName(VekQueue_SheetRecord(1, 0), name, sizeof name);
  EXPECT_STREQ(name, "HERE");
  EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);
  EXPECT_EQ(+VekQueue_SheetRecord(2, 0)->print.remote, 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"出力できませんでした"});
  EXPECT_EQ(SendDlgItemMessageA(dialog_, kSpoolList, LB_GETCOUNT, 0, 0), 1);
  // Its save file keeps the cleared flag: the next start does not send it.
  Close();
  ASSERT_EQ(VekSpool_QueueRestore(), 1);
  ASSERT_EQ(VekQueue_Count(), 2);
  EXPECT_EQ(+VekQueue_SheetRecord(2, 0)->print.remote, 0);

  // A computer with a net id of its own prints what it has.
  VekQueue_SheetRecord(2, 0)->print.remote = 1;
  g_forwarded.clear();
  VekSpool_Ctx().net_id = 2;
  Open(101);
  EXPECT_TRUE(g_forwarded.empty());
  EXPECT_EQ(VekQueue_Count(), 2);
}

// A received job goes through the same forward.
TEST_F(SpoolDesktop, AReceivedJobForAnotherComputerIsForwarded) {
  VekSpool_Ctx().net_id = -1;
  SetMode(2);
  for (const char* name : {"AWAY1", "AWAY2"}) {
    VekSheetJob* job = NewJob(name);
    job->First()->print.remote = 1;
    PostMessageA(dialog_, kSpoolMsgJob, 0, reinterpret_cast<LPARAM>(job));
  }
  g_refused = "AWAY2";
  Ui_Pump();
  ASSERT_EQ(g_forwarded.size(), 2u);
  ASSERT_EQ(VekQueue_Count(), 1);
  EXPECT_EQ(+VekQueue_SheetRecord(1, 0)->print.remote, 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"出力できませんでした"});
}

}  // namespace
