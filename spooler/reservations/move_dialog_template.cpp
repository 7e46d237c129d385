// Template 170. Registered on first use rather than by a static initialiser,
// which the linker may drop from a static library.
#include <mutex>

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"
#include "spooler/reservations/move_dialog.h"

void VekMove_RegisterTemplate() {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  HMODULE program = GetModuleHandleA(nullptr);
  if (FindResourceA(program, MAKEINTRESOURCEA(kVekMoveDialog), MAKEINTRESOURCEA(RT_DIALOG))) return;
  const DWORD list = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY;
  auto block = user::DialogTemplateBuilder()
                   .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
                   // Each list as wide as a row of number, name, state and
                   // paper with the job's texts (about 64 characters).
                   .Rect(0, 0, 548, 196)
                   .Font(12, "ＭＳ ゴシック")
                   .Title("シートの移動")
                   .AddItem(kDlgAtomStatic, "移動するシート", -1, SS_LEFT, 7, 6, 264, 9)
                   .AddItem(kDlgAtomListBox, "", kVekMoveSource, list | LBS_MULTIPLESEL, 7, 17, 264, 150)
                   .AddItem(kDlgAtomStatic, "移動先", -1, SS_LEFT, 277, 6, 264, 9)
                   .AddItem(kDlgAtomListBox, "", kVekMoveDestination, list, 277, 17, 264, 150)
                   .AddItem(kDlgAtomButton, "OK", IDOK, static_cast<DWORD>(BS_DEFPUSHBUTTON) | WS_TABSTOP, 428, 174, 50, 14)
                   .AddItem(kDlgAtomButton, "キャンセル", IDCANCEL, static_cast<DWORD>(BS_PUSHBUTTON) | WS_TABSTOP, 491, 174, 50, 14)
                   .Build();
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kVekMoveDialog), std::move(block));
}
