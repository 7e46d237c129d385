// The dialog templates of the resource library. The suite fixes only the
// control ids and what each control is; layouts and texts are ours. Every
// template uses the message font at 9 points; the suite's dialog calls
// raise it to 12 points on a large display.
#include "maker/resources/resource_tables.h"

#include "platform/user/controls.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resources.h"

namespace vekres {
namespace {

using user::DialogTemplateBuilder;

constexpr const char* kFace = "ＭＳ Ｐゴシック";
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
constexpr DWORD kTab = WS_TABSTOP;

// 4100: the printer chooser (list of printers, the driver's properties).
std::vector<BYTE> PrinterSelection() {
  return DialogTemplateBuilder()
      .Style(kModal | DS_CENTER)
      .Rect(0, 0, 220, 132)
      .Font(9, kFace)
      .Title("プリンタの選択")
      .AddItem(kDlgAtomStatic, "出力するプリンタ(&P):", IDC_STATIC, SS_LEFT, 8, 8, 140, 10)
      .AddItem(kDlgAtomListBox, nullptr, 4101, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | kTab,
               8, 20, 146, 104)
      .AddItem(kDlgAtomButton, "OK", IDOK, BS_DEFPUSHBUTTON | kTab, 162, 20, 50, 14)
      .AddItem(kDlgAtomButton, "キャンセル", IDCANCEL, BS_PUSHBUTTON | kTab, 162, 38, 50, 14)
      .AddItem(kDlgAtomButton, "プロパティ(&R)...", 4102, BS_PUSHBUTTON | kTab, 162, 66, 50, 14)
      .Build();
}

// 4201: the send-status window. The window makes its list, status bar and
// picture box itself; the template gives the frame and the menu bar.
std::vector<BYTE> SendStatus() {
  return DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_3DLOOK)
      .Rect(0, 0, 400, 150)
      .Font(9, kFace)
      .Menu(kMenuSendStatus)
      .Title("送信状況")
      .Build();
}

// 4300: the image adjustment of the RIP engine.
std::vector<BYTE> ImageAdjustment() {
  const DWORD combo = CBS_DROPDOWNLIST | WS_VSCROLL | kTab;
  const DWORD number = ES_AUTOHSCROLL | ES_NUMBER | ES_RIGHT | WS_BORDER | kTab;
  return DialogTemplateBuilder()
      .Style(kModal | DS_CENTER)
      .Rect(0, 0, 236, 176)
      .Font(9, kFace)
      .Title("RIP画像調整")
      .AddItem(kDlgAtomButton, "画像調整", 4305, BS_GROUPBOX, 6, 4, 224, 146)
      .AddItem(kDlgAtomStatic, "色処理", 4310, SS_LEFT, 14, 20, 70, 10)
      .AddItem(kDlgAtomComboBox, nullptr, 4301, combo, 90, 18, 130, 80)
      .AddItem(kDlgAtomStatic, "ディザ", 4311, SS_LEFT, 14, 38, 70, 10)
      .AddItem(kDlgAtomComboBox, nullptr, 4302, combo, 90, 36, 130, 80)
      .AddItem(kDlgAtomStatic, "シャープネス", 4312, SS_LEFT, 14, 56, 70, 10)
      .AddItem(kDlgAtomComboBox, nullptr, 4303, combo, 90, 54, 130, 80)
      .AddItem(kDlgAtomStatic, "最背面", 4313, SS_LEFT, 14, 74, 70, 10)
      .AddItem(kDlgAtomComboBox, nullptr, 4304, combo, 90, 72, 130, 60)
      .AddItem(kDlgAtomStatic, "ラスタ透過率", 4308, SS_LEFT, 14, 94, 70, 10)
      .AddItem(kDlgAtomEdit, nullptr, 4306, number, 90, 92, 40, 12)
      .AddItem(kDlgAtomStatic, "画像レベル", 4309, SS_LEFT, 14, 112, 70, 10)
      .AddItem(kDlgAtomEdit, nullptr, 4307, number, 90, 110, 40, 12)
      .AddItem(kDlgAtomStatic, "エッジ値", 4314, SS_LEFT, 14, 130, 70, 10)
      .AddItem(kDlgAtomEdit, nullptr, 4315, ES_AUTOHSCROLL | ES_RIGHT | WS_BORDER | kTab, 90, 128, 40, 12)
      .AddItem(kDlgAtomStatic, "(0.0～10.0)", 4316, SS_LEFT, 136, 130, 80, 10)
      .AddItem(kDlgAtomButton, "OK", IDOK, BS_DEFPUSHBUTTON | kTab, 120, 156, 50, 14)
      .AddItem(kDlgAtomButton, "キャンセル", IDCANCEL, BS_PUSHBUTTON | kTab, 178, 156, 50, 14)
      .Build();
}

// 4500: the plot driver's status dialog. The dialog makes its progress
// bar (id 4503) itself at start, right of the activity text.
std::vector<BYTE> DriverStatus() {
  return DialogTemplateBuilder()
      .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_3DLOOK)
      .Rect(0, 0, 236, 62)
      .Font(9, kFace)
      .Title("印刷中です")
      .AddItem(kDlgAtomStatic, nullptr, 4501, SS_LEFT | SS_SUNKEN, 6, 4, 80, 12)
      .AddItem(kDlgAtomStatic, nullptr, 4504, SS_LEFT | SS_SUNKEN, 6, 22, 224, 16)
      .AddItem(kDlgAtomButton, "確認", 4511, BS_PUSHBUTTON | kTab, 120, 44, 50, 14)
      .AddItem(kDlgAtomButton, "印刷中止", 4512, BS_PUSHBUTTON | kTab, 178, 44, 50, 14)
      .Build();
}

// 1539: the print setup page of the document printing tool: the setup
// form's printer, paper and orientation (Windows' ids), then copies,
// scaling and page range.
std::vector<BYTE> PrintSetup() {
  const DWORD number = ES_AUTOHSCROLL | ES_NUMBER | ES_RIGHT | WS_BORDER | kTab;
  const int y = 70;  // the document part below the printer part
  return DialogTemplateBuilder()
      .Style(kModal | DS_CENTER)
      .Rect(0, 0, 220, 132 + y)
      .Font(9, kFace)
      .Title("印刷の設定")
      .AddItem(kDlgAtomButton, "プリンタ", IDC_STATIC, BS_GROUPBOX, 6, 4, 208, 62)
      .AddItem(kDlgAtomStatic, "プリンタ名(&N):", IDC_STATIC, SS_LEFT, 12, 18, 56, 10)
      .AddItem(kDlgAtomComboBox, nullptr, 1136, CBS_DROPDOWNLIST | WS_VSCROLL | kTab, 72, 16, 80, 80)
      .AddItem(kDlgAtomButton, "プロパティ(&P)", 1025, BS_PUSHBUTTON | kTab, 156, 15, 54, 14)
      .AddItem(kDlgAtomStatic, "用紙(&Z):", IDC_STATIC, SS_LEFT, 12, 34, 56, 10)
      .AddItem(kDlgAtomComboBox, nullptr, 1137, CBS_DROPDOWNLIST | WS_VSCROLL | kTab, 72, 32, 100, 80)
      .AddItem(kDlgAtomButton, "縦", 1056, BS_AUTORADIOBUTTON | WS_GROUP | kTab, 72, 50, 40, 10)
      .AddItem(kDlgAtomButton, "横", 1057, BS_AUTORADIOBUTTON, 120, 50, 40, 10)
      .AddItem(kDlgAtomStatic, "部数(&C):", IDC_STATIC, SS_LEFT, 8, 10 + y, 60, 10)
      .AddItem(kDlgAtomEdit, nullptr, 1553, number | WS_GROUP, 72, 8 + y, 40, 12)
      .AddItem(kDlgAtomStatic, "拡大縮小(&S):", 1554, SS_LEFT, 8, 28 + y, 60, 10)
      .AddItem(kDlgAtomComboBox, nullptr, 1555, CBS_DROPDOWNLIST | WS_VSCROLL | kTab, 72, 26 + y, 140, 80)
      .AddItem(kDlgAtomButton, "印刷範囲", IDC_STATIC, BS_GROUPBOX, 6, 44 + y, 208, 62)
      .AddItem(kDlgAtomButton, "すべて(&A)", 1556, BS_AUTORADIOBUTTON | WS_GROUP | kTab, 14, 58 + y, 80, 10)
      .AddItem(kDlgAtomButton, "ページ指定(&G)", 1557, BS_AUTORADIOBUTTON, 14, 74 + y, 80, 10)
      .AddItem(kDlgAtomEdit, nullptr, 1558, number | WS_GROUP, 98, 72 + y, 36, 12)
      .AddItem(kDlgAtomStatic, "～", IDC_STATIC, SS_LEFT, 138, 74 + y, 10, 10)
      .AddItem(kDlgAtomEdit, nullptr, 1559, number, 150, 72 + y, 36, 12)
      .AddItem(kDlgAtomButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | kTab, 106, 112 + y, 50, 14)
      .AddItem(kDlgAtomButton, "キャンセル", IDCANCEL, BS_PUSHBUTTON | kTab, 164, 112 + y, 50, 14)
      .Build();
}

}  // namespace

void RegisterDialogTemplates(HMODULE module) {
  struct Entry {
    int id;
    std::vector<BYTE> (*build)();
  };
  static const Entry kTemplates[] = {
      {kDialogPrinterSelection, PrinterSelection}, {kDialogSendStatus, SendStatus},
      {kDialogImageAdjustment, ImageAdjustment},   {kDialogDriverStatus, DriverStatus},
      {kDialogPrintSetup, PrintSetup},
  };
  for (const Entry& e : kTemplates)
    Ui_RegisterDialogTemplate(module, MAKEINTRESOURCEA(static_cast<uintptr_t>(e.id)), e.build());
}

}  // namespace vekres
