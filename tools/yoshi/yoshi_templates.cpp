// The dialog templates of vekyoshi, in our layout with the ids and texts the
// tool is known by. The point size follows the display when a dialog is
// made, so one layout serves both display sizes.
#include <mutex>

#include "tools/yoshi/yoshi.h"
#include "tools/yoshi/yoshi_template_style.h"
#include "tools/yoshi/yoshi_dialogs.h"
#include "tools/yoshi/yoshi_templates.h"

namespace {

using namespace yoshi_style;

void sheetList() {
  user::DialogTemplateBuilder b;
  // Coordinates and sizes are in dialog units, which scale with the font.
  b.Style(kChild).Rect(0, 0, 240, 70).Font(9, kFont).Title("");
  b.AddItem(kDlgAtomStatic, "シート", -1, kLabel, 4, 6, 40, 10)
      .AddItem(kDlgAtomComboBox, "", kYoshiSheetCombo, kCombo, 46, 4, 190, 120)
      .AddItem(kDlgAtomStatic, "用紙", -1, kLabel, 4, 22, 40, 10)
      .AddItem(kDlgAtomStatic, "", kYoshiPaperText, kText, 46, 20, 190, 12)
      .AddItem(kDlgAtomStatic, "装置", -1, kLabel, 4, 38, 40, 10)
      .AddItem(kDlgAtomStatic, "", kYoshiDeviceText, kText, 46, 36, 190, 12)
      .AddItem(kDlgAtomStatic, "ﾊｰﾄﾞ設定", -1, kLabel, 4, 54, 40, 10)
      .AddItem(kDlgAtomStatic, "", kYoshiHardwareText, kText, 46, 52, 190, 12);
  Register(kYoshiSheetListTemplate, b);
}

void paper() {
  user::DialogTemplateBuilder b;
  b.Style(kChild).Rect(0, 0, 200, 276).Font(9, kFont).Title("");
  for (int i = 0; i < 4; ++i)
    b.AddItem(kDlgAtomStatic, "", kYoshiInfo1 + i, kText, 4, short(4 + 12 * i), 192, 11);
  b.AddItem(kDlgAtomButton, "面", -1, BS_GROUPBOX, 4, 54, 192, 24)
      .AddItem(kDlgAtomButton, "表", kYoshiFront, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 12, 64, 40, 10)
      .AddItem(kDlgAtomButton, "裏", kYoshiBack, BS_AUTORADIOBUTTON, 60, 64, 40, 10)
      .AddItem(kDlgAtomButton, "固定配置", kYoshiFixedButton, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 4, 84, 60,
               10)
      .AddItem(kDlgAtomStatic, "原点", -1, kLabel, 12, 100, 40, 10)
      .AddItem(kDlgAtomStatic, "X", -1, kLabel, 54, 100, 8, 10)
      .AddItem(kDlgAtomEdit, "", kYoshiOriginX, kEdit, 62, 98, 54, 12)
      .AddItem(kDlgAtomStatic, "Y", -1, kLabel, 122, 100, 8, 10)
      .AddItem(kDlgAtomEdit, "", kYoshiOriginY, kEdit, 132, 98, 54, 12)
      .AddItem(kDlgAtomStatic, "回転角(度)", -1, kLabel, 12, 116, 48, 10)
      .AddItem(kDlgAtomEdit, "", kYoshiRotation, kEdit, 62, 114, 54, 12)
      .AddItem(kDlgAtomStatic, "倍率", -1, kLabel, 12, 132, 40, 10)
      .AddItem(kDlgAtomStatic, "X", -1, kLabel, 54, 132, 8, 10)
      .AddItem(kDlgAtomEdit, "", kYoshiScaleX, kEdit, 62, 130, 54, 12)
      .AddItem(kDlgAtomStatic, "Y", -1, kLabel, 122, 132, 8, 10)
      .AddItem(kDlgAtomEdit, "", kYoshiScaleY, kEdit, 132, 130, 54, 12)
      .AddItem(kDlgAtomButton, "自動配置", kYoshiAutoButton, BS_AUTORADIOBUTTON | WS_TABSTOP, 4, 150, 60, 10)
      .AddItem(kDlgAtomStatic, "綴じ代", -1, kLabel, 12, 166, 40, 10)
      .AddItem(kDlgAtomEdit, "", kYoshiBindingMargin, kEdit, 62, 164, 54, 12)
      .AddItem(kDlgAtomComboBox, "", kYoshiBindingSide, kCombo, 122, 164, 64, 60)
      .AddItem(kDlgAtomStatic, "余白 上下", -1, kLabel, 12, 182, 48, 10)
      .AddItem(kDlgAtomEdit, "", kYoshiMarginTopBottom, kEdit, 62, 180, 54, 12)
      .AddItem(kDlgAtomStatic, "左右", -1, kLabel, 122, 182, 20, 10)
      .AddItem(kDlgAtomEdit, "", kYoshiMarginLeftRight, kEdit, 142, 180, 44, 12)
      .AddItem(kDlgAtomStatic, "配置方法", -1, kLabel, 12, 198, 48, 10)
      .AddItem(kDlgAtomComboBox, "", kYoshiMethod, kCombo, 62, 196, 124, 60)
      .AddItem(kDlgAtomStatic, "倍率", -1, kLabel, 12, 214, 48, 10)
      .AddItem(kDlgAtomComboBox, "", kYoshiScaleKind, kCombo, 62, 212, 124, 60)
      .AddItem(kDlgAtomButton, "印刷項目", -1, BS_GROUPBOX, 4, 230, 192, 24)
      .AddItem(kDlgAtomButton, "ベクトル", kYoshiVectors, kCheck, 12, 240, 50, 10)
      .AddItem(kDlgAtomButton, "塗り", kYoshiPaint, kCheck, 70, 240, 40, 10)
      .AddItem(kDlgAtomButton, "イメージ", kYoshiImages, kCheck, 116, 240, 44, 10)
      .AddItem(kDlgAtomButton, "詳細", kYoshiImageDetails, kButton, 160, 238, 32, 14)
      .AddItem(kDlgAtomButton, "配置原点を常に印刷する", kYoshiOriginAlways, kCheck, 4, 262, 150, 10);
  Register(kYoshiPaperTemplate, b);
}

void duplex() {
  user::DialogTemplateBuilder b;
  // A popup with a caption, unlike the child templates embedded in other dialogs.
  b.Style(kPopup).Rect(0, 0, 180, 96).Font(9, kFont).Title("両面配置");
  b.AddItem(kDlgAtomStatic, "綴じ方向", -1, kLabel, 8, 10, 50, 10)
      .AddItem(kDlgAtomComboBox, "", kYoshiDuplexSide, kCombo, 60, 8, 60, 60)
      .AddItem(kDlgAtomStatic, "綴じ代(mm)", -1, kLabel, 8, 28, 50, 10)
      .AddItem(kDlgAtomEdit, "", kYoshiDuplexWidth, kEdit, 60, 26, 60, 12)
      .AddItem(kDlgAtomButton, "直接印刷", kYoshiDuplexDirect, kButton, 8, 48, 50, 40)
      .AddItem(kDlgAtomButton, "印刷待機", kYoshiDuplexQueue, kButton, 64, 48, 50, 40)
      .AddItem(kDlgAtomButton, "取消", kYoshiDuplexCancel, kButton, 124, 48, 48, 14);
  Register(kYoshiDuplexTemplate, b);
}

}  // namespace

void VekYoshi_RegisterTemplates() {
  static std::once_flag once;
  // call_once makes repeated or concurrent calls register every template only once.
  std::call_once(once, [] {
    sheetList();
    paper();
    duplex();
    VekYoshi_RegisterCalcTemplates();
    VekYoshi_RegisterImageTemplates();
  });
}
