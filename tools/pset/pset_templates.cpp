// The dialog templates of vekpset, in our layout with the ids and texts the
// tool is known by. The point size follows the display when a dialog is
// made (Dlg_CreateFromTemplate), so one layout serves both display sizes.
#include <mutex>

#include "platform/kernel/modules.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"
#include "tools/pset/pset.h"
#include "tools/pset/pset_dialogs.h"

namespace {

// Styles shared by every template: typed edits, labels, read-only values framed like edits, and
// push buttons.
constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kValue = SS_LEFT | WS_BORDER;  // a result shown, not typed
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
// Sub-dialogs are visible captioned popups, while the main template at mainDialog is a child laid
// inside the frame.
constexpr DWORD kSubStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;
constexpr const char* kFont = "ＭＳ ゴシック";

// Builds the template and registers it under its id, against this module's own handle.
void registerTemplate(int id, user::DialogTemplateBuilder& builder) {
  Ui_RegisterDialogTemplate(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), builder.Build());
}

// A labelled pair of edits (X and Y) on one line.
void pair(user::DialogTemplateBuilder& b, const char* label, int id_x, int id_y, short y) {
  // Label at x 4, X edit at 70 and Y edit at 132, each 50 wide. Labels sit 2 units below the edits
  // so their text lines up; a row takes 12 units, so callers space rows 16 apart (6, 22, 38 in
  // frame2PtDialog).
  b.AddItem(kDlgAtomStatic, label, -1, kLabel, 4, short(y + 2), 56, 10)
      .AddItem(kDlgAtomStatic, "X", -1, kLabel, 62, short(y + 2), 8, 10)
      .AddItem(kDlgAtomEdit, "", id_x, kEdit, 70, y, 50, 12)
      .AddItem(kDlgAtomStatic, "Y", -1, kLabel, 124, short(y + 2), 8, 10)
      .AddItem(kDlgAtomEdit, "", id_y, kEdit, 132, y, 50, 12);
}

// The five result values of a fit, from first_id on.
void results(user::DialogTemplateBuilder& b, int first_id, short y) {
  // Five value boxes with consecutive ids: first_id and first_id + 1 on the origin row, + 2 on the
  // angle row, + 3 and + 4 on the scale row. Rows are 14 apart, so the block ends near y + 40;
  // callers put their buttons below that (results at 60, buttons at 110).
  b.AddItem(kDlgAtomStatic, "原点", -1, kLabel, 4, short(y + 2), 56, 10)
      .AddItem(kDlgAtomStatic, "", first_id, kValue, 70, y, 50, 12)
      .AddItem(kDlgAtomStatic, "", first_id + 1, kValue, 132, y, 50, 12)
      .AddItem(kDlgAtomStatic, "回転角", -1, kLabel, 4, short(y + 16), 56, 10)
      .AddItem(kDlgAtomStatic, "", first_id + 2, kValue, 70, short(y + 14), 50, 12)
      .AddItem(kDlgAtomStatic, "倍率 縦", -1, kLabel, 4, short(y + 30), 56, 10)
      .AddItem(kDlgAtomStatic, "", first_id + 3, kValue, 70, short(y + 28), 50, 12)
      .AddItem(kDlgAtomStatic, "横", -1, kLabel, 124, short(y + 30), 8, 10)
      .AddItem(kDlgAtomStatic, "", first_id + 4, kValue, 132, short(y + 28), 50, 12);
}

// IDOK and IDCANCEL sit in the same columns as the edits, at x 70 and 132.
void setOrCancel(user::DialogTemplateBuilder& b, short y) {
  b.AddItem(kDlgAtomButton, "設定", IDOK, kButton, 70, y, 50, 14)
      .AddItem(kDlgAtomButton, "取消", IDCANCEL, kButton, 132, y, 50, 14);
}

// The main dialog is a borderless child with no title, 190 by 318 units.
void mainDialog() {
  user::DialogTemplateBuilder b;
  b.Style(WS_CHILD | WS_VISIBLE).Rect(0, 0, 190, 318).Font(9, kFont).Title("");
  // Four framed info lines with ids kPSetIdInfo1 to kPSetIdInfo1 + 3, 12 units apart from y 4,
  // which the main dialog fills through DlgShow_SheetInfo.
  for (int i = 0; i < 4; ++i)
    b.AddItem(kDlgAtomStatic, "", kPSetIdInfo1 + i, SS_LEFTNOWORDWRAP | WS_BORDER, 4, short(4 + 12 * i), 182, 11);
  pair(b, "原点", kPSetIdOriginX, kPSetIdOriginY, 56);
  // kPSetIdMethod, beside the angle edit, is the label PaperSet_Show writes the placement method
  // into.
  b.AddItem(kDlgAtomStatic, "回転角(度)", -1, kLabel, 4, 74, 64, 10)
      .AddItem(kDlgAtomEdit, "", kPSetIdAngle, kEdit, 70, 72, 50, 12)
      .AddItem(kDlgAtomStatic, "", kPSetIdMethod, kLabel, 132, 74, 50, 10)
      .AddItem(kDlgAtomStatic, "倍率", -1, kLabel, 4, 90, 30, 10)
      .AddItem(kDlgAtomStatic, "横", -1, kLabel, 58, 90, 10, 10)
      .AddItem(kDlgAtomEdit, "", kPSetIdScaleX, kEdit, 70, 88, 50, 12)
      .AddItem(kDlgAtomStatic, "縦", -1, kLabel, 122, 90, 10, 10)
      .AddItem(kDlgAtomEdit, "", kPSetIdScaleY, kEdit, 132, 88, 50, 12)
      .AddItem(kDlgAtomButton, "表", kPSetIdFront, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 70, 104, 40, 10)
      .AddItem(kDlgAtomButton, "裏", kPSetIdBack, BS_AUTORADIOBUTTON, 132, 104, 40, 10);
  // Nine buttons, 21 units apart from y 122. The last sits at 122 + 8 × 21 = 290 and ends at 306,
  // inside the 318 height.
  const struct {
    int id;
    const char* text;
  } buttons[] = {
      {kPSetIdFrame2Pt, "図郭２点合わせ..."},
      {kPSetIdAny2PtSurvey, "任意２点合わせ(実体系)..."},
      {kPSetIdAny2PtDrawing, "任意２点合わせ(図面系)..."},
      {kPSetIdAngleFit, "ｱﾝｸﾞﾙｺﾚｸﾄ合わせ..."},
      {kPSetIdCalib, "ｷｬﾘﾌﾞﾚｰｼｮﾝ合わせ..."},
      {kPSetIdLimitFrame, "ﾘﾐｯﾄﾁｪｯｸ(図郭-装置,用紙)"},
      {kPSetIdLimitFigure, "ﾘﾐｯﾄﾁｪｯｸ(図形-装置)"},
      {kPSetIdPenTest, "描画ペンテスト"},
      {kPSetIdRecall, "前回の配置情報を呼び出す"},
  };
  short y = 122;
  for (const auto& button : buttons) {
    b.AddItem(kDlgAtomButton, button.text, button.id, kButton, 4, y, 182, 16);
    y = short(y + 21);
  }
  registerTemplate(kPSetMainTemplate, b);
}

// Three rows of edits (offset, lower left, upper right), the fit results at 60 and the buttons at
// 110, inside a 134 high popup.
void frame2PtDialog() {
  user::DialogTemplateBuilder b;
  b.Style(kSubStyle).Rect(0, 0, 190, 134).Font(9, kFont).Title("図郭２点合わせ");
  pair(b, "ｵﾌｾｯﾄ", kFit2IdOffsetX, kFit2IdOffsetY, 6);
  pair(b, "左下", kFit2IdLowerLeftX, kFit2IdLowerLeftY, 22);
  pair(b, "右上", kFit2IdUpperRightX, kFit2IdUpperRightY, 38);
  results(b, kFit2IdResult, 60);
  setOrCancel(b, 110);
  registerTemplate(kPSetFrame2PtTemplate, b);
}

// Serves both the survey and the drawing variant, which open the same template. The eight edits
// take consecutive ids from kAnyIdDevice1X: device P1 X and Y, device P2, sheet P1, sheet P2.
void any2PtDialog() {
  user::DialogTemplateBuilder b;
  b.Style(kSubStyle).Rect(0, 0, 200, 196).Font(9, kFont).Title("任意２点合わせ");
  const struct {
    const char* label;
    int id;
    short y;
  } rows[] = {{"装置 P1", kAnyIdDevice1X, 8}, {"装置 P2", kAnyIdDevice1X + 2, 30},
              {"成果ｼｰﾄ P1", kAnyIdDevice1X + 4, 54}, {"成果ｼｰﾄ P2", kAnyIdDevice1X + 6, 70}};
  for (const auto& row : rows) {
    b.AddItem(kDlgAtomStatic, row.label, -1, kLabel, 4, short(row.y + 2), 42, 10)
        .AddItem(kDlgAtomEdit, "", row.id, kEdit, 76, row.y, 50, 12)
        .AddItem(kDlgAtomEdit, "", row.id + 1, kEdit, 132, row.y, 50, 12);
  }
  // The two "m" labels sit at y 56 and 72, level with the text of the two sheet-point rows; the 有り
  // and 無し radios form one group through WS_GROUP on the first.
  b.AddItem(kDlgAtomStatic, "m", kAnyIdMetres, kLabel, 186, 56, 10, 10)
      .AddItem(kDlgAtomStatic, "m", kAnyIdMetres + 1, kLabel, 186, 72, 10, 10)
      .AddItem(kDlgAtomStatic, "図形モニタ", -1, kLabel, 4, 90, 60, 10)
      .AddItem(kDlgAtomButton, "有り", kAnyIdMonitorOn, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 76, 90, 40, 10)
      .AddItem(kDlgAtomButton, "無し", kAnyIdMonitorOff, BS_AUTORADIOBUTTON, 132, 90, 40, 10);
  // Results at 106 to about 146; the two note lines at 150 and 160 carry their own ids; the
  // buttons follow at 176.
  results(b, kAnyIdResult, 106);
  b.AddItem(kDlgAtomStatic, "裏図面の場合はモニタをピックして", kAnyIdNote, kLabel, 4, 150, 192, 10)
      .AddItem(kDlgAtomStatic, "座標を入力してください", kAnyIdNote + 1, kLabel, 4, 160, 192, 10);
  setOrCancel(b, 176);
  registerTemplate(kPSetAny2PtTemplate, b);
}

// Only three result boxes (origin X, Y and angle), since the angle correction returns the scales
// it is given. Origin and direction point use kAngleIdOriginX to kAngleIdOriginX + 3.
void angleDialog() {
  user::DialogTemplateBuilder b;
  b.Style(kSubStyle).Rect(0, 0, 190, 150).Font(9, kFont).Title("アングルコレクト合わせ");
  b.AddItem(kDlgAtomButton, "方向", -1, BS_GROUPBOX, 2, 2, 186, 26)
      .AddItem(kDlgAtomButton, "図郭縦軸", kAngleIdVertical, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 12, 80, 10)
      .AddItem(kDlgAtomButton, "図郭横軸", kAngleIdHorizontal, BS_AUTORADIOBUTTON, 96, 12, 80, 10);
  pair(b, "ｵﾌｾｯﾄ", kAngleIdOffsetX, kAngleIdOffsetY, 34);
  pair(b, "原点", kAngleIdOriginX, kAngleIdOriginX + 1, 50);
  pair(b, "方向点", kAngleIdOriginX + 2, kAngleIdOriginX + 3, 66);
  b.AddItem(kDlgAtomStatic, "原点", -1, kLabel, 4, 90, 56, 10)
      .AddItem(kDlgAtomStatic, "", kAngleIdResult, kValue, 70, 88, 50, 12)
      .AddItem(kDlgAtomStatic, "", kAngleIdResult + 1, kValue, 132, 88, 50, 12)
      .AddItem(kDlgAtomStatic, "回転角", -1, kLabel, 4, 106, 56, 10)
      .AddItem(kDlgAtomStatic, "", kAngleIdResult + 2, kValue, 70, 104, 50, 12);
  setOrCancel(b, 128);
  registerTemplate(kPSetAngleTemplate, b);
}

// Three order radios with ids kCalibIdOrder1 to + 2, point edits kCalibIdP1X to + 5 for P1 to P3,
// and the distances, scales and inner angle shown above the results. That stack fills the 238 high
// popup down to the buttons at 216.
void calibDialog() {
  user::DialogTemplateBuilder b;
  b.Style(kSubStyle).Rect(0, 0, 190, 238).Font(9, kFont).Title("キャリブレーション合わせ");
  // The three orders read right-bottom, left-bottom, left-top; left-bottom, left-top, right-top;
  // and right-top, right-bottom, left-bottom. These are the corner sequences the calibration test
  // reads for orders 1 to 3.
  b.AddItem(kDlgAtomButton, "図郭読取順", -1, BS_GROUPBOX, 2, 2, 186, 50)
      .AddItem(kDlgAtomButton, "右下 → 左下 → 左上", kCalibIdOrder1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 12, 170, 10)
      .AddItem(kDlgAtomButton, "左下 → 左上 → 右上", kCalibIdOrder1 + 1, BS_AUTORADIOBUTTON, 8, 24, 170, 10)
      .AddItem(kDlgAtomButton, "右上 → 右下 → 左下", kCalibIdOrder1 + 2, BS_AUTORADIOBUTTON, 8, 36, 170, 10);
  pair(b, "ｵﾌｾｯﾄ", kCalibIdOffsetX, kCalibIdOffsetY, 56);
  pair(b, "用紙 P1", kCalibIdP1X, kCalibIdP1X + 1, 72);
  pair(b, "用紙 P2", kCalibIdP1X + 2, kCalibIdP1X + 3, 88);
  pair(b, "用紙 P3", kCalibIdP1X + 4, kCalibIdP1X + 5, 104);
  b.AddItem(kDlgAtomStatic, "点間距離 P1⇔P2", -1, kLabel, 4, 124, 64, 10)
      .AddItem(kDlgAtomStatic, "", kCalibIdD12, kValue, 70, 122, 50, 12)
      .AddItem(kDlgAtomStatic, "倍率", -1, kLabel, 124, 124, 20, 10)
      .AddItem(kDlgAtomStatic, "", kCalibIdScaleH, kValue, 146, 122, 40, 12)
      .AddItem(kDlgAtomStatic, "点間距離 P2⇔P3", -1, kLabel, 4, 138, 64, 10)
      .AddItem(kDlgAtomStatic, "", kCalibIdD23, kValue, 70, 136, 50, 12)
      .AddItem(kDlgAtomStatic, "倍率", -1, kLabel, 124, 138, 20, 10)
      .AddItem(kDlgAtomStatic, "", kCalibIdScaleV, kValue, 146, 136, 40, 12)
      .AddItem(kDlgAtomStatic, "内角", -1, kLabel, 4, 152, 64, 10)
      .AddItem(kDlgAtomStatic, "", kCalibIdInner, kValue, 70, 150, 50, 12);
  results(b, kCalibIdResult, 168);
  setOrCancel(b, 216);
  registerTemplate(kPSetCalibTemplate, b);
}

// Corner buttons are laid out as the corners they name, with ids kLimitIdCorner1 + n - 1 for
// corner n. The only way out is IDCANCEL.
void limitFrameDialog() {
  user::DialogTemplateBuilder b;
  b.Style(kSubStyle).Rect(0, 0, 150, 92).Font(9, kFont).Title("ﾘﾐｯﾄﾁｪｯｸ(図郭-装置,用紙)");
  b.AddItem(kDlgAtomButton, "4:左上", kLimitIdCorner1 + 3, kButton, 8, 6, 60, 16)
      .AddItem(kDlgAtomButton, "3:右上", kLimitIdCorner1 + 2, kButton, 82, 6, 60, 16)
      .AddItem(kDlgAtomButton, "1:左下", kLimitIdCorner1, kButton, 8, 28, 60, 16)
      .AddItem(kDlgAtomButton, "2:右下", kLimitIdCorner1 + 1, kButton, 82, 28, 60, 16)
      .AddItem(kDlgAtomStatic, "X", -1, kLabel, 8, 52, 10, 10)
      .AddItem(kDlgAtomStatic, "", kLimitIdX, kValue, 20, 50, 50, 12)
      .AddItem(kDlgAtomStatic, "Y", -1, kLabel, 80, 52, 10, 10)
      .AddItem(kDlgAtomStatic, "", kLimitIdY, kValue, 92, 50, 50, 12)
      .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, kButton, 82, 70, 60, 14);
  registerTemplate(kPSetLimitFrameTemplate, b);
}

// LBS_NOTIFY is needed for the LBN_SELCHANGE that LimitFigure_Proc turns into a highlight. 詳細検査 is
// IDOK, which openCheck disables when the draft did not open.
void limitFigureDialog() {
  user::DialogTemplateBuilder b;
  b.Style(kSubStyle).Rect(0, 0, 200, 150).Font(9, kFont).Title("ﾘﾐｯﾄﾁｪｯｸ(図形-装置)");
  b.AddItem(kDlgAtomStatic, "有効範囲を越えた図形一覧", -1, kLabel, 6, 4, 188, 10)
      .AddItem(kDlgAtomListBox, "", kLimitFigureIdList, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP, 6, 16,
               188, 104)
      .AddItem(kDlgAtomButton, "詳細検査", IDOK, kButton, 40, 128, 60, 14)
      .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, kButton, 110, 128, 60, 14);
  registerTemplate(kPSetLimitFigureTemplate, b);
}

// Two lines of text with 開始 as IDOK and 閉じる as IDCANCEL.
void penTestDialog() {
  user::DialogTemplateBuilder b;
  b.Style(kSubStyle).Rect(0, 0, 150, 60).Font(9, kFont).Title("描画ペンテスト");
  b.AddItem(kDlgAtomStatic, "ストッカに装着されているペンで", -1, kLabel, 8, 6, 138, 10)
      .AddItem(kDlgAtomStatic, "描画ペンテストを行います。", -1, kLabel, 8, 18, 138, 10)
      .AddItem(kDlgAtomButton, "開始", IDOK, kButton, 20, 38, 50, 14)
      .AddItem(kDlgAtomButton, "閉じる", IDCANCEL, kButton, 82, 38, 50, 14);
  registerTemplate(kPSetPenTestTemplate, b);
}

}  // namespace

// std::call_once registers the templates the first time only, even when called again or from
// several threads at once.
void PSet_RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    mainDialog();
    frame2PtDialog();
    any2PtDialog();
    angleDialog();
    calibDialog();
    limitFrameDialog();
    limitFigureDialog();
    penTestDialog();
    PSet_RegisterAny2PtPictures();
  });
}
