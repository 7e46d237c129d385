// The script runner on a real host: steps by control id in the main
// dialog, a sub-dialog and a modal dialog, list picks, message boxes,
// status messages through the device link, and the Cancel road of a step
// that fails.
#include "tools/toolscript/toolscript.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/modules.h"
#include "platform/user/choose_color.h"
#include "platform/kernel/system.h"
#include "platform/user/commctrl.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "tools/devlink/devlink.h"
#include "tools/frame/frame_host.h"
#include "tools/controls/spin.h"
#include "tools/controls/trackbar.h"
#include "tools/frame/std_sheet_dialog.h"
#include "tools/monitor/tests/monitor_fixture.h"

namespace {

// Scripts can name a control inside a given dialog as TEMPLATE.ID: "31202.501" is the sub-dialog's
// edit and "31201.501" the main dialog's edit.
constexpr int kMainTemplate = 31201;
constexpr int kSubTemplate = 31202;
// Scripts address controls by these numbers, as in "click=504". The slider and up-down are not in
// the template; MainProc creates them at WM_INITDIALOG.
enum : int {
  kIdEdit = 501,
  kIdList = 502,
  kIdCombo = 503,
  kIdModal = 504,
  kIdSub = 505,
  kIdBoxes = 506,
  kIdDisabled = 507,
  kIdSlider = 508,
  kIdSpinEdit = 509,
  kIdSpin = 510,
  kIdColours = 511,
};
// The same machine number is given to Dev_to_MainLink and ToolScript_SetDeviceLink, so digitize
// and status steps reach this dialog's watch.
constexpr int kMachine = 102;

// What the dialogs saw.
struct Seen {
  // -1 means no selection change was heard, which lets a test prove that a select step never ran.
  long list_data = -1, combo_data = -1;
  // Counts WM_CHAR 13 (Enter) reaching the main dialog procedure.
  int enters = 0;
  // MessageBoxA results in the order the boxes closed.
  std::vector<int> boxes;
  std::vector<long> colours;  // rgbResult after OK, -1 after Cancel
  // Only read states that carry a coordinate code add a point here.
  std::vector<std::pair<double, double>> points;
  // Every status state except watch-end, in the order it arrived.
  std::vector<int> states;
  // Filled by StdSheet_Proc through the modal dialog's lParam.
  VekPaperDesc paper{};
  std::vector<std::pair<int, int>> slides;  // (TB_ code, position) as the dialog heard them
  std::vector<int> deltas;                  // the up-down's UDN_DELTAPOS steps
  int slider_end = -1, spin_end = -1;       // the positions when the dialog closed
};
// The dialog procedures have no context of their own, so they report here. SetUp resets it, and
// the looping tests reset it again before each case.
Seen g_seen;
// Handle of the open sub-dialog, or 0 once SubProc has closed it.
HWND g_sub = 0;

// Scripts and what the steps print are UTF-8, unlike the suite's literals.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Reads the selection's index, then the item data MainProc stored there. A test therefore sees 5,
// 7 or 9, never the index.
long selectedData(HWND dialog, int id, bool combo) {
  HWND control = GetDlgItem(dialog, id);
  const LRESULT index = SendMessageA(control, combo ? UINT{CB_GETCURSEL} : UINT{LB_GETCURSEL}, 0, 0);
  return long(SendMessageA(control, combo ? UINT{CB_GETITEMDATA} : UINT{LB_GETITEMDATA}, WPARAM(index), 0));
}

INT_PTR SubProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  // After "click=505", a bare "show=501" finds this text because the sub-dialog is the newest.
  if (msg == WM_INITDIALOG) SetDlgItemTextA(dialog, kIdEdit, "in the sub-dialog");
  // The close box and the Cancel button (id 2, the "click=31202.2" step) both close the sub-dialog
  // through the frame and clear g_sub.
  if (msg == WM_CLOSE || (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL)) {
    VekFrame_SubDialogClose(VekFrame_GetChildDialog(1), dialog);
    g_sub = 0;
    return TRUE;
  }
  // TRUE only for WM_INITDIALOG, which lets the dialog manager set the first focus. Everything
  // else is left unhandled.
  return msg == WM_INITDIALOG;
}

INT_PTR MainProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetDlgItemTextA(dialog, kIdEdit, "in the main dialog");
      HWND list = GetDlgItem(dialog, kIdList), combo = GetDlgItem(dialog, kIdCombo);
      // The data differ from the indexes 0..2. "select=502:#1" (index) and "select=503:7" (data)
      // therefore both land on data 7, and a test can tell which rule picked it.
      const long data[] = {5, 7, 9};
      for (int i = 0; i < 3; ++i) {
        const std::string text = "entry " + std::to_string(i);
        // LB_ADDSTRING returns the new entry's index, which is used directly to attach the data.
        SendMessageA(list, LB_SETITEMDATA, WPARAM(SendMessageA(list, LB_ADDSTRING, 0, LPARAM(text.c_str()))), data[i]);
        SendMessageA(combo, CB_SETITEMDATA, WPARAM(SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(text.c_str()))), data[i]);
      }
      // Greyed, so "click=507" fails with "control disabled" and "wait=507" times out.
      EnableWindow(GetDlgItem(dialog, kIdDisabled), FALSE);
      // Range 0..100 starting at 50. Untouched runs expect 50, and "slider=508:101" is refused as
      // outside 0..100.
      HWND slider = Ctl_TrackbarCreate(0, dialog, kIdSlider);
      MoveWindow(slider, 4, 170, 179, 20, TRUE);
      SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
      Ctl_TrackbarSetPos(slider, 50);
      // Range 2..10 starting at 4. Two ups give 6; three downs go 3, 2 and then wrap round to 10.
      HWND spin = Ctl_SpinCreate(0, GetDlgItem(dialog, kIdSpinEdit), kIdSpin);
      Ctl_SpinSetRange(spin, 2, 10);
      Ctl_SpinSetPos(spin, 4);
      // Without this link and watch, status messages from digitize and status steps would never
      // reach the dialog as kDevStatusWindowMessage. WM_CLOSE closes the link.
      Dev_to_MainLink(kMachine, kDevListenerPaperTool);
      Dev_to_MainWatchAttach(dialog);
      return TRUE;
    }
    // Each scroll code is kept with the thumb's position at that moment. The drag test looks for
    // TB_THUMBPOSITION 37 among them and TB_ENDTRACK last.
    case WM_HSCROLL:
      if (GetDlgCtrlID(HWND(lp)) == kIdSlider)
        g_seen.slides.emplace_back(int(LOWORD(wp)), Ctl_TrackbarGetPos(HWND(lp)));
      return TRUE;
    // Returning FALSE leaves the notification unanswered, so the delta is not refused and the
    // position moves.
    case WM_NOTIFY: {
      const NMUPDOWN* nm = reinterpret_cast<const NMUPDOWN*>(lp);
      if (nm->hdr.idFrom == kIdSpin && nm->hdr.code == UDN_DELTAPOS) g_seen.deltas.push_back(nm->iDelta);
      return FALSE;
    }
    // Both "key=501:enter" (into the edit) and a bare "key=enter" must end here; the test expects
    // 2.
    case WM_CHAR:
      if (wp == 13) ++g_seen.enters;
      return TRUE;
    // Watch-end is skipped, so "digitize=…;status=3" leaves exactly {kDevStateRead, 3}.
    case kDevStatusWindowMessage: {
      const DevStatusMsg* status = DevStatus_FromLParam(lp);
      if (status->state == kDevStateWatchEnd) return TRUE;
      g_seen.states.push_back(status->state);
      // The record is packed: its doubles are read by value.
      const double x = status->read_x, y = status->read_y;
      if (status->state == kDevStateRead && status->code == kDevCodeCoordinate) g_seen.points.emplace_back(x, y);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == kIdList && HIWORD(wp) == LBN_SELCHANGE) g_seen.list_data = selectedData(dialog, kIdList, false);
      if (LOWORD(wp) == kIdCombo && HIWORD(wp) == CBN_SELCHANGE) g_seen.combo_data = selectedData(dialog, kIdCombo, true);
      // The standard sheet dialog runs modally with g_seen.paper as its parameter. While it is
      // open, the script's next clicks find its controls first.
      if (LOWORD(wp) == kIdModal)
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kStdSheetTemplate), dialog, StdSheet_Proc,
                        reinterpret_cast<LPARAM>(&g_seen.paper));
      // Opens the modeless sub-dialog through the frame, so later steps can reach it and the
      // dialog behind it.
      if (LOWORD(wp) == kIdSub) g_sub = VekFrame_SubDialogOpen(dialog, kSubTemplate, SubProc, 0);
      // Two boxes from one command. A "msgbox=" step answers only the first; the second falls to
      // VEK_MSGBOX, which the test sets to "cancel".
      if (LOWORD(wp) == kIdBoxes)
        for (int i = 0; i < 2; ++i) g_seen.boxes.push_back(MessageBoxA(dialog, "question", "確認", MB_OKCANCEL));
      // Two colour dialogs, each starting at RGB(1,1,1). On OK the chosen colour is recorded, on
      // Cancel -1. The "color=" step answers only the first; the second waits for "click=2".
      if (LOWORD(wp) == kIdColours)
        for (int i = 0; i < 2; ++i) {
          CHOOSECOLORA cc{};
          cc.lStructSize = sizeof cc;
          cc.hwndOwner = dialog;
          cc.rgbResult = RGB(1, 1, 1);
          cc.Flags = CC_RGBINIT | CC_FULLOPEN;
          g_seen.colours.push_back(ChooseColor(&cc) ? long(cc.rgbResult) : -1);
        }
      return TRUE;
    // The final positions are read before the controls are destroyed, so tests see where the
    // slider and up-down ended.
    case WM_DESTROY:
      g_seen.slider_end = Ctl_TrackbarGetPos(GetDlgItem(dialog, kIdSlider));
      g_seen.spin_end = Ctl_SpinGetPos(GetDlgItem(dialog, kIdSpin));
      return FALSE;
    case WM_CLOSE:
      // Closes the device link opened at WM_INITDIALOG.
      Dev_to_MainClose(kMachine, kDevListenerPaperTool);
      return TRUE;
    default:
      return FALSE;
  }
}

// Both dialogs are built in memory and registered under the program's module, so lookups by id
// find them. The standard sheet's template is registered too, for the modal button. SetUp runs
// this for every test.
void RegisterTemplates() {
  HMODULE program = GetModuleHandleA(nullptr);
  const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
  // The main dialog is a child placed inside the host; the sub-dialog is a captioned popup of its
  // own.
  auto main = user::DialogTemplateBuilder()
                  .Style(WS_CHILD | WS_VISIBLE)
                  .Rect(0, 0, 200, 120)
                  .Font(9, "ＭＳ ゴシック")
                  .Title("")
                  .AddItem(kDlgAtomEdit, "", kIdEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 4, 100, 12)
                  .AddItem(kDlgAtomListBox, "", kIdList, WS_BORDER | LBS_NOTIFY, 4, 20, 60, 40)
                  .AddItem(kDlgAtomComboBox, "", kIdCombo, CBS_DROPDOWNLIST, 70, 20, 60, 60)
                  .AddItem(kDlgAtomButton, "modal", kIdModal, button, 4, 64, 40, 12)
                  .AddItem(kDlgAtomButton, "sub", kIdSub, button, 50, 64, 40, 12)
                  .AddItem(kDlgAtomButton, "boxes", kIdBoxes, button, 96, 64, 40, 12)
                  .AddItem(kDlgAtomButton, "greyed", kIdDisabled, button, 142, 64, 40, 12)
                  .AddItem(kDlgAtomButton, "colours", kIdColours, button, 188, 64, 40, 12)
                  .AddItem(kDlgAtomEdit, "", kIdSpinEdit, WS_BORDER | WS_TABSTOP, 4, 80, 30, 12)
                  .Build();
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kMainTemplate), std::move(main));
  // Its button has id IDCANCEL, so SubProc closes on it.
  auto sub = user::DialogTemplateBuilder()
                 .Style(WS_POPUP | WS_CAPTION | WS_VISIBLE)
                 .Rect(0, 0, 120, 40)
                 .Font(9, "ＭＳ ゴシック")
                 .Title("sub")
                 .AddItem(kDlgAtomEdit, "", kIdEdit, WS_BORDER | WS_TABSTOP, 4, 4, 100, 12)
                 .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 4, 20, 40, 12)
                 .Build();
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kSubTemplate), std::move(sub));
  StdSheet_RegisterTemplate();
}

// A frame host with OK and Cancel buttons. The main dialog sits at (10, 300), and the script text
// is attached to the host window before the run starts.
class ScriptHost : public VekFrameHost {
 public:
  ScriptHost(VekSheetRecord* block, int count, const std::string& script)
      : VekFrameHost("script test", "VekScriptTestProp", kVekHostOkCancel, block, count) {
    AddMainDialog(MainProc, kMainTemplate, POINT{10, 300});
    AddHostButtons();
    ToolScript_AttachText(GetHwnd(), 2, script);
  }
};

// Carries the script through VekFrameRun's untyped context pointer to MakeHost.
struct Context {
  std::string script;
};

// Casts the context back to the Context that Run built on its stack, which lives until
// VekFrame_RunTool returns.
VekFrameHost* MakeHost(VekSheetRecord* block, int count, void* context) {
  return new ScriptHost(block, count, static_cast<Context*>(context)->script);
}

class ToolScriptRun : public ::testing::Test {
 protected:
  // Each test gets a fresh template registration, an empty g_seen and a frame file of one zeroed
  // VekSheetRecord for the tool to open.
  void SetUp() override {
    montest::UseRoot();
    RegisterTemplates();
    g_seen = Seen{};
    dir_ = montest::RootDir() + "/script";
    std::filesystem::create_directories(dir_);
    VekSheetRecord record;
    std::memset(&record, 0, sizeof record);
    std::ofstream(dir_ + "/FRAME.WF", std::ios::binary).write(reinterpret_cast<const char*>(&record), sizeof record);
  }
  // Also unsets VEK_MSGBOX, which the message-box test leaves set.
  void TearDown() override {
    ToolScript_Reset();
    unsetenv("VEK_MSGBOX");
    std::filesystem::remove_all(dir_);
  }
  // The host's result: 1 OK, 2 Cancel, 0 closed.
  int Run(const std::string& script, bool device_link = true) {
    // Clears any steps and checks from a previous run. The 100 ms wait limit is what the "timed
    // out after 0.1 s" lines report.
    ToolScript_Reset();
    ToolScript_SetWaitLimit(100);
    // Without the link, a digitize step fails with "the tool has no device link".
    if (device_link) ToolScript_SetDeviceLink(kMachine, kDevListenerPaperTool);
    Context context{script};
    VekFrameRun run;
    run.make = MakeHost;
    // The panel's result comes back as the exit code: 1 OK, 2 Cancel, 0 closed.
    run.exit_code = VekFrame_ExitPanel;  // the result itself
    run.context = &context;
    std::string path = dir_ + "/FRAME.WF";
    // Program name, then the frame path, as on a command line. The path lives in a local string so
    // argv can point at mutable data.
    char* argv[] = {const_cast<char*>("tool"), path.data(), nullptr};
    return VekFrame_RunTool(2, argv, run);
  }
  std::string dir_;
};

TEST_F(ToolScriptRun, AFailingStepSaysWhyDropsTheRestAndCancels) {
  struct Case {
    const char* script;
    const char* line;
    bool device_link;
  };
  const Case cases[] = {
      {"click=504x;ok", "toolscript: step 1 'click=504x': not a control id: 504x", true},
      {"select=502:#0;frob=1;ok", "toolscript: step 2 'frob=1': unknown step", true},
      {"click=999;ok", "toolscript: step 1 'click=999': no control 999", true},
      {"click=507;ok", "toolscript: step 1 'click=507': control disabled: 507", true},
      {"wait=507;ok", "toolscript: step 1 'wait=507': timed out after 0.1 s (control disabled)", true},
      {"wait=31299.1;ok", "toolscript: step 1 'wait=31299.1': timed out after 0.1 s (no open dialog 31299)", true},
      {"digitize=1:2;ok", "toolscript: step 1 'digitize=1:2': the tool has no device link", false},
      {"@/nonexistent/steps.txt", "toolscript: step 1 '@/nonexistent/steps.txt': cannot read the script file "
                                  "/nonexistent/steps.txt", true},
  };
  // Each failing script must end in Cancel (2), print its reason as a whole stderr line and leave
  // the runner stopped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    g_seen = Seen{};
    testing::internal::CaptureStderr();
    const int result = Run(c.script, c.device_link);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 2);
    // The trailing newline makes the match end exactly at the line's end.
    EXPECT_NE(err.find(std::string(c.line) + "\n"), std::string::npos) << err;
    EXPECT_FALSE(ToolScript_Running());
  }
  // The steps after the failing one are not run.
  EXPECT_EQ(Run("frob;select=502:#2;ok"), 2);
  // Still -1: the select step after the unknown "frob" never ran.
  EXPECT_EQ(g_seen.list_data, -1);
}

TEST_F(ToolScriptRun, SelectsByIndexAndByItemData) {
  EXPECT_EQ(Run("select=502:#1;select=503:7;ok"), 1);
  EXPECT_EQ(g_seen.list_data, 7);   // the second entry
  EXPECT_EQ(g_seen.combo_data, 7);  // the entry with data 7
  // No entry carries data 8, and index 3 is past the last of three entries, so both runs cancel.
  EXPECT_EQ(Run("select=503:8;ok"), 2);
  EXPECT_EQ(Run("select=502:#3;ok"), 2);
}

TEST_F(ToolScriptRun, ShowsTextsAndReachesADialogBehindTheNewest) {
  testing::internal::CaptureStdout();
  // Shows the edit, opens the sub-dialog, waits for its edit, shows the newest dialog's 501, then
  // the main dialog's 501 by template id, then the combo's entries, and finally closes the
  // sub-dialog and the host.
  const int result = Run(U8(u8"type=501:寸法 12;") + "show=501;click=505;wait=31202.501;show=501;show=31201.501;show=503;"
                         "click=31202.2;close");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 0);  // closed through the system menu
  // After the trace lines of the machine the test root does not define.
  const std::string shown = U8(u8"501=寸法 12\n501=in the sub-dialog\n31201.501=寸法 12\n") +
                            "503[0]=entry 0\n503[1]=entry 1\n503[2]=entry 2\n";
  // Only the tail is compared, because stdout begins with trace lines.
  ASSERT_GE(out.size(), shown.size());
  EXPECT_EQ(out.substr(out.size() - shown.size()), shown);
}

TEST_F(ToolScriptRun, StepsAnswerAModalDialog) {
  // The modal dialog's own OK (1) is found before the host's.
  EXPECT_EQ(Run("click=504;click=2103;click=2115;click=1;ok"), 1);
  EXPECT_EQ(g_seen.paper.paper_kind, 2);  // A series
  EXPECT_EQ(g_seen.paper.size.series.number, 2);
  EXPECT_EQ(g_seen.paper.size.series.orientation, 1);
}

TEST_F(ToolScriptRun, AnswersOnlyTheNextMessageBox) {
  setenv("VEK_MSGBOX", "cancel", 1);
  // "msgbox=ok" answers the first box; the second takes VEK_MSGBOX's cancel.
  EXPECT_EQ(Run("msgbox=ok;click=506;ok"), 1);
  EXPECT_EQ(g_seen.boxes, (std::vector<int>{IDOK, IDCANCEL}));
}

TEST_F(ToolScriptRun, AnswersOnlyTheNextColourDialog) {
  // The second dialog is left to the steps after: its Cancel.
  EXPECT_EQ(Run("color=0,128,255;click=511;click=2;ok"), 1);
  EXPECT_EQ(g_seen.colours, (std::vector<long>{long(RGB(0, 128, 255)), -1}));
  // Too few parts, a part above 255, non-numbers and too many parts all cancel the run.
  for (const char* bad : {"color=0,128", "color=0,256,0", "color=a,b,c", "color=1,2,3,4"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Run(std::string(bad) + ";ok"), 2);
  }
}

TEST_F(ToolScriptRun, EnterGoesToTheEnterTarget) {
  EXPECT_EQ(Run("key=501:enter;key=enter;ok"), 1);
  EXPECT_EQ(g_seen.enters, 2);
}

TEST_F(ToolScriptRun, StatusMessagesReachTheWatchedDialog) {
  // The run is cancelled on purpose; what matters is what the watched dialog received.
  EXPECT_EQ(Run("digitize=12.5:7.25;status=3;cancel"), 2);
  ASSERT_EQ(g_seen.points.size(), 1u);
  EXPECT_EQ(g_seen.points[0], std::make_pair(12.5, 7.25));
  EXPECT_EQ(g_seen.states, (std::vector<int>{kDevStateRead, 3}));
}

TEST_F(ToolScriptRun, StepsComeFromAFileOneALine) {
  // The file has a CRLF line ending, a blank line and leading spaces. Index 2 picks list data 9
  // and index 0 picks combo data 5.
  std::ofstream(dir_ + "/steps.txt") << "select=502:#2\r\n\n  select=503:#0\nok\n";
  EXPECT_EQ(Run("@" + dir_ + "/steps.txt"), 1);
  EXPECT_EQ(g_seen.list_data, 9);
  EXPECT_EQ(g_seen.combo_data, 5);
}

// The slider is dragged and the up-down pressed as by a hand: the dialog
// hears the controls' own notifications, and the up-down wraps at its end.
TEST_F(ToolScriptRun, SliderAndUpDownMoveAsAnOperatorMovesThem) {
  struct Case {
    const char* script;
    int slider, spin;
    std::vector<int> deltas;
  };
  // Each case gives the slider's and up-down's end positions and the deltas heard. Untouched
  // controls keep 50 and 4.
  const Case cases[] = {
      {"slider=508:37;ok", 37, 4, {}},
      {"slider=508:0;slider=508:100;ok", 100, 4, {}},
      {"spin=510:up;spin=510:up;ok", 50, 6, {1, 1}},
      {"spin=510:down;spin=510:down;spin=510:down;ok", 50, 10, {-1, -1, -1}},  // 4, 3, 2, then round to 10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    g_seen = Seen{};
    // All of these runs must end in OK.
    EXPECT_EQ(Run(c.script), 1);
    EXPECT_EQ(g_seen.slider_end, c.slider);
    EXPECT_EQ(g_seen.spin_end, c.spin);
    EXPECT_EQ(g_seen.deltas, c.deltas);
  }
  // A drag ends with the thumb's position and the end of the track.
  g_seen = Seen{};
  ASSERT_EQ(Run("slider=508:37;ok"), 1);
  ASSERT_GE(g_seen.slides.size(), 2u);
  // TB_ENDTRACK must come last, still at position 37.
  EXPECT_EQ(g_seen.slides.back(), std::make_pair(int(TB_ENDTRACK), 37));
  EXPECT_NE(std::find(g_seen.slides.begin(), g_seen.slides.end(), std::make_pair(int(TB_THUMBPOSITION), 37)),
            g_seen.slides.end());
}

TEST_F(ToolScriptRun, MotionStepsRefuseWhatNoHandCanDo) {
  // Each bad motion step is the first step and fails with its own reason; the run cancels.
  const std::pair<const char*, const char*> cases[] = {
      {"slider=508:101;ok", "toolscript: step 1 'slider=508:101': position 101 outside 0..100"},
      {"slider=508;ok", "toolscript: step 1 'slider=508': expected ID:POS"},
      {"slider=501:3;ok", "toolscript: step 1 'slider=501:3': 501 is not a slider"},
      {"spin=510:left;ok", "toolscript: step 1 'spin=510:left': expected ID:up or ID:down"},
      {"spin=508:up;ok", "toolscript: step 1 'spin=508:up': 508 is not an up-down control"},
      {"sleep=20000;ok", "toolscript: step 1 'sleep=20000': too long: at most 10000 ms"},
      {"sleep=soon;ok", "toolscript: step 1 'sleep=soon': expected MS"},
  };
  for (const auto& [script, line] : cases) {
    SCOPED_TRACE(script);
    testing::internal::CaptureStderr();
    const int result = Run(script);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 2);
    EXPECT_NE(err.find(std::string(line) + "\n"), std::string::npos) << err;
  }
}

TEST_F(ToolScriptRun, SleepLetsTheToolRunAndThenGoesOn) {
  // The elapsed ticks show the run really waited 150 ms. The slider ending at 20 shows the steps
  // after the sleep still ran.
  const DWORD start = GetTickCount();
  EXPECT_EQ(Run("sleep=150;slider=508:20;ok"), 1);
  EXPECT_GE(GetTickCount() - start, 150u);
  EXPECT_EQ(g_seen.slider_end, 20);
}

}  // namespace
