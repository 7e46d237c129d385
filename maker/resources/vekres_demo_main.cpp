// vekres demo and vekres msgbox: windows an operator (or a black-box test
// driving the display) can use. Built into the vekres program only (the
// _main suffix keeps it out of the resource library, which never links X).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "maker/resources/vekres_demo.h"
#include "platform/kernel/text.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/present.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace {

// The dialog and the menu share the number 9001 but are registered as different kinds of template.
constexpr WORD kDemoDialog = 9001;
constexpr WORD kDemoMenu = 9001;
// Control ids used both in the template and by CodeName.
constexpr int kEdit = 101, kCombo = 102, kList = 103, kCheck = 104;
// Menu command ids; CodeName reports these as menu or accelerator commands, not as control
// notifications.
constexpr int kOpen = 201, kClose = 202;
// The SIGUSR1 handler only sets a flag; this 50 ms timer polls the flag on the dialog's own
// thread, where the snapshot is taken.
constexpr UINT_PTR kSignalTimer = 1;

// Written by the signal handler and read in WM_TIMER, so it is a volatile sig_atomic_t.
volatile std::sig_atomic_t g_snapshotAsked = 0;
std::string g_snapshotPath;

// Only the flag is set here, because very little may safely run inside a signal handler.
void OnUsr1(int) { g_snapshotAsked = 1; }

// Gives the printed name of a notification code for the log, or nullptr when the code is not known
// for that id, so the caller prints the number instead. For kOpen and kClose a code of 0 gives
// "menu" and any other code gives "accelerator".
const char* CodeName(int id, int code) {
  if (id == kOpen || id == kClose) return code == 0 ? "menu" : "accelerator";
  switch (id) {
    case IDOK:
    case IDCANCEL:
    case kCheck:
      return code == BN_CLICKED ? "BN_CLICKED" : code == BN_SETFOCUS ? "BN_SETFOCUS" : code == BN_KILLFOCUS ? "BN_KILLFOCUS" : nullptr;
    case kEdit:
      switch (code) {
        case EN_SETFOCUS: return "EN_SETFOCUS";
        case EN_KILLFOCUS: return "EN_KILLFOCUS";
        case EN_CHANGE: return "EN_CHANGE";
        case EN_UPDATE: return "EN_UPDATE";
        case EN_MAXTEXT: return "EN_MAXTEXT";
        default: return nullptr;
      }
    case kCombo:
      switch (code) {
        case CBN_SELCHANGE: return "CBN_SELCHANGE";
        case CBN_SETFOCUS: return "CBN_SETFOCUS";
        case CBN_KILLFOCUS: return "CBN_KILLFOCUS";
        case CBN_DROPDOWN: return "CBN_DROPDOWN";
        case CBN_CLOSEUP: return "CBN_CLOSEUP";
        case CBN_SELENDOK: return "CBN_SELENDOK";
        case CBN_SELENDCANCEL: return "CBN_SELENDCANCEL";
        default: return nullptr;
      }
    case kList:
      switch (code) {
        case LBN_SELCHANGE: return "LBN_SELCHANGE";
        case LBN_DBLCLK: return "LBN_DBLCLK";
        case LBN_SETFOCUS: return "LBN_SETFOCUS";
        case LBN_KILLFOCUS: return "LBN_KILLFOCUS";
        default: return nullptr;
      }
    default:
      return nullptr;
  }
}

// Registers the menu under kDemoMenu, which the template's Menu() refers to, and then the dialog
// under kDemoDialog, the id that CreateDialogParamA looks up in VekRes_Demo.
void RegisterDemo() {
  // MF_END marks the last item at each level: the popup is the only top-level item, and kClose
  // ends the popup's list.
  static const user::MenuTableItem menu[] = {
      {MF_POPUP | MF_END, 0, "ファイル(&F)"},
      {MF_STRING, kOpen, "開く(&O)"},
      {MF_STRING | MF_END, kClose, "閉じる(&C)"},
  };
  Ui_RegisterMenuTemplate(kKernelProgramModule, MAKEINTRESOURCEA(kDemoMenu), menu);
  auto block = user::DialogTemplateBuilder()
                   .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE | DS_MODALFRAME)
                   .Rect(40, 40, 220, 150)
                   .Font(9, "ＭＳ Ｐゴシック")
                   .Title("vek デモ")
                   .Menu(kDemoMenu)
                   .AddItem(kDlgAtomStatic, "名前(&N):", -1, SS_LEFT, 8, 10, 40, 10)
                   .AddItem(kDlgAtomEdit, "", kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 8, 100, 13)
                   .AddItem(kDlgAtomComboBox, "", kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 50, 26, 100, 60)
                   .AddItem(kDlgAtomListBox, "", kList, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 8, 44, 142, 50)
                   .AddItem(kDlgAtomButton, "確認する(&K)", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 8, 100, 100, 12)
                   .AddItem(kDlgAtomButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 160, 8, 50, 14)
                   .AddItem(kDlgAtomButton, "キャンセル", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 160, 26, 50, 14)
                   .Build();
  Ui_RegisterDialogTemplate(kKernelProgramModule, MAKEINTRESOURCEA(kDemoDialog), std::move(block));
}

// Prints the edit text as hex bytes, so the output stays ASCII whatever the text's encoding ("AB"
// gives "41 42"). It then prints the combo's current selection index.
void PrintOk(HWND dlg) {
  char text[64] = {};
  GetDlgItemTextA(dlg, kEdit, text, sizeof text);
  std::string hex;
  for (const char* p = text; *p; ++p) {
    char b[4];
    // b holds an optional space, two hex digits and the terminator.
    std::snprintf(b, sizeof b, "%s%02X", hex.empty() ? "" : " ", static_cast<unsigned char>(*p));
    hex += b;
  }
  std::printf("text %s\n", hex.c_str());
  std::printf("index %d\n", static_cast<int>(SendDlgItemMessageA(dlg, kCombo, CB_GETCURSEL, 0, 0)));
}

INT_PTR DemoProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      // Limits the edit to 40 characters.
      SendDlgItemMessageA(dlg, kEdit, EM_LIMITTEXT, 40, 0);
      // The combo and the list get the same three entries.
      for (const char* entry : {"赤", "緑", "青"}) {
        SendDlgItemMessageA(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        SendDlgItemMessageA(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
      }
      // Selects the first entry, so OK reports index 0 unless the user changes it.
      SendDlgItemMessageA(dlg, kCombo, CB_SETCURSEL, 0, 0);
      SetTimer(dlg, kSignalTimer, 50, nullptr);
      // Returning TRUE lets the dialog manager set the initial focus.
      return TRUE;
    }
    case WM_TIMER:
      if (wp == kSignalTimer && g_snapshotAsked) {
        g_snapshotAsked = 0;
        // With no snapshot path, ok is false, but a line is still printed, so a driver that sent
        // SIGUSR1 always gets an answer.
        bool ok = !g_snapshotPath.empty() && Ui_Snapshot(dlg, g_snapshotPath);
        Ui_PresentSync(dlg);
        std::printf(ok ? "snapshot\n" : "snapshot failed\n");
        std::fflush(stdout);
      }
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wp), code = HIWORD(wp);
      const char* name = CodeName(id, code);
      if (name) std::printf("WM_COMMAND id=%d code=%s\n", id, name);
      else std::printf("WM_COMMAND id=%d code=%d\n", id, code);
      // The OK details are printed before the quit message is posted, so they come before the
      // program exits.
      if (id == IDOK && code == BN_CLICKED) PrintOk(dlg);
      // Flushed at once so a driver reading the pipe sees each line as it happens.
      std::fflush(stdout);
      // Sets the exit code: OK gives 1, Cancel gives 2 and the Close menu item gives 0.
      if (code == BN_CLICKED || code == 0) {
        if (id == IDOK) PostQuitMessage(1);
        else if (id == IDCANCEL) PostQuitMessage(2);
        else if (id == kClose) PostQuitMessage(0);
      }
      return TRUE;
    }
    // Closing from the system menu counts as Cancel.
    case WM_CLOSE:
      PostQuitMessage(2);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int VekRes_Demo(const std::string& snapshotPath) {
  // Kept in a global so the WM_TIMER branch of DemoProc can reach it.
  g_snapshotPath = snapshotPath;
  // The handler is installed before the dialog exists; a signal that arrives early is acted on at
  // the first timer tick.
  std::signal(SIGUSR1, OnUsr1);
  RegisterDemo();
  HWND dlg = CreateDialogParamA(0, MAKEINTRESOURCEA(kDemoDialog), 0, DemoProc, 0);
  if (!dlg) {
    std::fprintf(stderr, "vekres: the demo dialog could not be made\n");
    // 3 separates "could not show" from the answer codes 0, 1 and 2.
    return 3;
  }
  // The first picture is painted now, so "shown" means the operator sees it.
  Ui_PaintTree(dlg, 0);
  Ui_PresentSync(dlg);
  // This is the line a driver waits for before it acts on the window.
  std::printf("shown %u\n", Ui_DisplayWindow(dlg));
  std::fflush(stdout);
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    // IsDialogMessageA handles the dialog's keyboard navigation, such as Tab, Enter and Esc, so
    // those messages skip the normal dispatch.
    if (IsDialogMessageA(dlg, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  DestroyWindow(dlg);
  // When GetMessageA returns 0, msg.wParam holds the code given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}

int VekRes_MessageBox(const char* text, const char* type) {
  struct Kind {
    const char* name;
    UINT type;
  } kinds[] = {{"OK", MB_OK},           {"OKCANCEL", MB_OKCANCEL}, {"YESNO", MB_YESNO},
               {"YESNOCANCEL", MB_YESNOCANCEL}, {"RETRYCANCEL", MB_RETRYCANCEL}, {"ABORTRETRYIGNORE", MB_ABORTRETRYIGNORE}};
  UINT boxType = 0;
  bool known = false;
  // The type is matched without regard to case, so "yesno" selects MB_YESNO.
  for (const Kind& k : kinds) {
    if (Kernel_EqualNoCase(type, k.name)) {
      boxType = k.type;
      known = true;
    }
  }
  // -1 leaves the error message to the caller; main turns it into a usage error.
  if (!known) return -1;
  int answer = MessageBoxA(0, text, "vek", boxType);
  // Any answer not listed below prints as "none".
  const char* said = "none";
  switch (answer) {
    case IDOK: said = "ok"; break;
    case IDCANCEL: said = "cancel"; break;
    case IDYES: said = "yes"; break;
    case IDNO: said = "no"; break;
    case IDABORT: said = "abort"; break;
    case IDRETRY: said = "retry"; break;
    case IDIGNORE: said = "ignore"; break;
    default: break;
  }
  std::printf("%s\n", said);
  // Returns 0 whatever the answer; the answer goes only to stdout.
  return 0;
}
