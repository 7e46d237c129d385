#include "spooler/maindialog/main_stop_confirm.h"

#include <cstring>

#include "platform/kernel/threads.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// The box as VekMsg_PrintConfirm opens it: a dialog the main dialog owns,
// captioned "印刷 確認", whose text (the message box's id 0xFFFF) is the
// stop's question.
constexpr int kBoxTextId = 0xFFFF;

struct StopBoxSearch {
  HWND owner;
  HWND found;
};

BOOL findStopBox(HWND window, LPARAM lp) {
  auto* search = reinterpret_cast<StopBoxSearch*>(lp);
  char cls[16] = "", caption[32] = "", text[64] = "";
  GetClassNameA(window, cls, sizeof cls);
  if (GetWindow(window, GW_OWNER) != search->owner || std::strcmp(cls, "#32770") != 0) return TRUE;
  GetWindowTextA(window, caption, sizeof caption);
  GetDlgItemTextA(window, kBoxTextId, text, sizeof text);
  if (std::strcmp(caption, "印刷 確認") != 0 || std::strcmp(text, "印刷を中止します") != 0) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

bool VekSpool_CloseStopConfirm(HWND dialog) {
  StopBoxSearch search{dialog, 0};
  EnumThreadWindows(GetCurrentThreadId(), findStopBox, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return false;
  // Its modal loop ends with Cancel: the stop that waited on it acts on nothing.
  PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return true;
}
