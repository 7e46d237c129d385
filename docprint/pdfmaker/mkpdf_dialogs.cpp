// Dialogs 100 and 200 of the PDF maker and the module that carries them.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "docprint/common/progress_window.h"
#include "docprint/common/synchro_hands.h"
#include "docprint/pdfmaker/mkpdf_job.h"
#include "driver/printout/pdf/pdf_distiller.h"
#include "driver/printout/prn_util.h"
#include "maker/resources/resources.h"
#include "maker/settings/settings.h"
#include "maker/stepfile/q3stpprt.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/text.h"
#include "platform/kernel/threads.h"
#include "platform/print/printer_dc.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "spooler/find_search.h"
#include "spooler/spinfo/spinfo.h"
#include "spooler/state/vek_state.h"
#include "toolframe/wnd_place.h"
#include "tools/controls/ctl_lists.h"

namespace {

// The same number opens the settings for reading and writing and is passed to DocProgress_Message.
constexpr long kSessionMachine = 12003;
constexpr const char* kSection = "MakePDF";
constexpr const char* kKey = "JobOptions";
// The default of the read, so that an absent key can be told from a remembered choice.
constexpr const char* kNotSet = "----------";

// Set by MkPdf_SetParentWindow and read when the options dialog is opened.
std::atomic<MKPDF_WINDOW> g_parent{0};
// Written on the progress thread and read in the destructor on the job's thread, hence atomic; 0
// while no progress dialog is up.
std::atomic<HWND> g_progress{0};

// A page with a red band: the PDF maker's icon.
UiPixelImage Icon(int size) {
  // Starts fully zero; the page leaves size/8 on each side and size/16 above and below. With size
  // 32: x 4..27 and y 2..29, a dark border on those edges, and a red band in rows 16..23.
  UiPixelImage image{size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size, 0)};
  for (int y = size / 16; y < size - size / 16; ++y)
    for (int x = size / 8; x < size - size / 8; ++x) {
      const bool edge = x == size / 8 || x == size - size / 8 - 1 || y == size / 16 || y == size - size / 16 - 1;
      const bool band = y >= size / 2 && y < size / 2 + size / 4;
      image.pixels[static_cast<size_t>(y) * size + x] = edge ? 0xFF404040u : band ? 0xFFD02020u : 0xFFFFFFFFu;
    }
  return image;
}

// The static that shows icon 1000 of the module.
user::DialogItemSpec IconItem() {
  // The id -1 is never addressed; textOrdinal takes the icon kMkPdfIcon that MkPdf_Register
  // registers.
  user::DialogItemSpec icon;
  icon.classAtom = kDlgAtomStatic;
  icon.id = -1;
  icon.style = SS_ICON;
  icon.x = 8, icon.y = 8, icon.cx = 20, icon.cy = 20;
  icon.textOrdinal = kMkPdfIcon;
  return icon;
}

// Its class kMkPdfProgressClass must be registered first, which MkPdf_Register does; the IDCANCEL
// button is the one DocProgress_Message is told of.
std::vector<BYTE> ProgressTemplate() {
  return user::DialogTemplateBuilder()
      .Style(DWORD{WS_POPUP} | DWORD{WS_CAPTION} | DWORD{DS_MODALFRAME} | DWORD{DS_SETFONT})
      .Rect(0, 0, 150, 56)
      .Font(9, "ＭＳ Ｐゴシック")
      .ClassName(kMkPdfProgressClass)
      .Title(kMkPdfProgressCaption)
      .AddItem(IconItem())
      .AddItem(kDlgAtomStatic, "ＰＤＦ作成処理中", kMkPdfProgressText, SS_LEFT, 36, 14, 106, 10)
      .AddItem(kDlgAtomButton, "中止", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 50, 34, 50, 14)
      .Build();
}

// FillOptions fills the combo box at WM_INITDIALOG; "編集" opens the selected options in Distiller.
std::vector<BYTE> OptionsTemplate() {
  return user::DialogTemplateBuilder()
      .Style(DWORD{WS_POPUP} | DWORD{WS_CAPTION} | DWORD{WS_SYSMENU} | DWORD{DS_MODALFRAME} | DWORD{DS_SETFONT})
      .Rect(0, 0, 220, 62)
      .Font(9, "ＭＳ Ｐゴシック")
      .Title("ＰＤＦ作成－オプションの選択")
      .AddItem(kDlgAtomComboBox, "", kMkPdfOptionsCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 8, 10, 150, 80)
      .AddItem(kDlgAtomButton, "編集", kMkPdfOptionsEdit, BS_PUSHBUTTON | WS_TABSTOP, 164, 9, 48, 14)
      .AddItem(kDlgAtomButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 56, 40, 50, 14)
      .AddItem(kDlgAtomButton, "ｷｬﾝｾﾙ", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 114, 40, 50, 14)
      .Build();
}

// Distiller's "Settings" folder with its final "\"; empty below Distiller 4.
std::string SettingsFolder() {
  char program[MAX_PATH] = {};
  if (VekPdf_DistillerVersion() < 4 || VekPdf_DistillerPath(program, sizeof program) != 0) return {};
  return Path_Folder(program) + "Settings\\";
}

void FillOptions(HWND dialog) {
  const std::string folder = SettingsFolder();
  if (!folder.empty()) {
    // Each *.JobOptions file becomes one item: its name without the last extension is shown, and a
    // strdup copy of its full path is kept as item data, freed at WM_DESTROY.
    VekFindSearch* search = VekFind_Open((folder + "*.JobOptions").c_str(), 0);
    char full[MAX_PATH], prefix[4096], name[MAX_PATH];
    while (search && VekFind_Next(search, full, prefix, name, nullptr)) {
      std::string shown = name;
      const size_t dot = shown.rfind('.');
      if (dot != std::string::npos) shown.resize(dot);
      Ctl_CbAddItem(dialog, kMkPdfOptionsCombo, reinterpret_cast<intptr_t>(strdup(full)), shown.c_str());
    }
    if (search) VekFind_Close(search);
  }
  char remembered[MAX_PATH] = {};
  VekIni_ReadMidIni_Open(kSessionMachine);
  VekIni_ReadMidIni(kSection, kKey, kNotSet, remembered, sizeof remembered);
  VekIni_ReadMidIni_Close();
  // With nothing remembered the first item is chosen. Otherwise the remembered shown name is
  // looked up; when it is not found (CB_ERR, below 0) nothing is selected and OK does nothing
  // until the operator picks an item.
  const LRESULT at = std::strcmp(remembered, kNotSet) == 0
                         ? 0
                         : SendDlgItemMessageA(dialog, kMkPdfOptionsCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(remembered));
  if (at >= 0) SendDlgItemMessageA(dialog, kMkPdfOptionsCombo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// Gives the shown name, not the path, since the remembered value is matched against the shown
// names; empty when nothing is selected.
std::string SelectedText(HWND dialog) {
  const LRESULT at = SendDlgItemMessageA(dialog, kMkPdfOptionsCombo, CB_GETCURSEL, 0, 0);
  if (at < 0) return {};
  char text[MAX_PATH] = {};
  SendDlgItemMessageA(dialog, kMkPdfOptionsCombo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  return text;
}

INT_PTR OptionsProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      // lp points at the caller's std::string, which IDOK fills.
      SetWindowLongPtrA(dialog, DWLP_USER, lp);
      Wnd_PlaceInWorkArea(dialog, 0, 0, 5, 0, 0);
      HICON icon = LoadIconA(MkPdf_Register(), MAKEINTRESOURCEA(kMkPdfIcon));
      SendMessageA(dialog, WM_SETICON, ICON_BIG, static_cast<LPARAM>(icon));
      SendMessageA(dialog, WM_SETICON, ICON_SMALL, static_cast<LPARAM>(icon));
      FillOptions(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          const auto* chosen = reinterpret_cast<const char*>(Ctl_CbGetSelData(dialog, kMkPdfOptionsCombo));
          if (!chosen) return TRUE;  // nothing selected: the dialog stays
          *reinterpret_cast<std::string*>(GetWindowLongPtrA(dialog, DWLP_USER)) = chosen;
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case kMkPdfOptionsEdit: {
          const auto* chosen = reinterpret_cast<const char*>(Ctl_CbGetSelData(dialog, kMkPdfOptionsCombo));
          // Editing, like the list, needs Distiller 4 or later.
          if (chosen && VekPdf_DistillerVersion() >= 4) {
            // Distiller edits the options while the dialog waits; nothing
            // else shows whether it could be started.
            const std::string command = "/E \"" + std::string(chosen) + "\"";
            const int started = VekPdf_DistillerStart(command.c_str(), 1, 1);
            DbgPrt_Printf("MKPDF: Distiller %s: %d\n", command.c_str(), started);
          }
          return TRUE;
        }
      }
      return FALSE;
    // Item data is set to 0 after each free, so no string can be freed twice.
    case WM_DESTROY: {
      // The choice is remembered whether the dialog was confirmed or not.
      VekIni_WriteMidIni_Open(kSessionMachine);
      VekIni_WriteMidIni(kSection, kKey, SelectedText(dialog).c_str());
      VekIni_WriteMidIni_Close();
      const LRESULT count = SendDlgItemMessageA(dialog, kMkPdfOptionsCombo, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        const LRESULT data = SendDlgItemMessageA(dialog, kMkPdfOptionsCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (data != CB_ERR) std::free(reinterpret_cast<void*>(data));
        SendDlgItemMessageA(dialog, kMkPdfOptionsCombo, CB_SETITEMDATA, static_cast<WPARAM>(i), 0);
      }
      // FALSE leaves the rest of the destruction to the default handling.
      return FALSE;
    }
    default:
      return FALSE;
  }
}

INT_PTR ProgressProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      // Published so that the destructor on the job's thread can close the dialog.
      g_progress = dialog;
      VekWnd_SetTopmost(dialog, 1);
      Wnd_PlaceInWorkArea(dialog, 0, 0, 5, 0, 0);
      // Meets the constructor's SynchroHands_Signal under the same prefix, so the constructor
      // returns only after g_progress is set or the thread has ended.
      SynchroHands_Wait(reinterpret_cast<const char*>(lp), nullptr, 0);
      return TRUE;
    default:
      // Every other message, the Cancel button included, goes to the suite's progress handling
      // with the "停止中" text.
      return DocProgress_Message(dialog, msg, wp, lp, kSessionMachine, IDCANCEL, "停止中");
  }
}

struct ProgressStart {
  // Kept on the heap so that it outlives the constructor; the thread deletes it.
  std::string prefix;
};

unsigned ProgressThread(void* arg) {
  // A thread starts under the host's locale; the suite's code runs under "C".
  KernelCLocale c_locale;
  auto* start = static_cast<ProgressStart*>(arg);
  // Blocks this thread until the dialog closes; the progress dialog has no owner window.
  DialogBoxParamA(MkPdf_Register(), MAKEINTRESOURCEA(kMkPdfProgressDialog), 0, &ProgressProc,
                  reinterpret_cast<LPARAM>(start->prefix.c_str()));
  // Cleared before the thread ends, so the destructor does not post to a dialog that is gone.
  g_progress = 0;
  // Nothing is signalled here: an event left set would let the next meeting
  // of any party pass early. The caller's wait ends with this thread.
  delete start;
  return 0;
}

}  // namespace

HMODULE MkPdf_Register() {
  // Runs once per process; a null module is kept, so later calls return null too.
  static const HMODULE module = [] {
    // The modules the document job engine loads by name, as the front end has them.
    Prn_Register();
    VekRes_Register();
    VekSpInfo_Register();
    VekStp_Register();
    const HMODULE m = Kernel_AddBuiltinModule(kMkPdfModuleName);
    if (!m) return m;
    Ui_RegisterDialogTemplate(m, MAKEINTRESOURCEA(kMkPdfProgressDialog), ProgressTemplate());
    Ui_RegisterDialogTemplate(m, MAKEINTRESOURCEA(kMkPdfOptionsDialog), OptionsTemplate());
    Ui_RegisterIcon(m, MAKEINTRESOURCEA(kMkPdfIcon), &Icon);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS;  // made by the module's dialog, from the module's caller
    wc.lpfnWndProc = DefDlgProcA;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    // The +1 is the Win32 rule for a system colour used as a class brush.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMkPdfProgressClass;
    RegisterClassExA(&wc);
    return m;
  }();
  return module;
}

void MkPdf_SetParentWindow(MKPDF_WINDOW parent) { g_parent = parent; }

HWND MkPdf_ProgressWindow() { return g_progress; }

// Returns false on Cancel or when the dialog cannot be made (any result but 1), and then leaves
// *path unchanged.
bool MkPdf_ChooseJobOptions(std::string* path) {
  const HMODULE module = MkPdf_Register();
  std::string chosen;
  const INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(kMkPdfOptionsDialog), static_cast<HWND>(g_parent.load()),
                                         &OptionsProc, reinterpret_cast<LPARAM>(&chosen));
  if (result != 1) return false;
  *path = chosen;
  return true;
}

MkPdfProgress::MkPdfProgress(bool show) {
  // With show false nothing is started.
  if (!show) return;
  MkPdf_Register();
  auto* start = new ProgressStart{SynchroHands_ProcessPrefix()};
  // Copied now, because the thread deletes start.
  const std::string prefix = start->prefix;
  unsigned id = 0;
  const uintptr_t thread = crt_beginthreadex(nullptr, 0, &ProgressThread, start, 0, &id);
  // The thread never started, so start is not yet deleted.
  if (!thread) {
    delete start;
    return;
  }
  thread_ = static_cast<HANDLE>(thread);
  // The thread's handle ends the meeting too when the thread never gets there.
  SynchroHands_Signal(prefix.c_str(), &thread_, 1);
}

MkPdfProgress::~MkPdfProgress() {
  if (!thread_) return;
  // Asks the dialog to close, then waits for its thread to end.
  if (HWND w = g_progress) PostMessageA(w, WM_CLOSE, 0, 0);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
}
