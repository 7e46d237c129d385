/*
 * Runs the job's progress window as a modal dialog on a thread of its own, built from the template
 * that CallVek_RegisterProgressDialog registers. The front end meets that thread twice under the
 * SynchroHands process prefix. The signal in CallVek_ProgressStart meets the wait in
 * WM_INITDIALOG. The signal in CallVek_ProgressEnd, sent after WM_CLOSE is posted, meets the wait
 * the thread makes once its dialog has returned. g_window is the one state shared across threads:
 * it is set when the dialog initialises and cleared when it ends.
 */
#include "docprint/callvek/callvek_progress.h"

#include <atomic>
#include <string>

#include "docprint/callvek/callvek.h"
#include "docprint/common/progress_window.h"
#include "docprint/common/synchro_hands.h"
#include "driver/printout/prn_util.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/handles.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "toolframe/wnd_place.h"

namespace {

// Id of the dialog's static text; DocProgress_Message is given it together with the stopping text
// it shows there.
constexpr int kText = 101;
// Atomic because the front end's thread and the tests read it while the progress thread sets and
// clears it.
std::atomic<HWND> g_window{0};

// Owned by the progress thread, which deletes it after the second meeting; CallVek_ProgressStart
// deletes it only when the thread could not start.
struct Start {
  HWND owner;
  std::string prefix;
};

// Only WM_INITDIALOG is handled here; every other message, the cancel button's included, goes to
// DocProgress_Message with the session's slot.
INT_PTR progressProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      VekWnd_SetTopmost(dialog, 1);
      Wnd_PlaceAtPosCode(dialog, 1);
      VekWnd_AddExStyle(dialog, WS_EX_TOOLWINDOW, 1);
      // Set before the wait, so the window is already visible to CallVek_ProgressWindow when the
      // first meeting lets CallVek_ProgressStart return.
      g_window = dialog;
      // The Start that progressThread handed to DialogBoxParamA.
      const auto* start = reinterpret_cast<const Start*>(lp);
      SynchroHands_Wait(start->prefix.c_str(), nullptr, 0);
      return TRUE;
    }
    default:
      return DocProgress_Message(dialog, msg, wp, lp, kCallVekSession, kText, "停止中．．．");
  }
}

unsigned progressThread(void* arg) {
  const Start* start = static_cast<const Start*>(arg);
  DialogBoxParamA(0, MAKEINTRESOURCEA(kCallVekProgressDialog), start->owner, &progressProc,
                  reinterpret_cast<LPARAM>(start));
  // Cleared as soon as the dialog returns and before the second meeting, so CallVek_ProgressEnd
  // never posts to a window that is gone.
  g_window = 0;
  SynchroHands_Wait(start->prefix.c_str(), nullptr, 0);
  delete start;
  return 0;
}

}  // namespace

HWND CallVek_ProgressWindow() { return g_window; }

void CallVek_RegisterProgressDialog() {
  Ui_RegisterDialogTemplate(
      0, MAKEINTRESOURCEA(kCallVekProgressDialog),
      user::DialogTemplateBuilder()
          .Style(DWORD{WS_POPUP} | DWORD{WS_CAPTION} | DWORD{DS_MODALFRAME} | DWORD{DS_CENTER})
          .Rect(0, 0, 150, 52)
          .Font(9, "ＭＳ Ｐゴシック")
          .Title("印刷")
          .AddItem(kDlgAtomStatic, "印刷中．．．", kText, SS_CENTER, 8, 8, 134, 12)
          .AddItem(kDlgAtomButton, "キャンセル", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 50, 30, 50, 14)
          .Build());
}

HANDLE CallVek_ProgressStart(HWND owner) {
  const std::string prefix = SynchroHands_ProcessPrefix();
  auto* start = new Start{owner, prefix};
  unsigned id = 0;
  // A handle of _beginthreadex stays valid after the thread ends: the
  // second meeting and the close below still use it.
  const uintptr_t thread = crt_beginthreadex(nullptr, 0, &progressThread, start, 0, &id);
  // A thread that did not start leaves nothing to meet: the 0 returned makes CallVek_ProgressEnd
  // do nothing.
  if (!thread) {
    delete start;
    return 0;
  }
  HANDLE handle = static_cast<HANDLE>(thread);
  // Meets the wait in WM_INITDIALOG.
  SynchroHands_Signal(prefix.c_str(), &handle, 1);
  return handle;
}

void CallVek_ProgressEnd(HANDLE thread) {
  if (!thread) return;
  if (HWND w = g_window) PostMessageA(w, WM_CLOSE, 0, 0);
  // The prefix must name the same meeting as the one the thread holds in its Start; this signal
  // releases that thread's last wait.
  SynchroHands_Signal(SynchroHands_ProcessPrefix().c_str(), &thread, 1);
  CloseHandle(thread);
}
