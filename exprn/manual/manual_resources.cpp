/*
 * Builds the four manual dialog templates in memory and registers them under the program module,
 * once per process. ManualDlg_Register then adds one function row per dialog with its button,
 * title, template id and dialog procedure. All coordinates are dialog units.
 */
#include "exprn/manual/manual_resources.h"

#include <mutex>

#include "exprn/app/exprn_app.h"
#include "exprn/app/function_table.h"
#include "exprn/manual/manual_line.h"
#include "exprn/manual/manual_plot.h"
#include "exprn/manual/manual_str.h"
#include "exprn/manual/manual_stylus.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace {

// Shared styles: a visible modal popup, a drop-down list, a scrolling bordered edit and a
// left-aligned label.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT;

void RegisterLine(HMODULE program) {
  user::DialogTemplateBuilder b;
  b.Style(kPopup).Rect(0, 0, 163, 84).Font(12, "ＭＳ ゴシック").Title("直線");
  b.AddItem(kDlgAtomStatic, "ｽﾄｯｶ", -1, kLabel, 4, 5, 24, 10)
      .AddItem(kDlgAtomComboBox, "", kLineStocker, kList, 30, 3, 76, 100)
      .AddItem(kDlgAtomStatic, "線種", -1, kLabel, 4, 19, 24, 10)
      .AddItem(kDlgAtomComboBox, "", kLineType, kList, 30, 17, 76, 100)
      .AddItem(kDlgAtomStatic, "間隔", -1, kLabel, 4, 33, 24, 10);
  // Three pitch edits, 26 units apart, at x 30, 56 and 82.
  for (int i = 0; i < 3; ++i)
    b.AddItem(kDlgAtomEdit, "", kLinePitch1 + i, kEdit, static_cast<short>(30 + 26 * i), 31, 24, 12);
  b.AddItem(kDlgAtomStatic, "始点", -1, kLabel, 4, 51, 24, 10)
      .AddItem(kDlgAtomEdit, "", 16106, kEdit, 30, 49, 52, 12)
      .AddItem(kDlgAtomEdit, "", 16107, kEdit, 86, 49, 52, 12)
      .AddItem(kDlgAtomStatic, "終点", -1, kLabel, 4, 67, 24, 10)
      .AddItem(kDlgAtomEdit, "", 16108, kEdit, 30, 65, 52, 12)
      .AddItem(kDlgAtomEdit, "", 16109, kEdit, 86, 65, 52, 12)
      .AddItem(kDlgAtomButton, "開始", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 112, 3, 46, 14)
      .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 112, 19, 46, 14);
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kManualLineTemplate), b.Build());
}

void RegisterStr(HMODULE program) {
  user::DialogTemplateBuilder b;
  b.Style(kPopup).Rect(0, 0, 161, 120).Font(12, "ＭＳ ゴシック").Title("文字");
  const char* const labels[] = {"ｽﾄｯｶ", "文字ﾌｫﾝﾄ", "文字割付", "文字方向"};
  // Each combo id is kStrStocker + i, so stocker, font, alignment and direction must be
  // consecutive ids in that order.
  for (int i = 0; i < 4; ++i) {
    const short y = static_cast<short>(3 + 14 * i);
    b.AddItem(kDlgAtomStatic, labels[i], -1, kLabel, 4, static_cast<short>(y + 2), 40, 10)
        .AddItem(kDlgAtomComboBox, "", kStrStocker + i, kList, 46, y, 62, 100);
  }
  b.AddItem(kDlgAtomStatic, "文字高さ", -1, kLabel, 4, 61, 40, 10)
      .AddItem(kDlgAtomEdit, "", kStrHeight, kEdit, 46, 59, 30, 12)
      .AddItem(kDlgAtomStatic, "文字列", -1, kLabel, 4, 75, 40, 10)
      .AddItem(kDlgAtomEdit, "", kStrText, kEdit, 46, 73, 110, 12)
      .AddItem(kDlgAtomStatic, "始点", -1, kLabel, 4, 91, 24, 10)
      .AddItem(kDlgAtomEdit, "", 16207, kEdit, 46, 89, 54, 12)
      .AddItem(kDlgAtomEdit, "", 16208, kEdit, 102, 89, 54, 12)
      .AddItem(kDlgAtomStatic, "終点", -1, kLabel, 4, 105, 24, 10)
      .AddItem(kDlgAtomEdit, "", 16209, kEdit, 46, 103, 54, 12)
      .AddItem(kDlgAtomEdit, "", 16210, kEdit, 102, 103, 54, 12)
      .AddItem(kDlgAtomButton, "開始", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 112, 3, 44, 14)
      .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 112, 19, 44, 14);
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kManualStrTemplate), b.Build());
}

void RegisterStylus(HMODULE program) {
  user::DialogTemplateBuilder b;
  b.Style(kPopup).Rect(0, 0, 174, 67).Font(12, "ＭＳ ゴシック").Title("ｽﾀｲﾗｽ移動");
  // WS_GROUP on the first radio starts the pair's group; the next control with WS_GROUP, the X
  // edit, ends it.
  b.AddItem(kDlgAtomButton, "座標", kStylusToPosition, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 6, 4, 40, 10)
      .AddItem(kDlgAtomButton, "移動量", kStylusByDistance, BS_AUTORADIOBUTTON, 50, 4, 44, 10)
      .AddItem(kDlgAtomStatic, "PS=", -1, kLabel, 4, 20, 16, 10)
      .AddItem(kDlgAtomStatic, "", kStylusPresentX, kLabel, 22, 20, 56, 10)
      .AddItem(kDlgAtomStatic, "", kStylusPresentY, kLabel, 82, 20, 56, 10)
      .AddItem(kDlgAtomStatic, " X", kStylusCaptionX, kLabel, 22, 34, 20, 10)
      .AddItem(kDlgAtomStatic, " Y", kStylusCaptionY, kLabel, 82, 34, 20, 10)
      .AddItem(kDlgAtomStatic, "PE=", -1, kLabel, 4, 48, 16, 10)
      .AddItem(kDlgAtomEdit, "", kStylusTargetX, kEdit | WS_GROUP, 22, 46, 56, 12)
      .AddItem(kDlgAtomEdit, "", kStylusTargetY, kEdit, 82, 46, 56, 12)
      .AddItem(kDlgAtomButton, "開始", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 142, 4, 28, 14)
      .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 142, 22, 28, 14);
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kManualStylusTemplate), b.Build());
}

void RegisterPlot(HMODULE program) {
  user::DialogTemplateBuilder b;
  b.Style(kPopup).Rect(0, 0, 194, 157).Font(12, "ＭＳ ゴシック").Title("座標追加ﾌﾟﾛｯﾄ");
  b.AddItem(kDlgAtomStatic, "ﾏｰｸｽﾄｯｶ", -1, kLabel, 4, 5, 44, 10)
      .AddItem(kDlgAtomComboBox, "", kPlotMarkStocker, kList, 50, 3, 60, 100)
      .AddItem(kDlgAtomStatic, "打点ｽﾄｯｶ", -1, kLabel, 4, 19, 44, 10)
      .AddItem(kDlgAtomComboBox, "", kPlotDotStocker, kList, 50, 17, 60, 100)
      .AddItem(kDlgAtomStatic, "文字ｻｲｽﾞ", -1, kLabel, 4, 33, 44, 10)
      .AddItem(kDlgAtomEdit, "", kPlotTextSize, kEdit, 50, 31, 26, 12)
      .AddItem(kDlgAtomStatic, "ﾏｰｸｻｲｽﾞ", -1, kLabel, 4, 47, 44, 10)
      .AddItem(kDlgAtomEdit, "", kPlotMarkSize, kEdit, 50, 45, 26, 12);
  // Text positions: the 3 x 3 grid without its centre, in reading order.
  b.AddItem(kDlgAtomButton, "文字位置", -1, BS_GROUPBOX, 116, 2, 74, 54);
  // Cell 4, the centre, is skipped, so positions 1 to 8 follow reading order. Cell 5 becomes
  // position 5 at (168, 27), the right-hand side.
  for (int cell = 0, position = 0; cell < 9; ++cell) {
    if (cell == 4) continue;
    // Only the first radio of each group carries WS_GROUP and WS_TABSTOP, so Tab enters the group
    // once and the arrow keys move inside it.
    const DWORD first = position == 0 ? WS_GROUP | WS_TABSTOP : 0;
    b.AddItem(kDlgAtomButton, "", kPlotPosition1 + position++, BS_AUTORADIOBUTTON | first,
              static_cast<short>(124 + 22 * (cell % 3)), static_cast<short>(14 + 13 * (cell / 3)), 10, 10);
  }
  // Marks: 3 rows of 5, each radio with its picture to the right.
  b.AddItem(kDlgAtomButton, "ﾏｰｸ", -1, BS_GROUPBOX, 4, 60, 186, 52);
  for (int m = 0; m < 15; ++m) {
    const DWORD first = m == 0 ? WS_GROUP | WS_TABSTOP : 0;
    // Radios are 36 units apart, which leaves room for each picture to the right of its radio.
    b.AddItem(kDlgAtomButton, "", kPlotMark1 + m, BS_AUTORADIOBUTTON | first, static_cast<short>(10 + 36 * (m % 5)),
              static_cast<short>(72 + 13 * (m / 5)), 10, 10);
  }
  b.AddItem(kDlgAtomStatic, "文字", -1, kLabel, 4, 118, 20, 10)
      .AddItem(kDlgAtomEdit, "", kPlotText, kEdit | WS_GROUP, 26, 116, 164, 12)
      .AddItem(kDlgAtomStatic, "X", -1, kLabel, 4, 134, 8, 10)
      .AddItem(kDlgAtomEdit, "", kPlotX, kEdit, 12, 132, 50, 12)
      .AddItem(kDlgAtomStatic, "Y", -1, kLabel, 66, 134, 8, 10)
      .AddItem(kDlgAtomEdit, "", kPlotY, kEdit, 74, 132, 50, 12)
      .AddItem(kDlgAtomButton, "開始", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 128, 131, 30, 14)
      .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 160, 131, 30, 14);
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kManualPlotTemplate), b.Build());
}

}  // namespace

void ManualDlg_RegisterTemplates() {
  // call_once makes repeated or concurrent calls register the templates only once.
  static std::once_flag once;
  std::call_once(once, [] {
    // A null name gives the executable's own module, where the templates are registered.
    HMODULE program = GetModuleHandleA(nullptr);
    RegisterLine(program);
    RegisterStr(program);
    RegisterStylus(program);
    RegisterPlot(program);
  });
}

void ManualDlg_Register() {
  ManualDlg_RegisterTemplates();
  // The line and the text attach themselves to the monitor when they have a
  // drawing; the panel attaches the other two.
  auto add = [](int button, const char* text, int template_id, DLGPROC proc, bool monitor) {
    VekExPrnFunction row;
    row.button = button;
    row.text = text;
    row.template_id = template_id;
    row.proc = proc;
    row.enter_target = true;
    row.monitor_notices = monitor;
    VekExPrn_AddFunction(row);
  };
  add(kExPrnButtonLine, "直線", kManualLineTemplate, ManualLine, false);
  add(kExPrnButtonText, "文字", kManualStrTemplate, ManualStr, false);
  add(kExPrnButtonCoordPlot, "座標追加ﾌﾟﾛｯﾄ", kManualPlotTemplate, ManualPlot, true);
  add(kExPrnButtonStylus, "ｽﾀｲﾗｽ移動", kManualStylusTemplate, ManualStylus, true);
}
