/*
 * Builds two dialog templates in memory, the long-sheet joining dialog and the joining-mark
 * drawing dialog, registers them for the program's own module, and adds the panel rows that open
 * them. JoinDlg_RegisterTemplates runs both builders once per process through a static once flag.
 * JoinDlg_Register calls it first, so the templates are registered before either row names their
 * ids. Each builder chains AddItem calls on a DialogTemplateBuilder in tab order and passes
 * Build's result to Ui_RegisterDialogTemplate under the template id the matching row later gives.
 */
#include "exprn/join/join_resources.h"

#include <mutex>

#include "exprn/app/exprn_app.h"
#include "exprn/app/function_table.h"
#include "exprn/join/long_join.h"
#include "exprn/join/pin_mark.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace {

// Shared by both dialogs: a visible popup with a caption, a system menu and a modal frame.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;
// Edits scroll horizontally for long numbers; the first edit after a radio group adds WS_GROUP,
// which ends that radio group.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT;
// Bordered static text that shows a value the code sets, not one the operator types.
constexpr DWORD kValue = SS_LEFT | WS_BORDER;

// Coordinates are in dialog units. Each point row takes two edits with consecutive ids
// (kJoinOriginX and +1, kJoinDirectionX and +1), which long_join relies on when it maps ids to the
// focus numbers 1-4.
void RegisterLongJoin(HMODULE program) {
  user::DialogTemplateBuilder b;
  b.Style(kPopup).Rect(0, 0, 190, 112).Font(12, "ＭＳ ゴシック").Title("長尺シート接合");
  // WS_GROUP on the first radio makes the two direction radios one group, which CheckRadioButton
  // then switches between.
  b.AddItem(kDlgAtomButton, "方向", -1, BS_GROUPBOX, 4, 2, 128, 24)
      .AddItem(kDlgAtomButton, "図郭縦軸", kJoinAlongVertical, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 12,
               56, 10)
      .AddItem(kDlgAtomButton, "図郭横軸", kJoinAlongHorizontal, BS_AUTORADIOBUTTON, 70, 12, 56, 10)
      .AddItem(kDlgAtomStatic, "接合ﾏｰｸ離れ量", -1, kLabel, 4, 33, 62, 10)
      .AddItem(kDlgAtomEdit, "", kJoinDistance, kEdit | WS_GROUP, 70, 31, 50, 12)
      .AddItem(kDlgAtomStatic, "mm", -1, kLabel, 124, 33, 14, 10)
      .AddItem(kDlgAtomStatic, "原点接合ﾏｰｸ", -1, kLabel, 4, 49, 62, 10)
      .AddItem(kDlgAtomEdit, "", kJoinOriginX, kEdit, 70, 47, 56, 12)
      .AddItem(kDlgAtomEdit, "", kJoinOriginX + 1, kEdit, 130, 47, 56, 12)
      .AddItem(kDlgAtomStatic, "方向点接合ﾏｰｸ", -1, kLabel, 4, 63, 62, 10)
      .AddItem(kDlgAtomEdit, "", kJoinDirectionX, kEdit, 70, 61, 56, 12)
      .AddItem(kDlgAtomEdit, "", kJoinDirectionX + 1, kEdit, 130, 61, 56, 12)
      .AddItem(kDlgAtomStatic, "原点 X", -1, kLabel, 4, 81, 30, 10)
      .AddItem(kDlgAtomStatic, "", kJoinResultX, kValue, 36, 80, 56, 11)
      .AddItem(kDlgAtomStatic, "Y", -1, kLabel, 96, 81, 8, 10)
      .AddItem(kDlgAtomStatic, "", kJoinResultY, kValue, 106, 80, 56, 11)
      .AddItem(kDlgAtomStatic, "mm", -1, kLabel, 166, 81, 14, 10)
      .AddItem(kDlgAtomStatic, "回転角", -1, kLabel, 4, 96, 30, 10)
      .AddItem(kDlgAtomStatic, "", kJoinResultAngle, kValue, 36, 95, 56, 11)
      .AddItem(kDlgAtomButton, "設定", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 4, 46, 14)
      .AddItem(kDlgAtomButton, "取消", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 140, 20, 46, 14);
  // This template id is the one the panel row names and the one LongJoin posts back when it
  // closes.
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kLongJoinTemplate), b.Build());
}

// Drop-down lists take no typed text; the height of 80 given below is the open list's height.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

void RegisterPinMark(HMODULE program) {
  // The type pictures are placed by pixels (pin_mark_pictures): at both
  // font sizes they cover about x 53-77 and 107-131, y 49-72 in dialog
  // units, inside the 形式 box beside their radio buttons.
  user::DialogTemplateBuilder b;
  b.Style(kPopup).Rect(0, 0, 200, 162).Font(12, "ＭＳ ゴシック").Title("接合ﾏｰｸ描画");
  const char* const info[] = {"装置名", "図面", "種別", "用紙"};
  // Four label and value rows 10 units apart from y 3: i = 3 puts 用紙 at y 33, which ends at 42,
  // where the 形式 group box starts.
  for (int i = 0; i < 4; ++i) {
    const short y = static_cast<short>(3 + 10 * i);
    // Value ids run from kPinMarkInfo1 to kPinMarkInfo1 + 3, so those ids must stay consecutive.
    b.AddItem(kDlgAtomStatic, info[i], -1, kLabel, 4, y, 30, 9)
        .AddItem(kDlgAtomStatic, "", kPinMarkInfo1 + i, kValue, 36, y, 108, 9);
  }
  // Both type radios have empty text; the operator tells them apart by the pictures placed beside
  // them.
  b.AddItem(kDlgAtomButton, "形式", -1, BS_GROUPBOX, 4, 42, 140, 36)
      .AddItem(kDlgAtomButton, "", kPinMarkType1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 38, 56, 10, 10)
      .AddItem(kDlgAtomButton, "", kPinMarkType2, BS_AUTORADIOBUTTON, 92, 56, 10, 10)
      .AddItem(kDlgAtomStatic, "方向", -1, kLabel, 4, 86, 40, 10)
      .AddItem(kDlgAtomComboBox, "", kPinMarkSideList, kList | WS_GROUP, 50, 84, 70, 80)
      .AddItem(kDlgAtomStatic, "ｻｲｽﾞ", -1, kLabel, 4, 102, 40, 10)
      .AddItem(kDlgAtomEdit, "", kPinMarkSize, kEdit, 50, 100, 40, 12)
      .AddItem(kDlgAtomStatic, "mm", -1, kLabel, 94, 102, 14, 10)
      .AddItem(kDlgAtomStatic, "離れ量", -1, kLabel, 4, 118, 40, 10)
      .AddItem(kDlgAtomEdit, "", kPinMarkDistance, kEdit, 50, 116, 40, 12)
      .AddItem(kDlgAtomStatic, "mm", -1, kLabel, 94, 118, 14, 10)
      .AddItem(kDlgAtomStatic, "ﾏｰｸｽﾄｯｶ", -1, kLabel, 4, 134, 44, 10)
      .AddItem(kDlgAtomComboBox, "", kPinMarkStocker, kList, 50, 132, 90, 80)
      .AddItem(kDlgAtomStatic, "打点ｽﾄｯｶ", -1, kLabel, 4, 148, 44, 10)
      .AddItem(kDlgAtomComboBox, "", kPinMarkDotStocker, kList, 50, 146, 90, 80)
      .AddItem(kDlgAtomButton, "開始", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 150, 4, 46, 14)
      .AddItem(kDlgAtomButton, "取消", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 150, 20, 46, 14);
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kPinMarkTemplate), b.Build());
}

}  // namespace

// Called by JoinDlg_Register and by tests; later calls return without registering again, and a
// concurrent first call waits for the one already running.
void JoinDlg_RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A null module name gives the handle of the running executable, the module the templates are
    // registered for.
    HMODULE program = GetModuleHandleA(nullptr);
    RegisterLongJoin(program);
    RegisterPinMark(program);
  });
}

void JoinDlg_Register() {
  JoinDlg_RegisterTemplates();
  // The joining row: LongJoin_MakeParam builds the dialog's LongJoinParam block and
  // LongJoin_FreeParam frees it.
  VekExPrnFunction row;
  row.button = kExPrnButtonLongSheet;
  row.text = "長尺ｼｰﾄ接合";
  row.template_id = kLongJoinTemplate;
  row.proc = LongJoin;
  row.make_param = LongJoin_MakeParam;
  row.free_param = LongJoin_FreeParam;
  row.enter_target = true;
  VekExPrn_AddFunction(row);

  // The marks' dialog takes the current record itself and the monitor's
  // clicks.
  VekExPrnFunction marks;
  // Unlike the joining row, this row sets no maker or freer.
  marks.button = kExPrnButtonJoinMarks;
  marks.text = "接合ﾏｰｸ描画";
  marks.template_id = kPinMarkTemplate;
  marks.proc = PinMark;
  marks.enter_target = true;
  marks.monitor_notices = true;
  VekExPrn_AddFunction(marks);
}
