// What a settings tool asks of the main dialog that started it: the
// controls off while the tool runs and on again, the list refilled after
// the tool's end with the focus on it, and the start that waited for the
// tool. The tools sit below the dialog, so the dialog hands its own in when
// it is made.
#pragma once

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"

struct VekSpoolToolDialog {
  void (*disable_all)(HWND dialog) = nullptr;
  void (*enable)(HWND dialog) = nullptr;
  void (*fill_list)(HWND dialog) = nullptr;
  int (*start_next)(HWND dialog) = nullptr;
  HWND (*item)(HWND dialog, int id) = nullptr;
};
void VekSpool_SetToolDialog(const VekSpoolToolDialog& dialog);
