// Templates of dialog 17000 and its three sub-dialogs.
#include "tools/yoshi/yoshi.h"
#include "tools/yoshi/yoshi_template_style.h"
#include "tools/yoshi/yoshi_calc_ids.h"
#include "tools/yoshi/yoshi_dialogs.h"
#include "tools/yoshi/yoshi_templates.h"

namespace {

using namespace yoshi_style;

// Places the IDOK default push button at (x, y) and IDCANCEL 54 units to its right, both 48 by 14,
// which leaves a 6-unit gap between them; callers pass the left edge of the pair, so its right
// edge is x + 102.
void okCancel(user::DialogTemplateBuilder& b, short x, short y) {
  b.AddItem(kDlgAtomButton, "設定", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, x, y, 48, 14)
      .AddItem(kDlgAtomButton, "取消", IDCANCEL, kButton, short(x + 54), y, 48, 14);
}

// Builds the 300 by 236 template from top to bottom: four caption and text rows, the page-range
// group, three option rows, the duplex group, and the bottom row of buttons.
void calc() {
  user::DialogTemplateBuilder b;
  b.Style(kPopup).Rect(0, 0, 300, 236).Font(9, kFont).Title("印刷ｼｰﾄ設定(計算書用 - 用紙設定詳細)");
  // Each entry pairs a caption with the id of the empty text field beside it; the loop below reads
  // exactly four entries.
  const struct {
    const char* label;
    int id;
  } texts[] = {{"用紙", kYoshiPaperText}, {"装置", kYoshiDeviceText}, {"ﾊｰﾄﾞ設定", kYoshiHardwareText},
               {"印刷ｼｰﾄ", kCalcSheetToPrint}};
  // Rows are 14 units apart. Each text field is 2 units higher than its 10-tall caption because it
  // is 12 tall, which keeps their centres level. For i = 3 the caption sits at 50 and the field at
  // 48, ending at 60, just above the group box at 62.
  for (int i = 0; i < 4; ++i)
    b.AddItem(kDlgAtomStatic, texts[i].label, -1, kLabel, 6, short(8 + 14 * i), 44, 10)
        .AddItem(kDlgAtomStatic, "", texts[i].id, kText, 52, short(6 + 14 * i), 242, 12);
  // Each of the three option rows has a check box, a "変更..." button and a summary field at x 110;
  // the title row has a second summary 14 units lower for the bottom title. WS_GROUP on the
  // first-page edit starts a new group, so the two radios before it are the only members of
  // theirs.
  b.AddItem(kDlgAtomButton, "印刷ページ", -1, BS_GROUPBOX, 4, 62, 292, 30)
      .AddItem(kDlgAtomButton, "全ﾍﾟｰｼﾞ", kCalcAllPages, kFirstRadio, 12, 74, 50, 10)
      .AddItem(kDlgAtomButton, "開始", kCalcRange, kRadio, 70, 74, 34, 10)
      .AddItem(kDlgAtomEdit, "", kCalcFirstPage, kEdit | WS_GROUP, 106, 72, 44, 12)
      .AddItem(kDlgAtomStatic, "終了", -1, kLabel, 166, 74, 20, 10)
      .AddItem(kDlgAtomEdit, "", kCalcLastPage, kEdit, 188, 72, 44, 12)
      .AddItem(kDlgAtomButton, "ページ番号", kCalcPageNoOn, kCheck, 8, 100, 60, 10)
      .AddItem(kDlgAtomButton, "変更...", kCalcPageNoChange, kButton, 70, 98, 36, 14)
      .AddItem(kDlgAtomStatic, "", kCalcPageNoSummary, kText, 110, 99, 186, 12)
      .AddItem(kDlgAtomButton, "日付", kCalcDateOn, kCheck, 8, 118, 60, 10)
      .AddItem(kDlgAtomButton, "変更...", kCalcDateChange, kButton, 70, 116, 36, 14)
      .AddItem(kDlgAtomStatic, "", kCalcDateSummary, kText, 110, 117, 186, 12)
      .AddItem(kDlgAtomButton, "タイトル", kCalcTitlesOn, kCheck, 8, 136, 60, 10)
      .AddItem(kDlgAtomButton, "変更...", kCalcTitlesChange, kButton, 70, 134, 36, 14)
      .AddItem(kDlgAtomStatic, "", kCalcTopTitleSummary, kText, 110, 135, 186, 12)
      .AddItem(kDlgAtomStatic, "", kCalcBottomTitleSummary, kText, 110, 149, 186, 12)
      .AddItem(kDlgAtomButton, "両面印刷", -1, BS_GROUPBOX, 4, 166, 292, 30)
      .AddItem(kDlgAtomButton, "両面印刷する", kCalcDuplex, kCheck, 12, 178, 64, 10)
      .AddItem(kDlgAtomStatic, "綴じ方向", -1, kLabel, 84, 178, 36, 10)
      .AddItem(kDlgAtomComboBox, "", kCalcBindingSide, kCombo, 122, 176, 50, 60)
      .AddItem(kDlgAtomStatic, "綴じ代", -1, kLabel, 180, 178, 30, 10)
      .AddItem(kDlgAtomEdit, "", kCalcBindingMargin, kEdit, 212, 176, 40, 12)
      .AddItem(kDlgAtomButton, "ｷｬﾋﾞﾈｯﾄ登録", kCalcCabinet, kButton, 6, 210, 60, 14);
  // With x 190, Cancel spans 244 to 292, inside the 300-wide dialog.
  okCancel(b, 190, 210);
  Register(kYoshiCalcTemplate, b);
}

// "左", "ｾﾝﾀｰ", "右" from first_id on, a radio group at (x, y).
void horizontal(user::DialogTemplateBuilder& b, int first_id, short x, short y) {
  // The three radios are 30, 36 and 30 wide at offsets 0, 34 and 74, each 4 units apart. Their ids
  // are first_id to first_id + 2, so callers must reserve three consecutive ids.
  b.AddItem(kDlgAtomButton, "左", first_id, kFirstRadio, x, y, 30, 10)
      .AddItem(kDlgAtomButton, "ｾﾝﾀｰ", first_id + 1, kRadio, short(x + 34), y, 36, 10)
      .AddItem(kDlgAtomButton, "右", first_id + 2, kRadio, short(x + 74), y, 30, 10);
}

// "位置": "上" and "下" from top_id on, then the horizontal group below.
void position(user::DialogTemplateBuilder& b, int top_id, int left_id, short y) {
  // The left-to-right group goes 16 units below the top/bottom pair. For y = 8 it lands at 24,
  // which is why pageNo starts its next row at 42.
  b.AddItem(kDlgAtomStatic, "位置", -1, kLabel, 6, y, 30, 10)
      .AddItem(kDlgAtomButton, "上", top_id, kFirstRadio, 40, y, 30, 10)
      .AddItem(kDlgAtomButton, "下", top_id + 1, kRadio, 74, y, 30, 10);
  horizontal(b, left_id, 40, short(y + 16));
}

void pageNo() {
  user::DialogTemplateBuilder b;
  b.Style(kPopup).Rect(0, 0, 200, 112).Font(9, kFont).Title("ページ番号");
  // This position row fills y 8 to 34, above the format radios.
  position(b, kPageNoTop, kPageNoLeft, 8);
  b.AddItem(kDlgAtomStatic, "形式", -1, kLabel, 6, 42, 30, 10)
      .AddItem(kDlgAtomButton, "番号のみ", kPageNoPlain, kFirstRadio, 40, 42, 50, 10)
      .AddItem(kDlgAtomButton, "- n -", kPageNoDashed, kRadio, 96, 42, 40, 10)
      .AddItem(kDlgAtomStatic, "開始番号", -1, kLabel, 6, 62, 34, 10)
      .AddItem(kDlgAtomEdit, "", kPageNoStart, kEdit | WS_GROUP, 40, 60, 50, 12);
  // At (88, 90), Cancel ends at 190, leaving 10 units to the 200-wide edge.
  okCancel(b, 88, 90);
  Register(kYoshiPageNoTemplate, b);
}

void date() {
  user::DialogTemplateBuilder b;
  b.Style(kPopup).Rect(0, 0, 200, 128).Font(9, kFont).Title("日付");
  b.AddItem(kDlgAtomButton, "西暦", kDateWestern, kFirstRadio, 6, 8, 34, 10)
      .AddItem(kDlgAtomButton, "年号", kDateEra, kRadio, 44, 8, 34, 10)
      .AddItem(kDlgAtomListBox, "", kDateToday, WS_BORDER, 84, 6, 110, 14);
  // Called at y 30, the left-to-right radios land at 46, and the font row follows at 66.
  position(b, kDateTop, kDateLeft, 30);
  b.AddItem(kDlgAtomStatic, "書体", -1, kLabel, 6, 66, 30, 10)
      .AddItem(kDlgAtomComboBox, "", kDateFont, kCombo | WS_GROUP, 40, 64, 60, 40);
  okCancel(b, 88, 106);
  Register(kYoshiDateTemplate, b);
}

void title() {
  user::DialogTemplateBuilder b;
  b.Style(kPopup).Rect(0, 0, 260, 120).Font(9, kFont).Title("タイトル");
  b.AddItem(kDlgAtomStatic, "上", -1, kLabel, 6, 10, 12, 10)
      .AddItem(kDlgAtomEdit, "", kTitleTopText, kEdit, 20, 8, 234, 12);
  // The top title's alignment radios share the row at y 24 with its font combo at x 150, which
  // starts past the radio group's end at x 124.
  horizontal(b, kTitleTopLeft, 20, 24);
  b.AddItem(kDlgAtomComboBox, "", kTitleTopFont, kCombo | WS_GROUP, 150, 22, 60, 40)
      .AddItem(kDlgAtomStatic, "下", -1, kLabel, 6, 48, 12, 10)
      .AddItem(kDlgAtomEdit, "", kTitleBottomText, kEdit, 20, 46, 234, 12);
  // The bottom row repeats the top one 38 units lower: edit at 46, radios and combo at 62 and 60.
  horizontal(b, kTitleBottomLeft, 20, 62);
  b.AddItem(kDlgAtomComboBox, "", kTitleBottomFont, kCombo | WS_GROUP, 150, 60, 60, 40);
  okCancel(b, 148, 98);
  Register(kYoshiTitleTemplate, b);
}

}  // namespace

// Registers all four templates; each function builds its own builder, so the order does not matter
// within this function.
void VekYoshi_RegisterCalcTemplates() {
  calc();
  pageNo();
  date();
  title();
}
