// Templates 190 (pen selection), 400 (simple print settings) and 410
// (progress). Registered on first use rather than by a static initialiser,
// which the linker may drop from a static library.
#include <mutex>

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"
#include "spooler/dialogs/print_object_ctl.h"
#include "spooler/dialogs/spool_dialogs.h"

namespace {

// Every style here includes WS_TABSTOP, so each push button, check box, radio button and drop list
// in the three templates can be reached with Tab. kDropList also adds WS_VSCROLL, so a long list
// scrolls inside its drop-down.
constexpr DWORD kPush = static_cast<DWORD>(BS_PUSHBUTTON) | WS_TABSTOP;
constexpr DWORD kDefPush = static_cast<DWORD>(BS_DEFPUSHBUTTON) | WS_TABSTOP;
constexpr DWORD kCheck = static_cast<DWORD>(BS_AUTOCHECKBOX) | WS_TABSTOP;
constexpr DWORD kRadio = static_cast<DWORD>(BS_AUTORADIOBUTTON) | WS_TABSTOP;
constexpr DWORD kDropList = static_cast<DWORD>(CBS_DROPDOWNLIST) | WS_VSCROLL | WS_TABSTOP;

// PenSelectProc reads these item ids: kPenSheetList, kPenOnePen, kPenList, IDOK and IDCANCEL.
// Renaming or renumbering one here needs the same change there. The pen list is multiple-selection
// with LBS_NOTIFY, and FillPens and Choose rely on that to select several pens at once.
std::vector<BYTE> PenSelectTemplate() {
  return user::DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
      .Rect(0, 0, 300, 180)
      .Font(12, "ＭＳ ゴシック")
      .Title("VEKﾍﾟﾝ選択印刷")
      .AddItem(kDlgAtomComboBox, "", kPenSheetList, kDropList, 8, 6, 200, 80)
      .AddItem(kDlgAtomButton, "一本ペン", kPenOnePen, kCheck, 216, 6, 76, 12)
      .AddItem(kDlgAtomStatic, "VEKﾍﾟﾝ", -1, SS_LEFT, 8, 24, 60, 10)
      .AddItem(kDlgAtomListBox, "", kPenList, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_MULTIPLESEL,
               8, 36, 284, 118)
      .AddItem(kDlgAtomButton, "設定/印刷", IDOK, kDefPush, 160, 160, 64, 14)
      .AddItem(kDlgAtomButton, "取消", IDCANCEL, kPush, 228, 160, 64, 14)
      .Build();
}

// WS_GROUP on the first radio of the quality, colour and orientation rows starts a new radio
// group, so checking one auto-radio clears only the others in its row. The two raster radios form
// the group that runs up to the quality row. The object combo is absent here, and VekPrnObj_Clear
// skips any id in its range that has no control.
std::vector<BYTE> SimpleSettingsTemplate() {
  return user::DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
      .Rect(0, 0, 260, 196)
      .Font(12, "ＭＳ ゴシック")
      .Title("簡易印刷設定")
      .AddItem(kDlgAtomStatic, "RIP画像調整", kPrnObjLabelRaster, SS_LEFT, 8, 8, 60, 10)
      .AddItem(kDlgAtomButton, "地図ﾗｽﾀ", kPrnObjRaster1, kRadio, 72, 6, 56, 12)
      .AddItem(kDlgAtomButton, "写真ﾗｽﾀ", kPrnObjRaster2, kRadio, 132, 6, 56, 12)
      .AddItem(kDlgAtomButton, "画像調整", kPrnObjAdjust, kPush, 196, 5, 56, 14)
      .AddItem(kDlgAtomStatic, "用紙材質", kPrnObjLabelMaterial, SS_LEFT, 8, 26, 60, 10)
      .AddItem(kDlgAtomComboBox, "", kPrnObjMaterial, kDropList, 72, 24, 180, 80)
      .AddItem(kDlgAtomStatic, "印刷品質", kPrnObjLabelQuality, SS_LEFT, 8, 44, 60, 10)
      .AddItem(kDlgAtomButton, "高品質", kPrnObjQualityHigh, kRadio | WS_GROUP, 72, 42, 56, 12)
      .AddItem(kDlgAtomButton, "標準", kPrnObjQualityStandard, kRadio, 132, 42, 56, 12)
      .AddItem(kDlgAtomButton, "高速", kPrnObjQualityFast, kRadio, 192, 42, 56, 12)
      .AddItem(kDlgAtomStatic, "ｶﾗｰ/ﾓﾉｸﾛ", kPrnObjLabelColour, SS_LEFT, 8, 62, 60, 10)
      .AddItem(kDlgAtomButton, "ｶﾗｰ", kPrnObjColour, kRadio | WS_GROUP, 72, 60, 56, 12)
      .AddItem(kDlgAtomButton, "ﾓﾉｸﾛ", kPrnObjMono, kRadio, 132, 60, 56, 12)
      .AddItem(kDlgAtomStatic, "給紙方法", kPrnObjLabelFeed, SS_LEFT, 8, 80, 60, 10)
      .AddItem(kDlgAtomComboBox, "", kPrnObjFeed, kDropList, 72, 78, 100, 60)
      .AddItem(kDlgAtomStatic, "用紙サイズ", kPrnObjLabelPaper, SS_LEFT, 8, 98, 60, 10)
      .AddItem(kDlgAtomComboBox, "", kPrnObjPaper, kDropList, 72, 96, 100, 120)
      .AddItem(kDlgAtomStatic, "←", kPrnObjLabelArrow, SS_CENTER, 176, 98, 12, 10)
      .AddItem(kDlgAtomButton, "原稿サイズに合わせる", kPrnObjFitDocument, kPush, 190, 95, 62, 14)
      .AddItem(kDlgAtomButton, "縦", kPrnObjPortrait, kRadio | WS_GROUP, 72, 114, 40, 12)
      .AddItem(kDlgAtomButton, "横", kPrnObjLandscape, kRadio, 116, 114, 40, 12)
      .AddItem(kDlgAtomStatic, "印刷倍率", kPrnObjLabelScale, SS_LEFT, 8, 134, 60, 10)
      .AddItem(kDlgAtomComboBox, "", kPrnObjScale, kDropList, 72, 132, 140, 120)
      .AddItem(kDlgAtomButton, "設定", IDOK, kDefPush, 124, 176, 62, 14)
      .AddItem(kDlgAtomButton, "取消", IDCANCEL, kPush, 190, 176, 62, 14)
      .Build();
}

// The progress template has WS_VISIBLE, so the dialog shows as soon as it is created. It has no
// WS_SYSMENU, so it offers no close box, only the stop button.
std::vector<BYTE> ProgressTemplate() {
  return user::DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | WS_VISIBLE)
      .Rect(0, 0, 180, 56)
      .Font(10, "ＭＳ Ｐゴシック")
      .Title("処理状況")
      .AddItem(kDlgAtomStatic, "", kProgressSheetName, SS_CENTER | WS_BORDER, 8, 8, 164, 12)
      .AddItem(kDlgAtomButton, "印刷中止", kProgressStopButton, kPush, 60, 32, 60, 14)
      .Build();
}

}  // namespace

// Each template is built and registered under its id only when FindResourceA does not already find
// an RT_DIALOG with that id in the executable. The function-local static mutex is initialised
// thread-safely, so concurrent first calls are serialised and cannot register the same id twice.
void VekSpool_RegisterDialogTemplates() {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  // A null name gives the executable's own module. Both the resource lookup and the registration
  // use this module.
  HMODULE program = GetModuleHandleA(nullptr);
  struct Entry {
    int id;
    // make is called only for an id that is missing, so a template's bytes are built only when
    // they are needed.
    std::vector<BYTE> (*make)();
  };
  for (const Entry& entry : {Entry{kPenSelectDialog, PenSelectTemplate},
                             Entry{kSimpleSettingsDialog, SimpleSettingsTemplate},
                             Entry{kProgressDialog, ProgressTemplate}})
    if (!FindResourceA(program, MAKEINTRESOURCEA(entry.id), MAKEINTRESOURCEA(RT_DIALOG)))
      Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(entry.id), entry.make());
}
