/*
 * Builds and runs the standard sheet size dialog, which writes the chosen size and orientation
 * into a caller's VekPaperDesc. StdSheet_RegisterTemplate must run before the dialog is created
 * from template 2100, and it builds the template only when the program has no such resource yet.
 * StdSheet_Proc keeps the caller's pointer as a window property from WM_INITDIALOG until WM_CLOSE.
 * On OK, `take` copies the checked radio buttons into that pointer. Every way out goes through
 * WM_CLOSE, so the property is always removed before the dialog ends.
 */
#include "tools/frame/std_sheet_dialog.h"

#include <mutex>

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "tools/controls/wnd_place_cursor.h"

namespace {

// Name of the window property that holds the caller's VekPaperDesc pointer; WM_CLOSE removes it
// again.
constexpr const char* kParamProp = "StdSheetPaper";

// The paper description's fields as the dialog sets them.
void store(VekPaperDesc* paper, int kind, int orientation, int number) {
  paper->paper_kind = static_cast<int16_t>(kind);
  paper->size.series.orientation = static_cast<uint16_t>(orientation);
  paper->size.series.number = static_cast<uint16_t>(number);
}

// Reads the orientation before any size, and returns without writing anything when the pointer is
// null or neither orientation is checked. IDs 2101..2114 (kStdSheetIdB0 + 6) are scanned and the
// first checked one wins. For example, B4 is id 2112, which is not below 2108, so it gives kind 3
// and number 2112 - 2108 = 4; A2 is id 2103, giving kind 2 and number 2.
void take(HWND dialog, VekPaperDesc* paper) {
  const bool portrait = IsDlgButtonChecked(dialog, kStdSheetIdPortrait) == BST_CHECKED;
  const bool landscape = IsDlgButtonChecked(dialog, kStdSheetIdLandscape) == BST_CHECKED;
  if (!paper || (!portrait && !landscape)) return;
  // The orientation is written even when no size button is checked, and in that case the kind
  // stays at the 0 set at init.
  paper->size.series.orientation = portrait ? 1 : 2;
  for (int id = kStdSheetIdA0; id <= kStdSheetIdB0 + 6; ++id) {
    if (IsDlgButtonChecked(dialog, id) != BST_CHECKED) continue;
    const bool a = id < kStdSheetIdB0;
    store(paper, a ? 2 : 3, portrait ? 1 : 2, id - (a ? kStdSheetIdA0 : kStdSheetIdB0));
    return;
  }
}

}  // namespace

INT_PTR StdSheet_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  // The pointer is read again from the property on each message; WM_INITDIALOG replaces it with lp
  // because the property is only set there.
  auto* paper = reinterpret_cast<VekPaperDesc*>(GetPropA(dialog, kParamProp));
  switch (msg) {
    case WM_INITDIALOG:
      SetPropA(dialog, kParamProp, static_cast<uintptr_t>(lp));
      paper = reinterpret_cast<VekPaperDesc*>(lp);
      // A kind of 0 means no choice was made, so Cancel, a system close or OK without a size all
      // leave it 0.
      if (paper) paper->paper_kind = 0;
      // Landscape starts checked and no size does; OK pressed at once therefore writes orientation
      // 2 and leaves the kind 0.
      CheckDlgButton(dialog, kStdSheetIdLandscape, BST_CHECKED);
      Wnd_PlaceAtCursorCode(dialog, 1);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        take(dialog, paper);
        // OK and Cancel both end through a posted WM_CLOSE, so removing the property and ending
        // the dialog happen in one place.
        PostMessageA(dialog, WM_CLOSE, 0, 0);
      } else if (LOWORD(wp) == IDCANCEL) {
        PostMessageA(dialog, WM_CLOSE, 0, 0);
      }
      return TRUE;
    case WM_CLOSE:
      RemovePropA(dialog, kParamProp);
      // The dialog's result is 1 whether the user pressed OK or Cancel; callers tell the two apart
      // by paper_kind.
      EndDialog(dialog, 1);
      return TRUE;
    default:
      return FALSE;
  }
}

void StdSheet_RegisterTemplate() {
  // The static mutex makes the lookup and registration one step, so two threads can't both find no
  // template and both register one.
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  HMODULE program = GetModuleHandleA(nullptr);
  // A resource 2100 that already exists in the program is used as it is, and nothing is rebuilt.
  if (FindResourceA(program, MAKEINTRESOURCEA(kStdSheetTemplate), MAKEINTRESOURCEA(RT_DIALOG))) return;
  user::DialogTemplateBuilder builder;
  builder.Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME)
      .Rect(0, 0, 150, 122)
      .Font(9, "ＭＳ ゴシック")
      .Title("定型シートサイズ入力")
      .AddItem(kDlgAtomButton, "サイズ", -1, BS_GROUPBOX, 4, 4, 92, 96)
      .AddItem(kDlgAtomButton, "縦横", -1, BS_GROUPBOX, 100, 4, 46, 44);
  // The builder keeps the texts' addresses until Build: literals only.
  static const char* const kA[7] = {"A0", "A1", "A2", "A3", "A4", "A5", "A6"};
  static const char* const kB[7] = {"B0", "B1", "B2", "B3", "B4", "B5", "B6"};
  // A sizes sit at x 10 and B sizes at x 52, with rows 12 units apart starting at 14. The last row
  // is at 14 + 72 = 86, inside the group box that ends at 4 + 96 = 100.
  for (int i = 0; i < 7; ++i) {
    // Only A0 starts a group, so all 14 size buttons are one radio group and checking a B size
    // unchecks any A size. That is why `take` can stop at the first checked id.
    const DWORD group = i == 0 ? DWORD{WS_GROUP} : 0;
    builder.AddItem(kDlgAtomButton, kA[i], kStdSheetIdA0 + i, BS_AUTORADIOBUTTON | WS_TABSTOP | group, 10,
                    static_cast<short>(14 + 12 * i), 36, 10);
    builder.AddItem(kDlgAtomButton, kB[i], kStdSheetIdB0 + i, BS_AUTORADIOBUTTON, 52, static_cast<short>(14 + 12 * i),
                    36, 10);
  }
  // WS_GROUP on Portrait starts a separate orientation group, and WS_GROUP on OK closes it, so
  // size and orientation are checked independently.
  builder.AddItem(kDlgAtomButton, "縦", kStdSheetIdPortrait, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 106, 16, 36, 10)
      .AddItem(kDlgAtomButton, "横", kStdSheetIdLandscape, BS_AUTORADIOBUTTON, 106, 30, 36, 10)
      .AddItem(kDlgAtomButton, "設定", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 30, 104, 40, 14)
      .AddItem(kDlgAtomButton, "取消", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 80, 104, 40, 14);
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kStdSheetTemplate), builder.Build());
}
