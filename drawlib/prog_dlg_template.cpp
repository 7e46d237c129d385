// Template 9300 of the running program: every program linking the library
// has its progress window. Registered on first use rather than by a static
// initialiser, which the linker may drop from a static library.
#include <mutex>

#include "drawlib/prog_dlg.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"

void ProgDlg_RegisterTemplate() {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  HMODULE program = GetModuleHandleA(nullptr);
  if (FindResourceA(program, MAKEINTRESOURCEA(PROGDLG_TEMPLATE), MAKEINTRESOURCEA(RT_DIALOG))) return;
  auto block = user::DialogTemplateBuilder()
                   .Style(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME)
                   .Rect(0, 0, 172, 63)
                   .Font(12, "ＭＳ ゴシック")
                   .Title("印刷")
                   .AddItem(kDlgAtomButton, "中止", IDCANCEL, static_cast<DWORD>(BS_PUSHBUTTON) | WS_TABSTOP, 63, 43, 40, 14)
                   .AddItem(kDlgAtomStatic, "", PROGDLG_ID_MESSAGE, SS_CENTER | SS_NOPREFIX, 7, 6, 161, 8)
                   .AddItem(kDlgAtomStatic, "", PROGDLG_ID_FRAME, SS_BLACKFRAME, 13, 23, 149, 14)
                   .AddItem(kDlgAtomStatic, "", PROGDLG_ID_BAR, SS_GRAYRECT, 13, 23, 0, 14)
                   .AddItem(kDlgAtomStatic, "100%", PROGDLG_ID_PERCENT, SS_CENTER, 76, 25, 22, 10)
                   .Build();
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(PROGDLG_TEMPLATE), std::move(block));
}
