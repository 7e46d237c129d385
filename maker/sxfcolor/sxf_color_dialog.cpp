/*
 * Shows a modal dialog for editing the RGB values of the SXF predefined colours. colourTemplate
 * builds an in-memory template with one row for each colour: a name label and three numeric edits
 * whose ids come from SxfColor_EditId. On WM_INITDIALOG the edits are filled from the table loaded
 * from SxfColor_IniPath. On OK, readColours checks every edit for 0..255; the table is then saved
 * to the same path and the dialog closes. A bad value or a failed save shows a message and keeps
 * the dialog open. The exported function returns 1 only when the colours were saved.
 */
#include "maker/sxfcolor/sxf_color_dialog.h"

#include <string>
#include <vector>

#include "maker/stepfile/sxf_colours.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace {

// Used both as the dialog title and as the caption of each message box.
constexpr const char* kTitle = "SXF仕様カラー設定";
// Row i starts at kRowTop + kRowHeight × i, so row 2 starts at 88.
constexpr short kRowTop = 40;
constexpr short kRowHeight = 24;

// The height leaves 50 below the last row for the buttons, which sit 12 below it and are 25 high.
std::vector<BYTE> colourTemplate() {
  user::DialogTemplateBuilder builder;
  builder.Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER)
      .Pixels()
      .Rect(0, 0, 330, kRowTop + kRowHeight * kSxfPredefinedColourCount + 50)
      .Font(9, "ＭＳ Ｐゴシック")
      .Title(kTitle)
      .ResourceId(kSxfColorTemplateId)
      .AddItem(kDlgAtomStatic, "SXF定義色", -1, SS_LEFT, 16, 14, 110, 16)
      .AddItem(kDlgAtomStatic, "R", -1, SS_CENTER, 140, 14, 50, 16)
      .AddItem(kDlgAtomStatic, "G", -1, SS_CENTER, 200, 14, 50, 16)
      .AddItem(kDlgAtomStatic, "B", -1, SS_CENTER, 260, 14, 50, 16);
  // Each label is moved 3 down to line up with its 21-high edit. The edits sit at x 140, 200 and
  // 260 under the R, G and B headings.
  for (int i = 0; i < kSxfPredefinedColourCount; ++i) {
    const short y = static_cast<short>(kRowTop + kRowHeight * i);
    builder.AddItem(kDlgAtomStatic, kSxfPredefinedColours[i].name, -1, SS_LEFT, 16, static_cast<short>(y + 3), 110, 16);
    for (int c = 0; c < 3; ++c)
      builder.AddItem(kDlgAtomEdit, "", SxfColor_EditId(i, c),
                      DWORD{WS_TABSTOP} | WS_BORDER | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL,
                      static_cast<short>(140 + 60 * c), y, 50, 21);
  }
  // The same row arithmetic as the template height, so the buttons always follow the last colour
  // row.
  const short buttons = static_cast<short>(kRowTop + kRowHeight * kSxfPredefinedColourCount + 12);
  builder.AddItem(kDlgAtomButton, "OK", IDOK, DWORD{BS_DEFPUSHBUTTON} | WS_TABSTOP | WS_GROUP, 140, buttons, 80, 25)
      .AddItem(kDlgAtomButton, "キャンセル", IDCANCEL, DWORD{BS_PUSHBUTTON} | WS_TABSTOP, 230, buttons, 80, 25);
  return builder.Build();
}

// The edits' colours; false (with the box shown) when one is no 0..255.
bool readColours(HWND dialog, SxfColourTable* colours) {
  for (int i = 0; i < kSxfPredefinedColourCount; ++i) {
    int part[3];
    for (int c = 0; c < 3; ++c) {
      BOOL translated = FALSE;
      // Unsigned read: an empty or non-numeric edit leaves translated FALSE.
      const UINT value = GetDlgItemInt(dialog, SxfColor_EditId(i, c), &translated, FALSE);
      // 300, for example, is read but refused here, since ES_NUMBER limits only what can be typed.
      if (!translated || value > 255) {
        const std::string text = std::string(kSxfPredefinedColours[i].name) + ": 0～255の値を入力してください。";
        MessageBoxA(dialog, text.c_str(), kTitle, MB_OK | MB_ICONWARNING);
        SetFocus(GetDlgItem(dialog, SxfColor_EditId(i, c)));
        return false;
      }
      part[c] = static_cast<int>(value);
    }
    (*colours)[static_cast<size_t>(i)] = RGB(part[0], part[1], part[2]);
  }
  return true;
}

// Returns TRUE for messages it handled and FALSE to leave the rest to the default handling.
INT_PTR colourProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      const SxfColourTable colours = SxfColor_Load(SxfColor_IniPath());
      for (int i = 0; i < kSxfPredefinedColourCount; ++i) {
        const COLORREF c = colours[static_cast<size_t>(i)];
        SetDlgItemInt(dialog, SxfColor_EditId(i, 0), GetRValue(c), FALSE);
        SetDlgItemInt(dialog, SxfColor_EditId(i, 1), GetGValue(c), FALSE);
        SetDlgItemInt(dialog, SxfColor_EditId(i, 2), GetBValue(c), FALSE);
      }
      // TRUE lets the system set the first focus.
      return TRUE;
    }
    case WM_COMMAND:
      // Ignores edit notifications, so typing does nothing until a button is pressed.
      if (HIWORD(wp) != BN_CLICKED) return FALSE;
      if (LOWORD(wp) == IDOK) {
        SxfColourTable colours{};
        // The warning has already been shown; the dialog stays open for a correction.
        if (!readColours(dialog, &colours)) return TRUE;
        const std::string path = SxfColor_IniPath();
        // On a failed write the dialog stays open, showing the path, so the user can retry or
        // cancel.
        if (!SxfColor_Save(path, colours)) {
          const std::string text = "設定を書き込めませんでした。\n" + path;
          MessageBoxA(dialog, text.c_str(), kTitle, MB_OK | MB_ICONERROR);
          return TRUE;
        }
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int R2iruRad_ColorChg_forSXF(HWND owner) {
  // The template is built on the first call and reused afterwards.
  static const std::vector<BYTE> tpl = colourTemplate();
  // A failed dialog (-1) and Cancel both return 0.
  return DialogBoxIndirectParamA(0, tpl.data(), owner, colourProc, 0) == IDOK ? 1 : 0;
}
