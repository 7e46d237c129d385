// The settings tools' road: hosts, results, exit codes, the Enter target,
// the sub-dialog road and a rewrite that fails.
#include "tools/frame/frame_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/resources.h"
#include "tools/monitor/tests/monitor_fixture.h"
#include "toolframe/printsheet/sheet_links.h"
#include "tools/frame/frame_file.h"

namespace {

constexpr int kMainTemplate = 31101;
constexpr int kSubTemplate = 31102;
constexpr UINT kMsgAct = WM_USER + 700;  // the test's step, run from inside the loop

// Counts the Enter characters (WM_CHAR 13) that each dialog window receives. RecordingDialog
// returns TRUE only for WM_INITDIALOG.
std::map<HWND, int> g_enter;
INT_PTR RecordingDialog(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_CHAR && wp == 13) ++g_enter[dialog];
  return msg == WM_INITDIALOG;
}

void RegisterTemplates() {
  for (int id : {kMainTemplate, kSubTemplate}) {
    // Both ids get the same empty popup template, which is enough for the host to create windows
    // from them.
    auto block = user::DialogTemplateBuilder().Style(WS_POPUP | WS_VISIBLE).Rect(0, 0, 100, 50).Font(9, "ＭＳ ゴシック").Title("").Build();
    Ui_RegisterDialogTemplate(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), std::move(block));
  }
}

// What a test host does once its loop runs.
using Step = void (*)(class TestHost* host);

// Builds a main dialog, a child dialog, the sheet list and the host buttons, then posts kMsgAct to
// itself. Because the message is posted, the step runs only once the host's message loop is
// running, after construction has finished.
class TestHost : public VekFrameHost {
 public:
  TestHost(VekFrameHostKind kind, VekSheetRecord* block, int count, Step step)
      : VekFrameHost("test", "VekTestHostProp", kind, block, count), step_(step) {
    AddMainDialog(RecordingDialog, kMainTemplate, POINT{10, 60});
    AddChildDialog(RecordingDialog, kMainTemplate, 0, 2, POINT{300, 60});
    AddSheetList(POINT{10, 10});
    AddHostButtons();
    PostMessageA(GetHwnd(), kMsgAct, 0, 0);
  }
  // Returns 1 only for kMsgAct, which marks it as handled; every other tool message gets 0.
  LRESULT ToolMessage(HWND, UINT msg, WPARAM, LPARAM) override {
    if (msg != kMsgAct) return 0;
    if (step_) step_(this);
    return 1;
  }

 private:
  Step step_;
};

// `made` counts the hosts the factory built, which lets a test show that no window was opened.
struct Context {
  VekFrameHostKind kind = kVekHostOkCancel;
  Step step = nullptr;
  int made = 0;
};

VekFrameHost* MakeHost(VekSheetRecord* block, int count, void* context) {
  auto* c = static_cast<Context*>(context);
  ++c->made;
  return new TestHost(c->kind, block, count, c->step);
}

VekFrameRun RunOf(Context* c, VekFrameExitRule rule, int cancel) {
  VekFrameRun run;
  run.make = MakeHost;
  run.exit_code = rule;
  run.cancel_result = cancel;
  // A panel run, whose cancel result is kVekPanelCancel, expects exit code 1 when there is no file
  // argument; the OK/Cancel runs expect 0.
  run.no_argument_code = cancel == kVekPanelCancel ? 1 : 0;
  run.context = c;
  return run;
}

std::string g_box_text;
// Stands in for the message box: it records "caption|text" and answers OK at once, so no box
// blocks the host's loop.
int RecordBox(HWND, const char* text, const char* caption, UINT) {
  g_box_text = std::string(caption) + "|" + text;
  return IDOK;
}

class FrameRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    montest::UseRoot();
    RegisterTemplates();
    g_enter.clear();
    g_box_text.clear();
    Ui_SetMsgBoxResponder(RecordBox);
    dir_ = montest::RootDir() + "/frames";
    // Each test starts with an empty frames folder. TearDown also removes the ".moved" folder that
    // the rewrite test leaves behind.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    Ui_SetMsgBoxResponder(nullptr);
    std::filesystem::remove_all(dir_);
    std::filesystem::remove_all(dir_ + ".moved");
  }
  // A frame file of `records` sheet records named S1.. and `extra` bytes.
  std::string Frame(int records, int extra = 0) {
    std::vector<VekSheetRecord> r(records);
    std::memset(r.data(), 0, r.size() * sizeof(VekSheetRecord));
    for (int i = 0; i < records; ++i) VekSheet_SetSheetName(&r[i], ("S" + std::to_string(i + 1)).c_str());
    std::ofstream out(dir_ + "/FRAME.WF", std::ios::binary);
    out.write(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(VekSheetRecord));
    out << std::string(extra, 'x');
    return dir_ + "/FRAME.WF";
  }
  std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  int Run(const std::string& path, const VekFrameRun& run) {
    std::string arg = path;
    // argc is 4: the tool name, the frame path, "1" and "/Hp:0".
    char* argv[] = {const_cast<char*>("tool"), arg.data(), const_cast<char*>("1"), const_cast<char*>("/Hp:0"), nullptr};
    return VekFrame_RunTool(4, argv, run);
  }
  std::string dir_;
};

// Record 1 is edited before OK and before Cancel alike. Only an OK result may bring "EDITED" to
// disk; after Cancel the file must still say "S2".
void PressOk(TestHost* host) {
  // The dialog edited the work copy before OK.
  VekSheet_SetSheetName(host->EditedRecord(1), "EDITED");
  PostMessageA(host->GetHwnd(), WM_COMMAND, IDOK, 0);
}
void PressCancel(TestHost* host) {
  VekSheet_SetSheetName(host->EditedRecord(1), "EDITED");
  PostMessageA(host->GetHwnd(), WM_COMMAND, IDCANCEL, 0);
}
void SystemClose(TestHost* host) { PostMessageA(host->GetHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }
template <int id>
void Panel(TestHost* host) {
  PostMessageA(host->GetHwnd(), WM_COMMAND, id, 0);
}

// The sheet name is read as the string starting at byte 81 of a 3210-byte record.
std::string NameOf(const std::vector<char>& bytes, int record) {
  return std::string(bytes.data() + record * 3210 + 81);
}

}  // namespace

// ExitOkIs1 gives 1 for OK and 0 for Cancel or a close, and ExitOkIs0 swaps these. ExitPanel
// passes on the host's own result. For the panel host, commands 100..102 become the exit code, and
// a system close gives the cancel result 100. Panel steps edit nothing, so their files keep "S2".
TEST_F(FrameRoad, ResultsAndExitCodesOfBothHosts) {
  struct Case { VekFrameHostKind kind; Step step; VekFrameExitRule rule; int cancel; int exit; const char* name1; };
  for (Case c : {Case{kVekHostOkCancel, PressOk, VekFrame_ExitOkIs1, 2, 1, "EDITED"},
                 Case{kVekHostOkCancel, PressCancel, VekFrame_ExitOkIs1, 2, 0, "S2"},
                 Case{kVekHostOkCancel, SystemClose, VekFrame_ExitOkIs1, 2, 0, "S2"},
                 Case{kVekHostOkCancel, PressOk, VekFrame_ExitOkIs0, 2, 0, "EDITED"},
                 Case{kVekHostOkCancel, PressCancel, VekFrame_ExitOkIs0, 2, 1, "S2"},
                 // The host's own results, passed on as they are: OK 1, Cancel 2, system close 0.
                 Case{kVekHostOkCancel, PressOk, VekFrame_ExitPanel, 2, 1, "EDITED"},
                 Case{kVekHostOkCancel, PressCancel, VekFrame_ExitPanel, 2, 2, "S2"},
                 Case{kVekHostOkCancel, SystemClose, VekFrame_ExitPanel, 2, 0, "S2"},
                 Case{kVekHostPanel, Panel<100>, VekFrame_ExitPanel, 100, 100, "S2"},
                 Case{kVekHostPanel, Panel<101>, VekFrame_ExitPanel, 100, 101, "S2"},
                 Case{kVekHostPanel, Panel<102>, VekFrame_ExitPanel, 100, 102, "S2"},
                 Case{kVekHostPanel, SystemClose, VekFrame_ExitPanel, 100, 100, "S2"}}) {
    Context context{c.kind, c.step};
    const std::string path = Frame(3);
    EXPECT_EQ(Run(path, RunOf(&context, c.rule, c.cancel)), c.exit);
    const std::vector<char> bytes = Bytes(path);
    ASSERT_EQ(bytes.size(), 3u * 3210);
    EXPECT_EQ(NameOf(bytes, 1), c.name1);
    // Each record's last four bytes (3206..3209) must be zero in the file that was written back.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(bytes.data() + i * 3210 + 3206, "\0\0\0\0", 4), 0);
    // Once the run ends, no frame host may remain.
    EXPECT_EQ(VekFrame_Get(), nullptr);
  }
}

TEST_F(FrameRoad, RecordsAreLinkedInOrderWhileTheHostRuns) {
  static int names = 0;
  // The lambda captures nothing so that it converts to a Step function pointer; that is why it
  // writes its count to a static variable.
  Context context{kVekHostOkCancel, [](TestHost* host) {
                    names = 0;
                    for (const VekSheetRecord* r = host->Block(); r; r = VekSheet_Next(r)) ++names;
                    PostMessageA(host->GetHwnd(), WM_COMMAND, IDCANCEL, 0);
                  }};
  struct Case { int records, extra, count; };
  // The record counts follow the same rounding as the frame file. Even after Cancel the file is
  // written back as whole records: 3 + 1700 bytes becomes 4 × 3210, and 3 + 1000 becomes 3 × 3210.
  for (Case c : {Case{3, 0, 3}, Case{3, 1700, 4}, Case{3, 1000, 3}}) {
    Run(Frame(c.records, c.extra), RunOf(&context, VekFrame_ExitOkIs1, 2));
    EXPECT_EQ(names, c.count);
    EXPECT_EQ(Bytes(dir_ + "/FRAME.WF").size(), size_t(c.count) * 3210);
  }
}

// With no argument the run returns no_argument_code. A file without one whole record, or a missing
// file, returns 0: the short file is left untouched, the missing one is not created, and no host
// is made.
TEST_F(FrameRoad, NoArgumentOrNoWholeRecordOpensNothing) {
  Context context{kVekHostOkCancel, PressOk};
  char* argv[] = {const_cast<char*>("tool"), nullptr};
  EXPECT_EQ(VekFrame_RunTool(1, argv, RunOf(&context, VekFrame_ExitOkIs1, 2)), 0);
  EXPECT_EQ(VekFrame_RunTool(1, argv, RunOf(&context, VekFrame_ExitPanel, 100)), 1);
  std::ofstream(dir_ + "/SHORT.WF", std::ios::binary) << std::string(1000, 'q');
  EXPECT_EQ(Run(dir_ + "/SHORT.WF", RunOf(&context, VekFrame_ExitOkIs1, 2)), 0);
  EXPECT_EQ(Bytes(dir_ + "/SHORT.WF"), std::vector<char>(1000, 'q'));
  EXPECT_EQ(Run(dir_ + "/MISSING.WF", RunOf(&context, VekFrame_ExitPanel, 100)), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/MISSING.WF"));
  EXPECT_EQ(context.made, 0);
}

TEST_F(FrameRoad, ASecondOpenGivesTheCountAndOpensNothing) {
  static int second = -1;
  static Context* outer = nullptr;
  Context context{kVekHostOkCancel, [](TestHost* host) {
                    // A second open while a host runs returns the count it was given (7) and
                    // builds no host, so `made` stays 1.
                    second = VekFrame_OpenWindow(host->Block(), 7, RunOf(outer, VekFrame_ExitOkIs1, 2));
                    PostMessageA(host->GetHwnd(), WM_COMMAND, IDCANCEL, 0);
                  }};
  outer = &context;
  Run(Frame(2), RunOf(&context, VekFrame_ExitOkIs1, 2));
  EXPECT_EQ(second, 7);
  EXPECT_EQ(context.made, 1);
}

TEST_F(FrameRoad, EnterReachesOnlyTheEnterTargetAndTheSheetListSelects) {
  static HWND main_dialog = 0, other = 0;
  static LPARAM chosen = 0;
  Context context{kVekHostOkCancel, [](TestHost* host) {
                    main_dialog = host->GetChildDialog(1);
                    other = host->GetChildDialog(2);
                    // The first Enter goes to the main dialog, which is the default target. After
                    // SetEnterTarget(other), which returns `other`, the second Enter goes only
                    // there, so each dialog counts exactly one.
                    SendMessageA(host->GetHwnd(), WM_COMMAND, kVekCmdEnter, 0);
                    EXPECT_EQ(VekFrame_SetEnterTarget(other), other);
                    SendMessageA(host->GetHwnd(), WM_COMMAND, kVekCmdEnter, 0);
                    EXPECT_EQ(host->GetSheetCombo()->GetCurData(), 1);
                    // CB_SETCURSEL sends no notification, so the test sends the CBN_SELCHANGE
                    // command itself; that makes the current sheet 2, while the list started at 1.
                    SendMessageA(host->GetSheetCombo()->GetHwnd(), CB_SETCURSEL, 2, 0);
                    SendMessageA(host->GetHwnd(), WM_COMMAND, MAKEWPARAM(kVekSheetComboId, CBN_SELCHANGE),
                                 static_cast<LPARAM>(host->GetSheetCombo()->GetHwnd()));
                    chosen = host->Current();
                    PostMessageA(host->GetHwnd(), WM_COMMAND, IDCANCEL, 0);
                  }};
  Run(Frame(3), RunOf(&context, VekFrame_ExitOkIs1, 2));
  EXPECT_EQ(g_enter[main_dialog], 1);
  EXPECT_EQ(g_enter[other], 1);
  EXPECT_EQ(chosen, 2);
}

TEST_F(FrameRoad, SubDialogRoadGreysAndRestoresCloseButtonsAndSheetList) {
  Context context{kVekHostOkCancel, [](TestHost* host) {
                    HWND main_dialog = host->GetChildDialog(1);
                    HMENU system = GetSystemMenu(host->GetHwnd(), FALSE);
                    auto closeGreyed = [&] { return (GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0; };
                    // Opening a sub-dialog greys the system Close item and disables the main
                    // dialog, the host buttons and the sheet list. It moves the Enter target, and
                    // the monitor's notify window when a monitor exists, to the sub-dialog.
                    // Closing the sub-dialog undoes all of this.
                    HWND sub = VekFrame_SubDialogOpen(main_dialog, kSubTemplate, RecordingDialog, 0);
                    ASSERT_NE(sub, 0u);
                    EXPECT_TRUE(closeGreyed());
                    EXPECT_FALSE(IsWindowEnabled(main_dialog));
                    EXPECT_FALSE(IsWindowEnabled(host->FindButton(IDOK)->GetHwnd()));
                    EXPECT_FALSE(IsWindowEnabled(host->GetSheetCombo()->GetHwnd()));
                    EXPECT_EQ(host->EnterTarget(), sub);
                    EXPECT_EQ(Mon_GetNotifyWnd(WndMon_Get()), WndMon_Exists() ? sub : 0u);
                    VekFrame_SubDialogClose(main_dialog, sub);
                    EXPECT_FALSE(IsWindow(sub));
                    EXPECT_FALSE(closeGreyed());
                    EXPECT_TRUE(IsWindowEnabled(main_dialog));
                    EXPECT_TRUE(IsWindowEnabled(host->FindButton(IDCANCEL)->GetHwnd()));
                    EXPECT_TRUE(IsWindowEnabled(host->GetSheetCombo()->GetHwnd()));
                    EXPECT_EQ(host->EnterTarget(), main_dialog);
                    PostMessageA(host->GetHwnd(), WM_COMMAND, IDCANCEL, 0);
                  }};
  Run(Frame(1), RunOf(&context, VekFrame_ExitOkIs1, 2));
  // Without a host the dialog functions do nothing.
  EXPECT_EQ(VekFrame_GetChildDialog(1), 0u);
  EXPECT_EQ(VekFrame_EnableButtons(1), 0);
  EXPECT_EQ(VekFrame_SetEnterTarget(0), 0u);
  EXPECT_EQ(VekFrame_InfoBox(0, "%s", "x"), 0);
}

TEST_F(FrameRoad, InfoBoxIsCutTo512BytesOnACharacter) {
  Context context{kVekHostOkCancel, [](TestHost* host) {
                    const std::string long_text(300, 'a');
                    // 300 'a' plus 210 'b' make 510 bytes, followed by a double-byte character.
                    VekFrame_InfoBox(host->GetHwnd(), "%s%s表", long_text.c_str(), std::string(210, 'b').c_str());
                    PostMessageA(host->GetHwnd(), WM_COMMAND, IDCANCEL, 0);
                  }};
  Run(Frame(1), RunOf(&context, VekFrame_ExitOkIs1, 2));
  // The caption and the separator take the first 9 bytes of the recorded text.
  ASSERT_EQ(g_box_text.substr(0, 9), "お知らせ|");
  // 510 single bytes fit; the double-byte character would end at 512.
  EXPECT_EQ(g_box_text.size() - 9, 510u);
}

TEST_F(FrameRoad, ARewriteThatFailsKeepsTheOldFileAndGivesTheCancelCode) {
  static std::string folder;
  folder = dir_;
  Context context{kVekHostPanel, [](TestHost* host) {
                    // The frame file's folder goes away while the tool runs.
                    std::filesystem::rename(folder, folder + ".moved");
                    // The folder is gone when the direct panel command asks for the rewrite. The
                    // rewrite then fails: a box names the message and the path, the exit code is
                    // the cancel result 100, and the moved folder holds only the old, unchanged
                    // file.
                    PostMessageA(host->GetHwnd(), WM_COMMAND, kVekPanelDirect, 0);
                  }};
  const std::string path = Frame(2);
  const std::vector<char> before = Bytes(path);
  EXPECT_EQ(Run(path, RunOf(&context, VekFrame_ExitPanel, 100)), 100);
  EXPECT_NE(g_box_text.find("シート情報を書き込めません。"), std::string::npos);
  EXPECT_NE(g_box_text.find(path), std::string::npos);
  EXPECT_EQ(Bytes(dir_ + ".moved/FRAME.WF"), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ + ".moved"), {}), 1);
}
