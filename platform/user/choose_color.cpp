// The common colour dialog on the layer's own template. The edits are the
// truth: a click on a colour writes its three values into them, and every
// change of an edit repaints the swatch, so OK reads one place.
#include "platform/user/choose_color.h"

#include <array>
#include <cstdio>

#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace {

// Six rows of eight, from light to dark, as an operator expects to find the
// usual colours.
constexpr std::array<COLORREF, 48> kBasic = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

// Lives on ChooseColorA's stack for the modal call. ColorProc finds it through DWLP_USER.
struct ColorDialog {
  CHOOSECOLORA* cc = nullptr;
  // Taken from the caller's lpCustColors with the top byte masked off. It is white when the caller
  // gives none.
  std::array<COLORREF, 16> custom{};
  COLORREF current = 0;
  HBRUSH swatch = 0;
  // One brush per item: basic colours in slots 0..47, custom colours in 48..63, as BrushSlot maps
  // them.
  std::array<HBRUSH, 48 + 16> brushes{};
  // While set, the three EN_CHANGE messages from ShowColour's writes don't repaint the swatch with
  // a half-written mix.
  bool filling = false;  // the edits are being written from a click
};

COLORREF ColourOfItem(const ColorDialog& d, int id) {
  // Callers pass only ids accepted by IsColourItem.
  if (id >= kChooseColorBasicFirst && id < kChooseColorBasicFirst + 48) return kBasic[id - kChooseColorBasicFirst];
  return d.custom[id - kChooseColorCustomFirst];
}

bool IsColourItem(int id) {
  return (id >= kChooseColorBasicFirst && id < kChooseColorBasicFirst + 48) ||
         (id >= kChooseColorCustomFirst && id < kChooseColorCustomFirst + 16);
}

int BrushSlot(int id) {
  // Relies on custom ids lying above the basic ones. For example, kChooseColorCustomFirst + 3
  // gives slot 51.
  return id < kChooseColorCustomFirst ? id - kChooseColorBasicFirst : 48 + id - kChooseColorCustomFirst;
}

// One edit's value, bounded to 0..255 (an empty edit counts 0).
int EditValue(HWND dialog, int id) {
  BOOL ok = FALSE;
  // Reads an unsigned number, so text that isn't one counts as 0. Edits hold three digits, so 999
  // gives 255.
  UINT v = GetDlgItemInt(dialog, id, &ok, FALSE);
  if (!ok) return 0;
  return v > 255 ? 255 : static_cast<int>(v);
}

void SetSwatch(HWND dialog, ColorDialog& d, COLORREF colour) {
  d.current = colour;
  // The old brush is freed before the new one replaces it. The swatch repaints with erase so
  // WM_CTLCOLORSTATIC hands out the new brush.
  if (d.swatch) DeleteObject(d.swatch);
  d.swatch = CreateSolidBrush(colour);
  InvalidateRect(GetDlgItem(dialog, kChooseColorSwatch), nullptr, TRUE);
}

void ShowColour(HWND dialog, ColorDialog& d, COLORREF colour) {
  d.filling = true;
  SetDlgItemInt(dialog, kChooseColorRed, GetRValue(colour), FALSE);
  SetDlgItemInt(dialog, kChooseColorGreen, GetGValue(colour), FALSE);
  SetDlgItemInt(dialog, kChooseColorBlue, GetBValue(colour), FALSE);
  d.filling = false;
  // The swatch is set once, after all three edits hold the new values.
  SetSwatch(dialog, d, colour);
}

COLORREF EditsColour(HWND dialog) {
  return RGB(EditValue(dialog, kChooseColorRed), EditValue(dialog, kChooseColorGreen),
             EditValue(dialog, kChooseColorBlue));
}

INT_PTR ColorProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  // Before WM_INITDIALOG stores the pointer, DWLP_USER is 0, so d is null and the handlers below
  // break.
  auto* d = reinterpret_cast<ColorDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      d = reinterpret_cast<ColorDialog*>(lp);
      SetWindowLongPtrA(dialog, DWLP_USER, lp);
      for (int i = 0; i < 48; ++i) d->brushes[i] = CreateSolidBrush(kBasic[i]);
      for (int i = 0; i < 16; ++i) d->brushes[48 + i] = CreateSolidBrush(d->custom[i]);
      for (int id : {kChooseColorRed, kChooseColorGreen, kChooseColorBlue})
        SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, 3, 0);
      ShowColour(dialog, *d, d->current);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
      if (!d) break;
      const int id = GetDlgCtrlID(static_cast<HWND>(lp));
      // The brush returned for a static paints its background, which colours the swatch and each
      // colour cell.
      if (id == kChooseColorSwatch) return static_cast<INT_PTR>(d->swatch);
      if (IsColourItem(id)) return static_cast<INT_PTR>(d->brushes[BrushSlot(id)]);
      break;
    }
    case WM_COMMAND: {
      if (!d) break;
      const int id = LOWORD(wp);
      const int code = HIWORD(wp);
      // SS_NOTIFY makes the colour statics send STN_CLICKED.
      if (IsColourItem(id) && code == STN_CLICKED) {
        ShowColour(dialog, *d, ColourOfItem(*d, id));
        return TRUE;
      }
      if ((id == kChooseColorRed || id == kChooseColorGreen || id == kChooseColorBlue) && code == EN_CHANGE) {
        if (!d->filling) SetSwatch(dialog, *d, EditsColour(dialog));
        return TRUE;
      }
      if (id == IDOK) {
        d->current = EditsColour(dialog);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    }
    case WM_DESTROY:
      if (!d) break;
      // Brushes are freed here, before ChooseColorA returns and d goes out of scope.
      for (HBRUSH& b : d->brushes)
        if (b) DeleteObject(b), b = 0;
      if (d->swatch) DeleteObject(d->swatch), d->swatch = 0;
      break;
  }
  return FALSE;
}

std::vector<BYTE> Template() {
  user::DialogTemplateBuilder b;
  b.Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
      .Rect(0, 0, 222, 196)
      .Font(9, "ＭＳ Ｐゴシック")
      .Title("色の設定")
      .ResourceId(kChooseColorTemplateId);
  b.AddItem(kDlgAtomStatic, "基本色(&B):", -1, SS_LEFT, 4, 4, 140, 8);
  // Eight columns 14 units apart and rows 12 apart, each cell 11 by 9. For example, i = 9 lands at
  // column 1, row 1: x 18, y 26.
  for (int i = 0; i < 48; ++i)
    b.AddItem(kDlgAtomStatic, "", kChooseColorBasicFirst + i, SS_NOTIFY | SS_SUNKEN, 4 + (i % 8) * 14,
              14 + (i / 8) * 12, 11, 9);
  b.AddItem(kDlgAtomStatic, "作成した色(&C):", -1, SS_LEFT, 4, 88, 140, 8);
  for (int i = 0; i < 16; ++i)
    b.AddItem(kDlgAtomStatic, "", kChooseColorCustomFirst + i, SS_NOTIFY | SS_SUNKEN, 4 + (i % 8) * 14,
              98 + (i / 8) * 12, 11, 9);
  b.AddItem(kDlgAtomStatic, "", kChooseColorSwatch, SS_SUNKEN, 124, 14, 94, 60);
  const struct {
    const char* label;
    int id;
    short y;
  } edits[] = {{"赤(&R):", kChooseColorRed, 82}, {"緑(&G):", kChooseColorGreen, 98}, {"青(&U):", kChooseColorBlue, 114}};
  for (const auto& e : edits) {
    b.AddItem(kDlgAtomStatic, e.label, -1, SS_RIGHT, 124, static_cast<short>(e.y + 2), 40, 8);
    b.AddItem(kDlgAtomEdit, "", e.id, WS_BORDER | WS_TABSTOP | ES_NUMBER, 168, e.y, 30, 12);
  }
  b.AddItem(kDlgAtomButton, "OK", IDOK, static_cast<DWORD>(BS_DEFPUSHBUTTON) | WS_TABSTOP, 4, 176, 50, 14);
  b.AddItem(kDlgAtomButton, "ｷｬﾝｾﾙ", IDCANCEL, static_cast<DWORD>(BS_PUSHBUTTON) | WS_TABSTOP, 60, 176, 50, 14);
  return b.Build();
}

}  // namespace

BOOL ChooseColorA(CHOOSECOLORA* cc) {
  // Refuses a null pointer or a structure smaller than CHOOSECOLORA.
  if (!cc || cc->lStructSize < sizeof(CHOOSECOLORA)) return FALSE;
  ColorDialog d;
  d.cc = cc;
  d.custom.fill(RGB(255, 255, 255));
  if (cc->lpCustColors)
    for (int i = 0; i < 16; ++i) d.custom[i] = cc->lpCustColors[i] & 0xFFFFFF;
  // Without CC_RGBINIT the dialog starts at black.
  d.current = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0xFFFFFF) : 0;
  // The template is built once, on the first call.
  static const std::vector<BYTE> kTemplate = Template();
  const INT_PTR answer =
      DialogBoxIndirectParamA(0, kTemplate.data(), cc->hwndOwner, ColorProc, reinterpret_cast<LPARAM>(&d));
  // Cancel or a failed dialog returns FALSE and leaves rgbResult untouched.
  if (answer != IDOK) return FALSE;
  cc->rgbResult = d.current;
  return TRUE;
}
