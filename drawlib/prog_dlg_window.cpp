// The progress window's dialog procedure. Each window owns its block: a
// copy of the creation parameters and where the bar frame lies.
#include <cstdio>
#include <string>

#include "drawlib/prog_dlg.h"
#include "platform/kernel/system.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/wnd_place.h"

namespace {

struct WindowBlock {
  ProgDlgParams params;
  std::string message;
  RECT frame{};  // the bar frame in the window's client coordinates
};

WindowBlock* blockOf(HWND dialog) { return reinterpret_cast<WindowBlock*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

void freeBlock(HWND dialog) {
  delete blockOf(dialog);
  SetWindowLongPtrA(dialog, DWLP_USER, 0);
}

void setPercent(HWND dialog, const WindowBlock& block, long percent) {
  if (!(block.params.flags & PROGDLG_SHOW_BAR)) return;
  if (percent <= 100) {
    const long width = (block.frame.right - block.frame.left) * (percent < 0 ? 0 : percent) / 100;
    SetWindowPos(GetDlgItem(dialog, PROGDLG_ID_BAR), 0, block.frame.left, block.frame.top, static_cast<int>(width),
                 block.frame.bottom - block.frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  char text[24];
  std::snprintf(text, sizeof text, "%ld%%", percent);
  SetDlgItemTextA(dialog, PROGDLG_ID_PERCENT, text);
}

// A window without owner tells nobody (a post to no window would land in
// the thread's own queue).
void tellOwner(const WindowBlock* block, LPARAM what) {
  if (block && block->params.owner) PostMessageA(block->params.owner, PROGDLG_MSG, 0, what);
}

void show(HWND dialog, int id, bool visible) { ShowWindow(GetDlgItem(dialog, id), visible ? SW_SHOW : SW_HIDE); }

void initialise(HWND dialog, const ProgDlgParams* params) {
  auto* block = new WindowBlock;
  if (params) block->params = *params;
  if (block->params.message) block->message = block->params.message;
  // The caller's texts need not outlive the window.
  block->params.message = nullptr;
  block->params.title = nullptr;
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(block));

  // Kept in client coordinates: the window moves after this.
  GetWindowRect(GetDlgItem(dialog, PROGDLG_ID_FRAME), &block->frame);
  MapWindowPoints(0, dialog, reinterpret_cast<POINT*>(&block->frame), 2);
  Wnd_PlaceOnWorkArea(dialog, 0);

  const int32_t flags = block->params.flags;
  if (flags & PROGDLG_SHOW_MESSAGE) SetDlgItemTextA(dialog, PROGDLG_ID_MESSAGE, block->message.c_str());
  show(dialog, IDCANCEL, flags & PROGDLG_SHOW_CANCEL);
  if (!(flags & PROGDLG_SHOW_BAR)) {
    show(dialog, PROGDLG_ID_FRAME, false);
    show(dialog, PROGDLG_ID_BAR, false);
    show(dialog, PROGDLG_ID_PERCENT, false);
  }
  setPercent(dialog, *block, 0);
}

}  // namespace

INT_PTR ProgDlg_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      initialise(dialog, reinterpret_cast<const ProgDlgParams*>(lp));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL) {
        tellOwner(blockOf(dialog), 2);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE: {
      tellOwner(blockOf(dialog), 1);
      freeBlock(dialog);
      DestroyWindow(dialog);
      return TRUE;
    }
    case WM_DESTROY:
      // Destroyed without WM_CLOSE (its owner went first): nothing is kept.
      freeBlock(dialog);
      return FALSE;
    case PROGDLG_MSG: {
      WindowBlock* block = blockOf(dialog);
      if (block && (block->params.flags & PROGDLG_SHOW_BAR) && block->params.percent_mode == 1)
        setPercent(dialog, *block, static_cast<long>(lp));
      return TRUE;
    }
    default:
      return FALSE;
  }
}
