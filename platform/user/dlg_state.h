// Inside the dialog manager: what each dialog of this process keeps.
#pragma once

#include <atomic>
#include <memory>

#include "platform/user/dialog.h"

namespace user::dlg {

struct DialogState {
  HFONT font = 0;
  bool ownFont = false;
  int baseX = 0;  // dialog base units of the dialog's font
  int baseY = 0;
  int templateId = 0;
  DLGPROC proc = nullptr;  // also in DWLP_DLGPROC when the class has room
  bool modal = false;
  // EndDialog may come from another thread (a worker closing the dialog).
  std::atomic<bool> ended{false};
  std::atomic<INT_PTR> result{0};
  HWND disabledOwner = 0;  // the owner the modal loop disabled
  HWND savedFocus = 0;     // restored when the dialog is activated again
  int defId = 0;           // DM_SETDEFID; 0: none set
};

// The state of a dialog of this process, null for other windows.
std::shared_ptr<DialogState> Find(HWND hwnd);

// Moves the focus to a control as the dialog manager does (selects an
// edit's text, moves the default-button look).
void SetDialogFocus(HWND dialog, HWND control);

// The WM_GETDLGCODE answer of a control (0 for none).
UINT DlgCode(HWND control, const MSG* msg = nullptr);

// Ints with the rounding of MulDiv.
int MulDiv(int value, int numerator, int denominator);

}  // namespace user::dlg
