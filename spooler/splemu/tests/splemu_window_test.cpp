// The send-status window headless on a scripted queue backend.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "maker/resources/resources.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/modules.h"
#include "platform/print/printer_changes.h"
#include "platform/print/printers.h"
#include "platform/user/commctrl.h"
#include "platform/user/controls.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/splemu/splemu.h"
#include "spooler/splemu/splemu_testing.h"
#include "spooler/splemu/tests/pump_wait.h"
#include "spooler/splemu/tests/scripted_queues.h"
#include "spooler/user_name.h"
#include "tools/controls/res_dll.h"

namespace {

// Dialog item id of the job list view, looked up once in Start for every row and cell helper
// below.
constexpr int kListId = 4291;
// Queue watched in most tests; VEKQ2 is the second scripted queue, so the printer and port menus
// have more than one entry.
constexpr const char* kQueue = "VEKQ";

// Current user's name as the window reads it; jobs of this user show their document and image 1,
// and jobs of other users show "user からの印刷" and image 2.
std::string Me() {
  char me[256] = {};
  VekSys_UserName(me, sizeof me);
  return me;
}

// Builds a scripted queue job; pages, printed and size default to zero, and the row test relies on
// a zero size to leave the size column empty.
PrnJob Job(int id, const std::string& document, const std::string& user, const std::string& state, int pages = 0,
           int printed = 0, int64_t size = 0) {
  PrnJob j;
  j.id = id;
  j.document = document;
  j.user = user;
  j.state = state;
  j.pages = pages;
  j.pagesPrinted = printed;
  j.size = size;
  return j;
}

using splemutest::WaitFor;

// Each test gets a fresh temporary VEK_ROOT with a minimal config and a scripted backend with two
// empty queues, so queue state is fully under the test's control.
class SplEmuWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/splemutest-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root_ = tmpl;
    // Points the print client at a socket path under the temporary root that is never created.
    setenv("CUPS_SERVER", (root_ + "/no-cups.sock").c_str(), 1);
    setenv("VEK_ROOT", root_.c_str(), 1);
    std::ofstream(root_ + "/vek.conf") << "[drives]\nC = .\n";
    std::filesystem::create_directories(root_ + "/windows");
    Kernel_ConfigReload();
    VekRes_Register();
    // Short printer change poll, so that queue changes made by a test reach the window well within
    // the WaitFor limits.
    Prn_SetChangePollMs(20);
    queues_ = std::make_shared<ScriptedQueues>();
    queues_->AddQueue(kQueue);
    queues_->AddQueue("VEKQ2");
    Prn_SetQueueBackend(queues_);
  }
  // Stops the window first, then resets the process-wide hooks and poll interval that a test may
  // have changed, so they do not carry over into the next test.
  void TearDown() override {
    SplEmu_Stop(emu_);
    SplEmu_SetChangeWaitHook(nullptr);
    SplEmu_SetEnumPortsHook(nullptr);
    SplEmu_SetPollMs(2000);
    Prn_SetQueueBackend(nullptr);
    unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
    std::filesystem::remove_all(root_);
  }
  void Start() {
    // The last argument is 0 here; the remembered-printer test passes 1 to have the stored printer
    // name watched instead.
    emu_ = SplEmu_Start(0, 0, kQueue, 0);
    ASSERT_NE(emu_, nullptr);
    list_ = GetDlgItem(SplEmu_Hwnd(emu_), kListId);
  }
  // A job of another user being sent on a queue the hold cannot pause (no
  // admin rights), so the hold has to wait for it.
  void StartBehindASendingJob() {
    queues_->RefusePause(true);
    queues_->SetJobs(kQueue, {Job(1, "other", "vekother", "processing", 1)});
    Start();
  }
  // Sent synchronously, so a command's effects on the list, title and log can be checked as soon
  // as this returns.
  void Command(int command) { SendMessageA(SplEmu_Hwnd(emu_), WM_COMMAND, command, 0); }
  int Rows() { return ListView_GetItemCount(list_); }
  std::string Cell(int row, int column) {
    char text[512] = {};
    ListView_GetItemText(list_, row, column, text, sizeof text);
    return text;
  }
  // lParam carries the job id and iImage the owner image, and only these two fields are requested.
  LVITEMA Item(int row) {
    LVITEMA item{};
    item.mask = LVIF_PARAM | LVIF_IMAGE;
    item.iItem = row;
    ListView_GetItem(list_, &item);
    return item;
  }
  // Selects every row, so the selection-based commands act on all jobs in row order.
  void SelectAll() {
    for (int row = 0; row < Rows(); ++row) ListView_SetItemState(list_, row, LVIS_SELECTED, LVIS_SELECTED);
  }
  std::string Title() {
    char text[512] = {};
    GetWindowTextA(SplEmu_Hwnd(emu_), text, sizeof text);
    return text;
  }
  // Menu state of the pause-queue item, read by command id to test its check mark.
  UINT PauseState(HMENU menu) { return GetMenuState(menu, kSplEmuCmdPauseQueue, MF_BYCOMMAND); }
  // Popup n of the window's menu bar: 0 holds the queue commands and 2 the settings with the
  // printer and port popups.
  HMENU Submenu(int n) { return GetSubMenu(GetMenu(SplEmu_Hwnd(emu_)), n); }

  std::string root_;
  std::shared_ptr<ScriptedQueues> queues_;
  SplEmuWindow* emu_ = nullptr;
  HWND list_ = 0;
};

// Rows follow job ids, not positions: job 1 leaves and job 4 arrives, and after a refresh the rows
// are 2, 3, 4 with the new document in column 0.
TEST_F(SplEmuWindowTest, RowsFollowTheQueueByJobId) {
  queues_->SetJobs(kQueue, {Job(1, "a", Me(), "pending"), Job(2, "b", Me(), "pending"), Job(3, "c", Me(), "pending")});
  Start();
  ASSERT_EQ(Rows(), 3);
  queues_->SetJobs(kQueue, {Job(2, "b", Me(), "pending"), Job(3, "c", Me(), "pending"), Job(4, "d", Me(), "pending")});
  Command(kSplEmuCmdRefresh);
  ASSERT_EQ(Rows(), 3);
  const int ids[] = {2, 3, 4};
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Item(row).lParam, ids[row]);
  EXPECT_EQ(Cell(2, 0), "d");
}

// Own job 1 with 3 pages, 2 printed and 2 MiB reads "2 / 5", image 1 and a non-empty size. The
// other user's pending job gets the from-user text and image 2. Held job 3 shows paused and its 4
// pages.
TEST_F(SplEmuWindowTest, RowTextsImagesPagesAndSizes) {
  queues_->SetJobs(kQueue, {Job(1, "VEK-図面", Me(), "processing", 3, 2, 2 * 1024 * 1024),
                            Job(2, "memo", "vekother", "pending"), Job(3, "held", Me(), "held", 4)});
  Start();
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(0, 0), "VEK-図面");
  EXPECT_EQ(Item(0).iImage, 1);
  EXPECT_EQ(Cell(0, 1), "送信中");
  EXPECT_EQ(Cell(0, 2), "2 / 5");
  EXPECT_FALSE(Cell(0, 3).empty());
  EXPECT_EQ(Cell(1, 0), "vekother からの印刷");
  EXPECT_EQ(Item(1).iImage, 2);
  EXPECT_EQ(Cell(1, 1), "送信待ち");
  EXPECT_EQ(Cell(1, 3), "");  // no size: the column stays empty
  EXPECT_EQ(Cell(2, 1), "一時停止");
  EXPECT_EQ(Cell(2, 2), "4");
  // An error reason on the queue on top of the held job's pause turns its text into the error
  // text, matching the paused-plus-error case of the text helper.
  queues_->SetState(kQueue, false, "other-error");
  Command(kSplEmuCmdRefresh);
  EXPECT_EQ(Cell(2, 1), "エラー");  // paused and in error
}

// A paused queue adds the paused suffix to the title set here and checks the pause item; once the
// queue runs again, both go back after a refresh.
TEST_F(SplEmuWindowTest, TitleShowsThePausedQueueAndTicks4205) {
  Start();
  SplEmu_SetTitle(emu_, "送信状況(VEKPLOT)");
  queues_->SetState(kQueue, true);
  Command(kSplEmuCmdRefresh);
  EXPECT_EQ(Title(), "送信状況(VEKPLOT) - 一時停止");
  EXPECT_TRUE(PauseState(Submenu(0)) & MF_CHECKED);
  queues_->SetState(kQueue, false);
  Command(kSplEmuCmdRefresh);
  EXPECT_EQ(Title(), "送信状況(VEKPLOT)");
  EXPECT_FALSE(PauseState(Submenu(0)) & MF_CHECKED);
}

// Each job command is logged once per selected job in row order, with a number per command. Both
// cancel commands log 3. Purge follows, and the pause-queue item toggles, so the same command logs
// pause and then resume.
TEST_F(SplEmuWindowTest, CommandsReachTheQueue) {
  queues_->SetJobs(kQueue, {Job(7, "a", Me(), "pending"), Job(8, "b", Me(), "pending")});
  Start();
  SelectAll();
  queues_->ClearLog();
  for (int c : {kSplEmuCmdPauseJobs, kSplEmuCmdResumeJobs, kSplEmuCmdCancelJobs, kSplEmuCmdCancelSelected,
                kSplEmuCmdPurge, kSplEmuCmdPauseQueue, kSplEmuCmdPauseQueue})
    Command(c);
  const std::vector<std::string> expected = {
      "job VEKQ 7 1", "job VEKQ 8 1", "job VEKQ 7 2", "job VEKQ 8 2", "job VEKQ 7 3", "job VEKQ 8 3",
      "job VEKQ 7 3", "job VEKQ 8 3", "purge VEKQ",   "pause VEKQ",   "resume VEKQ"};
  EXPECT_EQ(queues_->Log(), expected);
}

TEST_F(SplEmuWindowTest, PrinterAndPortMenus) {
  Start();
  HWND w = SplEmu_Hwnd(emu_);
  SplEmu_ShowWindow(emu_, 1);
  // Printer items follow the printers: the second is VEKQ2.
  ASSERT_TRUE(Ui_ChooseMenuItem(w, kSplEmuCmdPrinterFirst + 1));
  char name[kSplEmuNameSize];
  ASSERT_TRUE(WaitFor([&] {
    SplEmu_GetPrinterName(emu_, name);
    return std::string(name) == "VEKQ2";
  }));
  // Command 103 takes a printer handed over from another thread; a name
  // that does not open changes nothing.
  SplEmu_RequestPrinter(emu_, "no such printer");
  Command(kSplEmuCmdSwitchRequested);
  SplEmu_GetPrinterName(emu_, name);
  EXPECT_STREQ(name, "VEKQ2");
  SplEmu_RequestPrinter(emu_, kQueue);
  Command(kSplEmuCmdSwitchRequested);
  SplEmu_GetPrinterName(emu_, name);
  EXPECT_STREQ(name, kQueue);

  // Ports: FILE:, then the queues' own. The watched printer's is ticked; the
  // other queue's port is taken.
  HMENU settings = Submenu(2);
  // Position 1 of the settings popup is the port popup; WM_INITMENUPOPUP makes the window fill it
  // before it is counted.
  HMENU ports = GetSubMenu(settings, 1);
  SendMessageA(w, WM_INITMENUPOPUP, static_cast<WPARAM>(ports), 1);
  ASSERT_EQ(GetMenuItemCount(ports), 3);
  // FILE: comes first, so port command +1 is the watched printer's own port and +2 the other
  // queue's port.
  EXPECT_TRUE(GetMenuState(ports, kSplEmuCmdPortFirst + 1, MF_BYCOMMAND) & MF_CHECKED);
  queues_->ClearLog();
  // Choosing the other queue's port assigns it to the watched printer, which the backend logs as a
  // port change.
  ASSERT_TRUE(Ui_ChooseMenuItem(w, kSplEmuCmdPortFirst + 2));
  ASSERT_TRUE(WaitFor([&] { return !queues_->Log().empty(); }));
  EXPECT_EQ(queues_->Log()[0], "port VEKQ vekfile:/VEKQ2");

  // Without printer choice the printer popup is greyed and the port popup
  // carries the two notes, which as ports are refused and change nothing.
  SplEmu_SetPrinterChoice(emu_, 0);
  // The printer popup sits at position 0 of the settings popup and is greyed once printer choice
  // is off.
  EXPECT_TRUE(GetMenuState(settings, 0, MF_BYPOSITION) & MF_GRAYED);
  SendMessageA(w, WM_INITMENUPOPUP, static_cast<WPARAM>(ports), 1);
  // FILE: and the one port both queues now share, a separator, the notes.
  ASSERT_EQ(GetMenuItemCount(ports), 5);
  EXPECT_TRUE(GetMenuState(ports, 2, MF_BYPOSITION) & MF_SEPARATOR);
  char text[64] = {};
  GetMenuStringA(ports, 3, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "LPTﾎﾟｰﾄはＬinkＢoardで");
  GetMenuStringA(ports, 4, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "選択した物が優先されます");
  // The first note carries a real port command id, so the empty log below shows that sending that
  // id changes no port.
  EXPECT_EQ(GetMenuItemID(ports, 3), static_cast<UINT>(kSplEmuCmdPortFirst + 2));
  queues_->ClearLog();
  Command(GetMenuItemID(ports, 3));
  EXPECT_TRUE(queues_->Log().empty());
}

// A printer system that reports no ports leaves one greyed item, which
// changes nothing when sent.
BOOL NoPorts(LPSTR, DWORD, BYTE*, DWORD, DWORD* needed, DWORD* returned) {
  if (needed) *needed = 0;
  if (returned) *returned = 0;
  // Zero needed, zero returned and an error code: the window learns neither a size nor any port.
  SetLastError(ERROR_INVALID_NAME);
  return FALSE;
}

// Run with printer choice on and off. Each round stops its own window and clears emu_, so the next
// round and TearDown start clean.
TEST_F(SplEmuWindowTest, WithoutPortsThePortMenuHoldsOneGreyedItem) {
  SplEmu_SetEnumPortsHook(NoPorts);
  for (int choice : {1, 0}) {
    SCOPED_TRACE(choice);
    Start();
    SplEmu_SetPrinterChoice(emu_, choice);
    HMENU ports = GetSubMenu(Submenu(2), 1);
    SendMessageA(SplEmu_Hwnd(emu_), WM_INITMENUPOPUP, static_cast<WPARAM>(ports), 1);
    ASSERT_EQ(GetMenuItemCount(ports), 1);
    char text[64] = {};
    GetMenuStringA(ports, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "（変更できません）");
    EXPECT_EQ(GetMenuItemID(ports, 0), static_cast<UINT>(kSplEmuCmdPortFirst));
    EXPECT_TRUE(GetMenuState(ports, 0, MF_BYPOSITION) & MF_GRAYED);
    queues_->ClearLog();
    Command(kSplEmuCmdPortFirst);
    EXPECT_TRUE(queues_->Log().empty());
    SplEmu_Stop(emu_);
    emu_ = nullptr;
  }
}

// With no job being sent, the hold pauses the queue at once, marks the title as held and greys the
// first queue menu item. Release undoes all three, and the log holds exactly one pause and one
// resume.
TEST_F(SplEmuWindowTest, HoldOnAnEmptyQueueReturnsAndReleaseResumes) {
  Start();
  queues_->ClearLog();
  EXPECT_EQ(SplEmu_HoldQueue(emu_), 1);
  EXPECT_TRUE(queues_->Paused(kQueue));
  EXPECT_NE(Title().find("<<ＶＥＫ印刷中>>"), std::string::npos);
  EXPECT_TRUE(GetMenuState(Submenu(0), 0, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_EQ(SplEmu_ReleaseQueue(emu_), 1);
  EXPECT_FALSE(queues_->Paused(kQueue));
  EXPECT_FALSE(GetMenuState(Submenu(0), 0, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_EQ(queues_->Log(), (std::vector<std::string>{"pause VEKQ", "resume VEKQ"}));
}

// The queue was already paused before the hold, so release leaves it paused and the title falls
// back to the paused suffix instead of the plain title.
TEST_F(SplEmuWindowTest, OperatorsPauseOutlastsTheHold) {
  queues_->SetState(kQueue, true);
  Start();
  SplEmu_HoldQueue(emu_);
  EXPECT_NE(Title().find("<<ＶＥＫ印刷中>>"), std::string::npos);
  SplEmu_ReleaseQueue(emu_);
  EXPECT_TRUE(queues_->Paused(kQueue));
  EXPECT_NE(Title().find(" - 一時停止"), std::string::npos);
}

// A hold runs in the caller's thread; it is watched from here so that a
// hold that never ends fails the test instead of hanging it.
class Holder {
 public:
  // The thread can safely start in the initialiser list because done_ is declared before thread_
  // and so is built first.
  explicit Holder(SplEmuWindow* emu) : thread_([this, emu] { done_ = SplEmu_HoldQueue(emu); }) {}
  ~Holder() {
    // Destroying a thread that is still joinable would call std::terminate; a timed-out Done
    // leaves it joinable.
    if (thread_.joinable()) thread_.detach();  // only after a failure
  }
  // True once the hold returned a nonzero result within ms; only then is the thread joined, so a
  // hold that never ends cannot block the test.
  bool Done(int ms) {
    bool ok = WaitFor([&] { return done_.load() != 0; }, ms);
    if (ok) thread_.join();
    return ok;
  }

 private:
  std::atomic<int> done_{0};
  std::thread thread_;
};

// Another user's job keeps sending, so the hold is still pending after 300 ms. Emptying the queue
// lets it return within the five-second limit.
TEST_F(SplEmuWindowTest, HoldWaitsForTheJobBeingSent) {
  StartBehindASendingJob();
  Holder hold(emu_);
  EXPECT_FALSE(hold.Done(300));
  queues_->SetJobs(kQueue, {});
  EXPECT_TRUE(hold.Done(5000));
  SplEmu_ReleaseQueue(emu_);
}

TEST_F(SplEmuWindowTest, HoldEndsWhenTheJobsCannotBeRead) {
  StartBehindASendingJob();
  Holder hold(emu_);
  EXPECT_FALSE(hold.Done(300));
  queues_->RemoveQueue(kQueue);  // the queue deleted under the hold
  // The refresh makes the window read the jobs again; reading them fails for the removed queue,
  // which has to end the waiting hold.
  PostMessageA(SplEmu_Hwnd(emu_), WM_COMMAND, kSplEmuCmdRefresh, 0);
  EXPECT_TRUE(hold.Done(5000));
  SplEmu_ReleaseQueue(emu_);
}

// Change-wait hook that always fails, leaving the window to notice queue changes by polling.
HANDLE NoChangeWait(HANDLE, DWORD) { return INVALID_HANDLE_VALUE; }

// With the change wait failing, only the 50 ms poll can notice the emptied queue and end the hold
// within five seconds.
TEST_F(SplEmuWindowTest, HoldPollsWhenTheChangeWaitFails) {
  SplEmu_SetChangeWaitHook(NoChangeWait);
  SplEmu_SetPollMs(50);
  StartBehindASendingJob();
  Holder hold(emu_);
  EXPECT_FALSE(hold.Done(300));
  queues_->SetJobs(kQueue, {});
  EXPECT_TRUE(hold.Done(5000));
  SplEmu_ReleaseQueue(emu_);
}

// A change wait that takes its time to register: the window's start waits
// for it, so a change made right after the start is seen.
std::atomic<bool> g_registered{false};
HANDLE SlowChangeWait(HANDLE, DWORD) {
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  g_registered = true;
  return INVALID_HANDLE_VALUE;
}

// No wait before the check: Start must not return until the hook's 200 ms sleep has ended and the
// flag is set.
TEST_F(SplEmuWindowTest, StartReturnsOnceTheChangeThreadWatches) {
  g_registered = false;
  SplEmu_SetChangeWaitHook(SlowChangeWait);
  Start();
  EXPECT_TRUE(g_registered);
}

// The main dialog's stand-in: keeps the last message of the close.
struct Heard {
  UINT msg = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
};
Heard g_windowHeard;
// Records only the closed message with its parameters; everything else goes to the default
// procedure.
LRESULT WindowMainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kSplEmuClosedMessage) g_windowHeard = Heard{msg, wp, lp};
  return DefWindowProcA(hwnd, msg, wp, lp);
}
// Plain overlapped top-level window at the given rectangle, acting as the main dialog; its class
// procedure records the closed message.
HWND MainDialog(const char* title, int x, int y, int w, int h) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowMainProc;
  wc.lpszClassName = "VekSplEmuMainTest";
  RegisterClassExA(&wc);
  return CreateWindowExA(0, "VekSplEmuMainTest", title, WS_OVERLAPPED, x, y, w, h, 0, 0, 0, nullptr);
}

// Closing from the system menu only hides the window, which still exists. Its size and first
// column width land in the SPLEMU profile section, and the main dialog receives the closed message
// with the expected parameters.
TEST_F(SplEmuWindowTest, SystemCloseHidesSavesAndTellsTheMainDialog) {
  HWND main = MainDialog("main", 0, 0, 100, 100);
  Start();
  SplEmu_SetMainDialog(emu_, main);
  SplEmu_ShowWindow(emu_, 1);
  g_windowHeard = Heard{};
  SendMessageA(SplEmu_Hwnd(emu_), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindowVisible(SplEmu_Hwnd(emu_)));
  EXPECT_TRUE(IsWindow(SplEmu_Hwnd(emu_)));
  EXPECT_NE(GetProfileInt("SPLEMU", "SIZ_X", 0), 0u);
  EXPECT_NE(GetProfileInt("SPLEMU", "CLM_0", 0), 0u);
  ASSERT_TRUE(WaitFor([] { return g_windowHeard.msg != 0; }));
  EXPECT_EQ(g_windowHeard.wp, kSplEmuClosedWParam);
  EXPECT_EQ(g_windowHeard.lp, kSplEmuClosedLParam);
  DestroyWindow(main);
}

// Closing the window lets go of the resource library whose icons the
// dialogs' classes were given, as well as of the window's own handle.
TEST_F(SplEmuWindowTest, ClosingFreesTheResourceLibraryOfTheClassIcons) {
  // The library must not be loaded beforehand, or the final check could not show that closing the
  // window let it go.
  ASSERT_EQ(GetModuleHandleA(kVekResModuleName), HMODULE{0});
  HWND main = MainDialog("main", 0, 0, 100, 100);
  ASSERT_EQ(ResDll_SetToolIcon(main), 1);
  Start();
  EXPECT_NE(GetModuleHandleA(kVekResModuleName), HMODULE{0});
  SplEmu_Stop(emu_);
  emu_ = nullptr;
  EXPECT_EQ(GetModuleHandleA(kVekResModuleName), HMODULE{0});
  DestroyWindow(main);
}

// The window takes the dialog's left edge and width, with its bottom on the dialog's top and
// height 150 because no SIZ_Y is stored. With the dialog near the top of the screen, the window's
// top is clamped to the work area.
TEST_F(SplEmuWindowTest, ShownAboveTheMainDialogWithinTheWorkArea) {
  Start();
  HWND w = SplEmu_Hwnd(emu_);
  HWND main = MainDialog("main", 100, 600, 500, 300);
  SplEmu_ShowAbove(emu_, main);
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right - r.left, 500);
  EXPECT_EQ(r.bottom, 600);
  EXPECT_EQ(r.bottom - r.top, 150);  // SIZ_Y 0
  MoveWindow(main, 100, 50, 500, 300, TRUE);
  SplEmu_ShowAbove(emu_, main);
  GetWindowRect(w, &r);
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(r.top, work.top);
  DestroyWindow(main);
}

TEST_F(SplEmuWindowTest, FollowsTheMainDialogAndStaysBehindIt) {
  Start();
  HWND w = SplEmu_Hwnd(emu_);
  HWND main = MainDialog("main", 100, 600, 500, 300);
  SplEmu_SetMainDialog(emu_, main);
  auto origin = [](HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return std::make_pair(r.left, r.top);
  };
  // Before the window was shown its offset is unknown: it stays.
  std::pair<int, int> before = origin(w);
  MoveWindow(main, 120, 620, 500, 300, TRUE);
  EXPECT_EQ(origin(w), before);

  SplEmu_ShowAbove(emu_, main);  // 120, 470: the offset is (0, -150)
  ASSERT_EQ(origin(w), std::make_pair(120, 470));
  MoveWindow(main, 300, 500, 500, 300, TRUE);
  // The (0, -150) offset is kept, so moving the dialog to 300, 500 puts the window at 300, 350.
  EXPECT_TRUE(WaitFor([&] { return origin(w) == std::make_pair(300, 350); }));
  // Kept within the work area, size unchanged.
  MoveWindow(main, 300, 60, 500, 300, TRUE);
  RECT work{}, r{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_TRUE(WaitFor([&] { return origin(w) == std::make_pair(300, int(work.top)); }));
  GetWindowRect(w, &r);
  EXPECT_EQ(r.bottom - r.top, 150);

  // Activating the dialog puts the window directly behind it.
  SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The activation message alone triggers the reordering; GW_HWNDNEXT gives the window directly
  // below the dialog in z-order.
  SendMessageA(main, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetWindow(main, GW_HWNDNEXT), w);

  // Without a main dialog the hooks are gone: the dialog's own procedure is
  // back and moving it leaves the window.
  SplEmu_SetMainDialog(emu_, 0);
  // After unhooking, the dialog's class procedure is its window procedure again.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(main, GWLP_WNDPROC)), WindowMainProc);
  before = origin(w);
  MoveWindow(main, 10, 500, 500, 300, TRUE);
  // Pumps pending messages so that any follow would already have moved the window before the
  // check.
  Ui_Pump();
  EXPECT_EQ(origin(w), before);
  SplEmu_SetMainDialog(emu_, main);
  SplEmu_Stop(emu_);  // unhooks the dialog, which outlives the window
  emu_ = nullptr;
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(main, GWLP_WNDPROC)), WindowMainProc);
  DestroyWindow(main);
}

// With the last argument 1, the printer stored under PRN_NAME is watched if it opens. A stored
// name that does not open falls back to the queue passed in.
TEST_F(SplEmuWindowTest, RememberedPrinterIsWatchedWhenItOpens) {
  WriteProfileString("SPLEMU", "PRN_NAME", "VEKQ2");
  emu_ = SplEmu_Start(0, 0, kQueue, 1);
  ASSERT_NE(emu_, nullptr);
  char name[kSplEmuNameSize];
  SplEmu_GetPrinterName(emu_, name);
  EXPECT_STREQ(name, "VEKQ2");
  SplEmu_Stop(emu_);
  WriteProfileString("SPLEMU", "PRN_NAME", "gone");
  emu_ = SplEmu_Start(0, 0, kQueue, 1);
  ASSERT_NE(emu_, nullptr);
  SplEmu_GetPrinterName(emu_, name);
  EXPECT_STREQ(name, kQueue);
}

TEST_F(SplEmuWindowTest, HeldWindowKeepsRoomForThePicture) {
  Start();
  HWND w = SplEmu_Hwnd(emu_);
  auto min_height = [w] {
    MINMAXINFO info{};
    info.ptMinTrackSize.y = 7;
    SendMessageA(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info.ptMinTrackSize.y;
  };
  // The caller's minimum of 7 comes back untouched because no limit applies while the window is
  // not held.
  EXPECT_EQ(min_height(), 7);  // not held: no limit of its own
  SplEmu_HoldQueue(emu_);
  BITMAP picture{};
  // The picture is read back from the static control that the hold fills, so the expected height
  // uses the bitmap actually shown.
  const auto shown = static_cast<HBITMAP>(SendMessageA(GetDlgItem(w, 4292), STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_TRUE(GetObjectA(shown, sizeof picture, &picture));
  RECT window{}, client{}, bar{};
  GetWindowRect(w, &window);
  GetClientRect(w, &client);
  GetWindowRect(GetDlgItem(w, 4290), &bar);
  // Non-client height: window height minus client height, added so the minimum covers the whole
  // window.
  const int frame = (window.bottom - window.top) - (client.bottom - client.top);
  EXPECT_EQ(min_height(), picture.bmHeight + (bar.bottom - bar.top) + frame);
  SplEmu_ReleaseQueue(emu_);
  EXPECT_EQ(min_height(), 7);
}

// Stored position and size apply only when both sizes are non-zero, so with SIZ_Y 0 the width 420
// is ignored. CLM_1 keeps 90 from its low 16 bits, while columns 0 and 2 keep their widths of 250
// and 80.
TEST_F(SplEmuWindowTest, StoredGeometryIsTakenWhenBothSizesAreSet) {
  for (const char* height : {"0", "200"}) {
    SCOPED_TRACE(height);
    WriteProfileString("SPLEMU", "POS_X", "40");
    WriteProfileString("SPLEMU", "POS_Y", "60");
    WriteProfileString("SPLEMU", "SIZ_X", "420");
    WriteProfileString("SPLEMU", "SIZ_Y", height);
    WriteProfileString("SPLEMU", "CLM_1", "65626");  // 0x1005A: the low 16 bits, 90
    WriteProfileString("SPLEMU", "CLM_2", "0");
    Start();
    RECT r{};
    GetWindowRect(SplEmu_Hwnd(emu_), &r);
    if (height[0] == '0') {
      EXPECT_NE(r.right - r.left, 420);  // one size alone: the template's size stays
    } else {
      EXPECT_EQ(r.left, 40);
      EXPECT_EQ(r.top, 60);
      EXPECT_EQ(r.right - r.left, 420);
      EXPECT_EQ(r.bottom - r.top, 200);
    }
    EXPECT_EQ(ListView_GetColumnWidth(list_, 0), 250);
    EXPECT_EQ(ListView_GetColumnWidth(list_, 1), 90);
    EXPECT_EQ(ListView_GetColumnWidth(list_, 2), 80);
    // Stop writes the window's geometry back to the profile, which the next round then overwrites
    // with its own values before starting.
    SplEmu_Stop(emu_);  // saves the geometry it had
    emu_ = nullptr;
  }
}

// With printer choice on, the status bar names the printer and its port; with it off, it names
// only the port.
TEST_F(SplEmuWindowTest, StatusBarNamesThePrinterOrOnlyItsPort) {
  Start();
  auto status = [this] {
    char text[512] = {};
    SendMessageA(GetDlgItem(SplEmu_Hwnd(emu_), 4290), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    return std::string(text);
  };
  EXPECT_EQ(status(), "監視先ﾌﾟﾘﾝﾀﾄﾞﾗｲﾊﾞ：VEKQ (vekfile:/VEKQ)");
  SplEmu_SetPrinterChoice(emu_, 0);
  EXPECT_EQ(status(), "接続先ポート：vekfile:/VEKQ");
}

TEST_F(SplEmuWindowTest, F5RefreshesAndDeleteCancelsTheSelectedJobs) {
  // No change notification and no polling to speak of: only the key
  // refreshes.
  SplEmu_SetChangeWaitHook(NoChangeWait);
  SplEmu_SetPollMs(600000);
  queues_->SetJobs(kQueue, {Job(7, "a", Me(), "pending")});
  Start();
  queues_->SetJobs(kQueue, {Job(7, "a", Me(), "pending"), Job(8, "b", Me(), "pending")});
  // Posted to the list so the key arrives through the list's own keyboard handling; the second row
  // can only come from this refresh.
  PostMessageA(list_, WM_KEYDOWN, VK_F5, 0);
  ASSERT_TRUE(WaitFor([&] { return Rows() == 2; }));
  SelectAll();
  queues_->ClearLog();
  PostMessageA(list_, WM_KEYDOWN, VK_DELETE, 0);
  ASSERT_TRUE(WaitFor([&] { return queues_->Log().size() == 2; }));
  EXPECT_EQ(queues_->Log(), (std::vector<std::string>{"job VEKQ 7 3", "job VEKQ 8 3"}));
}

TEST_F(SplEmuWindowTest, NoWindowForAPrinterThatDoesNotOpen) {
  // Both a printer that does not exist and a 200-character name that opens no printer give no
  // window at all.
  EXPECT_EQ(SplEmu_Start(0, 0, "no such printer", 0), nullptr);
  EXPECT_EQ(SplEmu_Start(0, 0, std::string(200, 'Q').c_str(), 0), nullptr);
}

}  // namespace

namespace {

// A shown, held window is written to a PNG larger than 1000 bytes, and SPLEMU_KEEP_PNG copies it
// out for inspection. While held, the list starts 48 pixels right of the client's left edge, and
// at 0 after release.
TEST_F(SplEmuWindowTest, SnapshotShowsListStatusBarAndHoldPicture) {
  queues_->SetJobs(kQueue, {Job(1, "VEK-図面", Me(), "pending", 2, 0, 40000), Job(2, "memo", "vekother", "held")});
  Start();
  SplEmu_ShowWindow(emu_, 1);
  SplEmu_HoldQueue(emu_);
  std::string png = root_ + "/held.png";
  ASSERT_TRUE(SplEmu_Snapshot(emu_, png.c_str()));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  if (const char* keep = getenv("SPLEMU_KEEP_PNG")) std::filesystem::copy_file(png, keep);
  // The list starts right of the picture while held, and at 0 again after.
  RECT list{};
  GetWindowRect(list_, &list);
  POINT at{list.left, list.top};
  ScreenToClient(SplEmu_Hwnd(emu_), &at);
  EXPECT_EQ(at.x, 48);
  SplEmu_ReleaseQueue(emu_);
  GetWindowRect(list_, &list);
  at = POINT{list.left, list.top};
  ScreenToClient(SplEmu_Hwnd(emu_), &at);
  EXPECT_EQ(at.x, 0);
}

}  // namespace
