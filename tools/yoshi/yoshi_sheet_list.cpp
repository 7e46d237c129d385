// Dialog 900: the sheets of the job by name, and the chosen sheet's paper
// setting, device and hardware setting on white.
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "toolframe/printsheet/fixed_text.h"
#include "toolframe/printsheet/sheet_links.h"
#include "tools/yoshi/yoshi_dialogs.h"
#include "tools/yoshi/yoshi_host.h"
#include "tools/yoshi/yoshi_sheet_texts.h"

namespace {

VekSheetRecord* g_first = nullptr;

// n is 1-based: 3 follows two links, while 1, 0 or below give the first sheet; null when the list
// ends first.
VekSheetRecord* sheetAt(int n) {
  VekSheetRecord* r = g_first;
  for (int i = 1; r && i < n; ++i) r = VekSheet_Next(r);
  return r;
}

void showTexts(HWND dialog, const VekSheetRecord* record) {
  // No record leaves the texts as they were.
  if (!record) return;
  VekYoshi_ShowSheetTexts(dialog, record);
}

}  // namespace

// Each field is read within its fixed size into a 64-byte buffer before being shown.
void VekYoshi_ShowSheetTexts(HWND dialog, const VekSheetRecord* record) {
  char text[64] = "";
  const auto* bytes = reinterpret_cast<const char*>(record);
  FixedText_Get(bytes + kYoshiRecPaperText, kYoshiRecPaperTextSize, text, sizeof text);
  SetDlgItemTextA(dialog, kYoshiPaperText, text);
  FixedText_Get(bytes + kYoshiRecDeviceName, kYoshiRecDeviceNameSize, text, sizeof text);
  SetDlgItemTextA(dialog, kYoshiDeviceText, text);
  FixedText_Get(bytes + kYoshiRecHardwareName, kYoshiRecHardwareNameSize, text, sizeof text);
  SetDlgItemTextA(dialog, kYoshiHardwareText, text);
}

INT_PTR VekYoshiSheetList_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      // The dialog is created with the first record of the linked list as its parameter.
      g_first = reinterpret_cast<VekSheetRecord*>(lp);
      VekYousiSetteiWindow* host = VekYousiSetteiWindow::Open();
      HWND combo = GetDlgItem(dialog, kYoshiSheetCombo);
      // The sheets are counted along their links, as the frame holds them.
      if (!host || host->HasDrawing()) {
        int n = 0;
        for (VekSheetRecord* r = g_first; r; r = VekSheet_Next(r)) {
          char name[40] = "";
          VekSheet_SheetName(r, name, sizeof name);
          const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(name));
          // The item data is the 1-based position along the links, which WM_COMMAND posts back to
          // the host.
          SendMessageA(combo, CB_SETITEMDATA, WPARAM(index), ++n);
        }
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
      }
      showTexts(dialog, g_first);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
      const int id = GetDlgCtrlID(HWND(lp));
      // Only the three text controls get the white background; the check relies on their ids being
      // consecutive.
      if (id < kYoshiPaperText || id > kYoshiHardwareText) return FALSE;
      SetBkColor(HDC(wp), RGB(255, 255, 255));
      return INT_PTR(GetStockObject(WHITE_BRUSH));
    }
    case WM_COMMAND:
      if (LOWORD(wp) == kYoshiSheetCombo && HIWORD(wp) == CBN_SELCHANGE) {
        HWND combo = HWND(lp);
        const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        // With no selection 0 is used, and sheetAt(0) shows the first sheet.
        const int n = index < 0 ? 0 : int(SendMessageA(combo, CB_GETITEMDATA, WPARAM(index), 0));
        if (VekYousiSetteiWindow* host = VekYousiSetteiWindow::Open())
          PostMessageA(host->GetHwnd(), WM_USER_YOSHISHEET, WPARAM(n), 0);
        showTexts(dialog, sheetAt(n));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
