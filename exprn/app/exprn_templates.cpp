// The program's own templates: the panel, the sheet list and the test draw.
#include <mutex>

#include "exprn/app/draw_test.h"
#include "exprn/app/exprn_app.h"
#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace {

// Every function button is a push button reachable with Tab.
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kText = SS_LEFT;

// The panel is a child dialog 120×256 dialog units tall. It stacks three group boxes: long sheet
// at y 2 to 142, partial printing at y 144 to 174, and manual printing at y 176 to 254. The
// chart's statics use ids inside kExPrnChartFirst..kExPrnChartLast plus the two end ids, so the
// panel can colour them by id.
void RegisterPanel(HMODULE program) {
  user::DialogTemplateBuilder b;
  b.Style(WS_CHILD | WS_VISIBLE).Rect(0, 0, 120, 256).Font(12, "ＭＳ ゴシック").Title("");
  b.AddItem(kDlgAtomButton, "長尺", -1, BS_GROUPBOX, 4, 2, 112, 140);
  // The flow chart of a long sheet: paper set, joining, marks, the next
  // drawing back to the joining, and printing.
  b.AddItem(kDlgAtomStatic, "『用紙標定』", kExPrnChartPaperSet, kText, 30, 12, 60, 10)
      .AddItem(kDlgAtomStatic, "│", 16611, kText, 56, 23, 8, 8)
      .AddItem(kDlgAtomStatic, "↓", 16612, kText, 56, 30, 8, 8)
      .AddItem(kDlgAtomButton, "長尺ｼｰﾄ接合", kExPrnButtonLongSheet, kButton, 20, 39, 72, 13)
      .AddItem(kDlgAtomStatic, "│", 16613, kText, 56, 53, 8, 8)
      .AddItem(kDlgAtomStatic, "↓", 16614, kText, 56, 60, 8, 8)
      .AddItem(kDlgAtomButton, "接合ﾏｰｸ描画", kExPrnButtonJoinMarks, kButton, 20, 69, 72, 13)
      .AddItem(kDlgAtomStatic, "│", 16615, kText, 56, 83, 8, 8)
      .AddItem(kDlgAtomStatic, "↓", 16616, kText, 56, 90, 8, 8)
      .AddItem(kDlgAtomStatic, "次の図面", 16617, kText, 36, 99, 40, 10)
      .AddItem(kDlgAtomStatic, "<─┐", 16618, kText, 92, 42, 22, 8);
  // The way back from the next drawing to the joining, on the right.
  for (int i = 0; i < 6; ++i)
    b.AddItem(kDlgAtomStatic, "│", 16619 + i, kText, 104, static_cast<short>(50 + 8 * i), 8, 8);
  // The loop's six bars sit at y 50, 58, … 90 under ids 16619 to 16624. The last ends at 90 + 8 =
  // 98, just above this corner at y 100, which closes the way back up to "<─┐" at y 42.
  b.AddItem(kDlgAtomStatic, "─┘", 16625, kText, 92, 100, 22, 8)
      .AddItem(kDlgAtomStatic, "│", 16626, kText, 56, 110, 8, 8)
      .AddItem(kDlgAtomStatic, "↓", 16627, kText, 56, 117, 8, 8)
      .AddItem(kDlgAtomStatic, "│", 16628, kText, 10, 25, 8, 8)
      .AddItem(kDlgAtomStatic, "│", 16630, kText, 10, 75, 8, 8)
      .AddItem(kDlgAtomStatic, "└─>", 16631, kText, 10, 128, 20, 8)
      .AddItem(kDlgAtomStatic, "『印刷開始』", kExPrnChartPrintStart, kText, 30, 127, 60, 10);
  // The lower two groups hold the partial-printing and manual-printing buttons in rows 16 units
  // apart, starting at y 156 and y 186.
  b.AddItem(kDlgAtomButton, "部分印刷", -1, BS_GROUPBOX, 4, 144, 112, 30)
      .AddItem(kDlgAtomButton, "ピック描画", kExPrnButtonPick, kButton, 8, 156, 50, 13)
      .AddItem(kDlgAtomButton, "カット描画", kExPrnButtonCut, kButton, 62, 156, 50, 13)
      .AddItem(kDlgAtomButton, "マニュアル印刷", -1, BS_GROUPBOX, 4, 176, 112, 78)
      .AddItem(kDlgAtomButton, "直線", kExPrnButtonLine, kButton, 8, 186, 50, 13)
      .AddItem(kDlgAtomButton, "文字", kExPrnButtonText, kButton, 62, 186, 50, 13)
      .AddItem(kDlgAtomButton, "座標追加プロット", kExPrnButtonCoordPlot, kButton, 8, 202, 104, 13)
      .AddItem(kDlgAtomButton, "スタイラス移動", kExPrnButtonStylus, kButton, 8, 218, 104, 13)
      .AddItem(kDlgAtomButton, "試し描画", kExPrnButtonDrawTest, kButton, 8, 234, 104, 13);
  // Registered in the program's own module, because these template ids collide with the tools'
  // ids.
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kExPrnPanelTemplate), b.Build());
}

// A strip 117×15 holding one drop-down list. The combo's height of 120 is the extent of its open
// list, not its closed size.
void RegisterSheetList(HMODULE program) {
  auto block = user::DialogTemplateBuilder()
                   .Style(WS_CHILD | WS_VISIBLE)
                   .Rect(0, 0, 117, 15)
                   .Font(12, "ＭＳ ゴシック")
                   .Title("")
                   .AddItem(kDlgAtomComboBox, "", kExPrnSheetCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 1, 1,
                            115, 120)
                   .Build();
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kExPrnSheetListTemplate), block);
}

// The popup for DrawTest. WS_GROUP on the first radio starts the radio group, and WS_GROUP on 開始
// ends it, so the two auto radio buttons switch only each other. IDOK and IDCANCEL reach
// DrawTest's WM_COMMAND.
void RegisterDrawTest(HMODULE program) {
  auto block =
      user::DialogTemplateBuilder()
          .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME)
          .Rect(0, 0, 125, 51)
          .Font(12, "ＭＳ ゴシック")
          .Title("座標追加ﾌﾟﾛｯﾄ")
          .AddItem(kDlgAtomButton, "パターン", -1, BS_GROUPBOX, 4, 2, 74, 44)
          .AddItem(kDlgAtomButton, "直線", kDrawTestLine, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 14, 60, 10)
          .AddItem(kDlgAtomButton, "直線+順位", kDrawTestLineRank, BS_AUTORADIOBUTTON, 10, 28, 64, 10)
          .AddItem(kDlgAtomButton, "開始", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 82, 8, 38, 14)
          .AddItem(kDlgAtomButton, "取消", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 82, 28, 38, 14)
          .Build();
  Ui_RegisterDialogTemplate(program, MAKEINTRESOURCEA(kDrawTestTemplate), block);
}

}  // namespace

void VekExPrn_RegisterTemplates() {
  // call_once registers the three templates a single time, however many frame windows are built.
  // GetModuleHandleA(nullptr) is the executable's module.
  static std::once_flag once;
  std::call_once(once, [] {
    HMODULE program = GetModuleHandleA(nullptr);
    RegisterPanel(program);
    RegisterSheetList(program);
    RegisterDrawTest(program);
  });
}
