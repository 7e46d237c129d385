// The common colour dialog: the operator picks a colour from 48 basic
// colours, 16 custom ones, or types red, green and blue (0..255), and sees
// it in a swatch. The dialog is a modal dialog of the layer's own template,
// reached by tests through the dialog hook under kChooseColorTemplateId.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

struct CHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;        // not used (the layer's own template)
  COLORREF rgbResult;    // in with CC_RGBINIT, out after OK: 0x00BBGGRR
  COLORREF* lpCustColors;  // 16 colours, shown in the custom row (may be null)
  DWORD Flags;
  LPARAM lCustData;
  void* lpfnHook;        // not used
  LPCSTR lpTemplateName;  // not used
};
using CHOOSECOLOR = CHOOSECOLORA;

enum : DWORD {
  CC_RGBINIT = 0x00000001,
  CC_FULLOPEN = 0x00000002,
  CC_PREVENTFULLOPEN = 0x00000004,
  CC_SHOWHELP = 0x00000008,
  CC_SOLIDCOLOR = 0x00000080,
  CC_ANYCOLOR = 0x00000100,
};

// The template id the dialog hook sees, and the dialog's controls.
inline constexpr int kChooseColorTemplateId = 10;
enum : int {
  kChooseColorRed = 706,
  kChooseColorGreen = 707,
  kChooseColorBlue = 708,
  kChooseColorSwatch = 709,
  kChooseColorBasicFirst = 720,   // 48 basic colours: 720..767
  kChooseColorCustomFirst = 780,  // 16 custom colours: 780..795
};

// TRUE after OK with rgbResult set; FALSE after Cancel or the close box
// (rgbResult unchanged), or for a null or short structure. Without
// CC_RGBINIT the dialog starts from black.
BOOL ChooseColorA(CHOOSECOLORA* cc);
inline BOOL ChooseColor(CHOOSECOLORA* cc) { return ChooseColorA(cc); }
