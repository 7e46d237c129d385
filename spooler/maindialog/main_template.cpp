// Template 100, the main dialog. Registered on first use rather than by a
// static initialiser, which the linker may drop from a static library.
#include <mutex>

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"
#include "spooler/launch/vek_spool.h"

// Builds template kSpoolDialog in memory and registers it on the program's module. The lock makes
// concurrent first calls run one at a time, so the check and the registration cannot interleave.
void VekSpool_RegisterTemplate() {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  HMODULE program = GetModuleHandleA(nullptr);
  // When the module already yields a dialog resource with this id, nothing is built.
  if (FindResourceA(program, MAKEINTRESOURCEA(kSpoolDialog), MAKEINTRESOURCEA(RT_DIALOG))) return;
  // Push buttons and the two bordered, non-wrapping status panes share these styles.
  const DWORD push = static_cast<DWORD>(BS_PUSHBUTTON) | WS_TABSTOP;
  const DWORD status = SS_LEFTNOWORDWRAP | WS_BORDER;
  // Sizes and positions are in dialog units, as in any dialog template. Group boxes and labels
  // take id -1 because nothing addresses them. kSpoolSpecial and kSpoolPrinter are built on the
  // same rectangle (10, 48, 60 x 14). The bitmap button kSpoolSendStatus has no text, only a
  // picture. The reservation list allows several rows to be selected at once, and reports clicks
  // to the dialog.
  auto block =
      user::DialogTemplateBuilder()
          .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)
          .Rect(0, 0, 330, 232)
          .Font(12, "ＭＳ ゴシック")
          .AddItem(kDlgAtomButton, "印刷シート", -1, BS_GROUPBOX, 4, 2, 322, 86)
          .AddItem(kDlgAtomStatic, "", kSpoolSheetText, status, 10, 14, 110, 11)
          .AddItem(kDlgAtomStatic, "", kSpoolStateText, status, 124, 14, 196, 11)
          .AddItem(kDlgAtomButton, "用紙標定", kSpoolPaperTool, push, 10, 30, 60, 14)
          .AddItem(kDlgAtomButton, "印刷開始", kSpoolStart, push, 74, 30, 60, 14)
          .AddItem(kDlgAtomButton, "VEKﾍﾟﾝ選択", kSpoolPenCheck,
                   static_cast<DWORD>(BS_AUTOCHECKBOX) | WS_TABSTOP, 138, 30, 60, 14)
          .AddItem(kDlgAtomButton, "印刷中止", kSpoolStop, push, 202, 30, 56, 14)
          .AddItem(kDlgAtomButton, "印刷終了", kSpoolEnd, push, 262, 30, 58, 14)
          .AddItem(kDlgAtomButton, "特殊印刷", kSpoolSpecial, push, 10, 48, 60, 14)
          .AddItem(kDlgAtomButton, "ﾌﾟﾘﾝﾀ選択", kSpoolPrinter, push, 10, 48, 60, 14)
          .AddItem(kDlgAtomButton, "簡易設定", kSpoolSimple, push, 74, 48, 60, 14)
          .AddItem(kDlgAtomButton, "ﾊｰﾄﾞｳｪｱ設定", kSpoolHardware, push, 138, 48, 60, 14)
          .AddItem(kDlgAtomButton, "用紙設定", kSpoolPaper, push, 202, 48, 56, 14)
          .AddItem(kDlgAtomButton, "ﾍﾟﾝｸﾞﾙｰﾌﾟ設定", kSpoolPenGroup, push, 262, 48, 58, 14)
          .AddItem(kDlgAtomStatic, "ｽﾌﾟｰﾙ状態", -1, SS_LEFT, 10, 70, 50, 10)
          .AddItem(kDlgAtomComboBox, "", kSpoolModeList, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 62, 68, 120,
                   60)
          .AddItem(kDlgAtomButton, "", kSpoolSendStatus, static_cast<DWORD>(BS_BITMAP) | WS_TABSTOP, 300, 66, 20,
                   16)
          .AddItem(kDlgAtomButton, "印刷予約リスト", -1, BS_GROUPBOX, 4, 90, 322, 120)
          .AddItem(kDlgAtomStatic, " No     シート名称", -1, SS_LEFT, 10, 100, 200, 10)
          .AddItem(kDlgAtomListBox, "", kSpoolList,
                   WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_MULTIPLESEL, 10, 111, 246, 94)
          .AddItem(kDlgAtomButton, "削除", kSpoolDelete, push, 262, 111, 58, 14)
          .AddItem(kDlgAtomButton, "移動", kSpoolMove, push, 262, 129, 58, 14)
          .AddItem(kDlgAtomButton, "先頭へ", kSpoolToTop, push, 262, 147, 58, 14)
          .AddItem(kDlgAtomButton, "印刷ｼｰﾄ設定", kSpoolSheetTool, push, 4, 214, 80, 14)
          .AddItem(kDlgAtomButton, "閉じる", IDOK, push, 266, 214, 60, 14)
          .Build();
  // The built block is moved into the registration, leaving it empty here.
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kSpoolDialog), std::move(block));
}
