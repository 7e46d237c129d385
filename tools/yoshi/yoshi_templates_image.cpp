// Templates of dialog 2000 and its two notices. The sliders, their scales
// and the up-down control are made by the dialog itself.
#include "tools/yoshi/yoshi.h"
#include "tools/yoshi/yoshi_template_style.h"
#include "tools/yoshi/yoshi_image_ids.h"
#include "tools/yoshi/yoshi_templates.h"

namespace {

using namespace yoshi_style;

void image() {
  user::DialogTemplateBuilder b;
  b.Style(kPopup)
      .Rect(0, 0, 240, 300)
      .Font(9, kFont)
      .Title("イメージ印刷設定");
  b.AddItem(kDlgAtomComboBox, "", kImgChoice, kCombo, 6, 6, 228, 120);
  const char* labels[] = {"ｻｲｽﾞ", "寸法", "解像度", "色数", "容量"};
  // The text field for row i gets id kImgSize + i, so the five field ids must be consecutive and
  // in label order. At i = 4 the caption is at 78 and the field spans 76 to 88, just above the
  // brightness row at 92.
  for (int i = 0; i < 5; ++i)
    b.AddItem(kDlgAtomStatic, labels[i], -1, kLabel, 6, short(26 + 13 * i), 36, 10)
        .AddItem(kDlgAtomStatic, "", kImgSize + i, kText, 44, short(24 + 13 * i), 190, 12);
  // The brightness and saturation rows are 32 units apart, and saturation sits 46 above the colour
  // checks, yet no template controls fill those gaps.
  b.AddItem(kDlgAtomStatic, "明るさ", -1, kLabel, 6, 92, 40, 10)
      .AddItem(kDlgAtomEdit, "", kImgBrightness, kEdit, 180, 90, 40, 12)
      .AddItem(kDlgAtomStatic, "彩度", -1, kLabel, 6, 124, 40, 10)
      .AddItem(kDlgAtomEdit, "", kImgSaturation, kEdit, 180, 122, 40, 12)
      .AddItem(kDlgAtomButton, "赤", kImgRed, kCheck, 6, 170, 30, 10)
      .AddItem(kDlgAtomButton, "緑", kImgGreen, kCheck, 40, 170, 30, 10)
      .AddItem(kDlgAtomButton, "青", kImgBlue, kCheck, 74, 170, 30, 10)
      .AddItem(kDlgAtomStatic, "２値化", -1, kLabel, 6, 188, 40, 10)
      .AddItem(kDlgAtomComboBox, "", kImgBinarise, kCombo, 48, 186, 100, 60)
      .AddItem(kDlgAtomStatic, "２値色 R G B", -1, kLabel, 6, 206, 50, 10)
      .AddItem(kDlgAtomEdit, "", kImgColourR, kEdit, 60, 204, 30, 12)
      .AddItem(kDlgAtomEdit, "", kImgColourG, kEdit, 94, 204, 30, 12)
      .AddItem(kDlgAtomEdit, "", kImgColourB, kEdit, 128, 204, 30, 12)
      .AddItem(kDlgAtomStatic, "白抜き幅", kImgWhiteOutLabel, kLabel, 6, 224, 40, 10)
      .AddItem(kDlgAtomEdit, "", kImgWhiteOut, kEdit | ES_NUMBER, 60, 222, 30, 12)
      .AddItem(kDlgAtomButton, "ﾌﾟﾚﾋﾞｭｰ", kImgPreview, kCheck, 6, 246, 60, 10)
      .AddItem(kDlgAtomButton, "閉じる", kImgClose, BS_PUSHBUTTON | WS_TABSTOP, 180, 278, 54, 14);
  Register(kYoshiImageTemplate, b);
}

// Builds a bordered popup with an empty title and one SS_CENTER static inset 6 units on every
// side. For height 28 the text area is 16 tall.
void notice(int id, const char* text, short height) {
  user::DialogTemplateBuilder b;
  b.Style(WS_POPUP | WS_BORDER).Rect(0, 0, 240, height).Font(9, kFont).Title("");
  b.AddItem(kDlgAtomStatic, text, kImgNoticeText, SS_CENTER, 6, 6, 228, short(height - 12));
  Register(id, b);
}

}  // namespace

void VekYoshi_RegisterImageTemplates() {
  image();
  notice(kYoshiNotice11Template, "貼込イメージ１１枚目以降の設定は、シート内蔵情報に付加されません", 28);
  // This message has two lines joined by "\n", so it gets height 44, which leaves 32 units for its
  // text.
  notice(kYoshiNoticeRipTemplate,
         "現在設定されている出力形式では、イメージの彩度明度を変更することはできません。\n"
         "ハードウェア設定の画像調整画面で出力形式を切り替えて下さい。",
         44);
}
