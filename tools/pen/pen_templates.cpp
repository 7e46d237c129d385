// vekpen's dialog templates in our layout, registered on first use for the
// program's module (a static initialiser could be dropped by the linker).
#include <initializer_list>
#include <utility>

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"
#include "tools/pen/pen_dialog.h"

namespace {

constexpr DWORD kList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOINTEGRALHEIGHT;
constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButton = static_cast<DWORD>(BS_PUSHBUTTON) | WS_TABSTOP;
constexpr DWORD kWhite = SS_LEFT | WS_BORDER | SS_NOPREFIX;

void Register(int id, std::vector<BYTE> block) {
  Ui_RegisterDialogTemplate(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), std::move(block));
}

// Wide and low: the monitor takes the space above it.
std::vector<BYTE> MainTemplate() {
  return user::DialogTemplateBuilder()
      .Style(WS_CHILD | WS_VISIBLE)
      .Rect(0, 0, 596, 152)
      .Font(9, "ＭＳ ゴシック")
      .Title("ﾍﾟﾝ･ｸﾞﾙｰﾌﾟ設定")
      // Layer and pen lists hold a whole entry ("  3 (name of 16) [未使用]"),
      // the rows list its longest row ("50 --- (  3)(   7)-(12) *再設定*"). A pen
      // plotter's VEK pen entries are wider than the dialog can give: that
      // list scrolls sideways.
      .AddItem(kDlgAtomStatic, "層", -1, SS_LEFT, 4, 2, 60, 9)
      .AddItem(kDlgAtomListBox, "", kPenIdLayers, kList, 4, 12, 136, 100)
      .AddItem(kDlgAtomEdit, "", kPenIdLayerEdit, kEdit | ES_NUMBER, 4, 116, 36, 12)
      .AddItem(kDlgAtomButton, "層追加", kPenIdAddLayer, kButton, 44, 116, 40, 12)
      .AddItem(kDlgAtomStatic, "ﾍﾟﾝ", -1, SS_LEFT, 144, 2, 60, 9)
      .AddItem(kDlgAtomListBox, "", kPenIdPens, kList, 144, 12, 140, 100)
      .AddItem(kDlgAtomEdit, "", kPenIdPenEdit, kEdit | ES_NUMBER, 144, 116, 36, 12)
      .AddItem(kDlgAtomButton, "ﾍﾟﾝ追加", kPenIdAddPen, kButton, 184, 116, 40, 12)
      .AddItem(kDlgAtomStatic, "VEKﾍﾟﾝ", -1, SS_LEFT, 288, 2, 60, 9)
      .AddItem(kDlgAtomListBox, "", kPenIdVekPens, kList | WS_HSCROLL, 288, 12, 160, 100)
      .AddItem(kDlgAtomEdit, "", kPenIdVekPenEdit, kEdit | ES_NUMBER, 288, 116, 36, 12)
      .AddItem(kDlgAtomButton, "変更>>", kPenIdChange, kButton, 4, 134, 44, 12)
      .AddItem(kDlgAtomButton, "追加>>", kPenIdAppend, kButton, 52, 134, 44, 12)
      .AddItem(kDlgAtomButton, "挿入>>", kPenIdInsert, kButton, 100, 134, 44, 12)
      .AddItem(kDlgAtomButton, "削除", kPenIdDelete, kButton, 148, 134, 44, 12)
      .AddItem(kDlgAtomStatic, "行", -1, SS_RIGHT, 196, 136, 20, 9)
      .AddItem(kDlgAtomEdit, "", kPenIdRowEdit, kEdit | ES_NUMBER, 220, 134, 28, 12)
      .AddItem(kDlgAtomStatic, "ﾍﾟﾝ･ｸﾞﾙｰﾌﾟ (層)(ﾍﾟﾝ)-(VEKﾍﾟﾝ)", -1, SS_LEFT, 452, 2, 140, 9)
      .AddItem(kDlgAtomListBox, "", kPenIdRows, kList | LBS_WANTKEYBOARDINPUT, 452, 12, 140, 136)
      .Build();
}

// Narrow: it stands left of the monitor. With the buttons of the pen-group
// tools; vekpenau's layout has none.
std::vector<BYTE> SheetTemplate() {
  return user::DialogTemplateBuilder()
      .Style(WS_CHILD | WS_VISIBLE)
      // 144 units wide: at the display's font it ends left of the monitor,
      // which the host places 290 pixels to the right of the dialog.
      .Rect(0, 0, 144, 90)
      .Font(9, "ＭＳ ゴシック")
      .Title("ｼｰﾄ")
      .AddItem(kDlgAtomComboBox, "", kPenIdSheets, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 4, 3, 136, 120)
      .AddItem(kDlgAtomStatic, "図面種別", -1, SS_LEFT, 4, 19, 40, 9)
      .AddItem(kDlgAtomStatic, "", kPenIdKindName, kWhite, 46, 18, 94, 11)
      .AddItem(kDlgAtomStatic, "ﾍﾟﾝ設定", -1, SS_LEFT, 4, 32, 40, 9)
      .AddItem(kDlgAtomStatic, "", kPenIdGroupText, kWhite, 46, 31, 94, 11)
      .AddItem(kDlgAtomStatic, "装置名", -1, SS_LEFT, 4, 45, 40, 9)
      .AddItem(kDlgAtomStatic, "", kPenIdDevice, kWhite, 46, 44, 94, 11)
      .AddItem(kDlgAtomStatic, "ﾊｰﾄﾞ設定", -1, SS_LEFT, 4, 58, 40, 9)
      .AddItem(kDlgAtomStatic, "", kPenIdHardware, kWhite, 46, 57, 94, 11)
      .AddItem(kDlgAtomButton, "未設定一覧", kPenIdNotSet, kButton, 4, 73, 46, 14)
      .AddItem(kDlgAtomButton, "確認図", kPenIdCheck, kButton, 52, 73, 42, 14)
      .AddItem(kDlgAtomButton, "次候補", kPenIdNext, kButton, 96, 73, 44, 14)
      .Build();
}

std::vector<BYTE> NotSetTemplate() {
  return user::DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE)
      .Rect(0, 0, 220, 150)
      .Font(9, "ＭＳ ゴシック")
      .Title("未設定一覧")
      .AddItem(kDlgAtomStatic, "  層  層名               ﾍﾟﾝ", -1, SS_LEFT, 4, 3, 200, 9)
      .AddItem(kDlgAtomListBox, "", kPenIdNotSetList, kList, 4, 13, 212, 112)
      .AddItem(kDlgAtomButton, "選択", IDOK, kButton, 60, 130, 44, 14)
      .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, kButton, 116, 130, 44, 14)
      .Build();
}

std::vector<BYTE> CheckTemplate() {
  user::DialogTemplateBuilder b;
  b.Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE)
      .Rect(0, 0, 200, 120)
      .Font(9, "ＭＳ ゴシック")
      .Title("確認図")
      .AddItem(kDlgAtomStatic, "", kPenIdCheckText, SS_LEFT, 4, 4, 192, 20);
  static const char* const kColours[10] = {"黄", "赤", "緑", "青", "橙", "黄緑", "桃", "明青", "紫", "暗緑"};
  for (int i = 0; i < 10; ++i) {
    static char text[10][24];
    std::snprintf(text[i], sizeof text[i], "%2d %s", i + 1, kColours[i]);
    b.AddItem(kDlgAtomStatic, text[i], -1, SS_LEFT, static_cast<short>(4 + (i % 5) * 38),
              static_cast<short>(28 + (i / 5) * 12), 36, 9);
  }
  b.AddItem(kDlgAtomButton, "確認開始", IDOK, kButton, 40, 100, 50, 14)
      .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, kButton, 110, 100, 50, 14);
  return b.Build();
}

std::vector<BYTE> NumberTemplate() {
  return user::DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
      .Rect(0, 0, 150, 60)
      .Font(9, "ＭＳ ゴシック")
      .Title("")
      .AddItem(kDlgAtomStatic, "", kPenIdNumberRange, SS_LEFT, 4, 4, 142, 9)
      .AddItem(kDlgAtomEdit, "", kPenIdNumber, kEdit | ES_NUMBER, 4, 18, 60, 12)
      .AddItem(kDlgAtomButton, "OK", IDOK, static_cast<DWORD>(BS_DEFPUSHBUTTON) | WS_TABSTOP, 20, 40, 44, 14)
      .AddItem(kDlgAtomButton, "ｷｬﾝｾﾙ", IDCANCEL, kButton, 80, 40, 44, 14)
      .Build();
}

}  // namespace

void VekPen_RegisterLayouts(std::initializer_list<VekPenLayout> layouts) {
  for (const VekPenLayout& layout : layouts)
    if (!FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(layout.id), MAKEINTRESOURCEA(RT_DIALOG)))
      Register(layout.id, layout.make());
}

void VekPen_RegisterTemplates() {
  // A tool with layouts of its own registers them first; the rest are
  // vekpen's.
  VekPen_RegisterLayouts({{kVekPenMainTemplate, MainTemplate},
                          {kVekPenSheetTemplate, SheetTemplate},
                          {kVekPenNotSetTemplate, NotSetTemplate},
                          {kVekPenCheckTemplate, CheckTemplate},
                          {kVekPenNumberTemplate, NumberTemplate}});
}
