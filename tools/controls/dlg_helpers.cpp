/*
 * Dialog helpers shared by the printing tool's and the settings tools' dialogs: an information
 * box, doubles read from edit fields, radio and combo lookups, and the stocker drop-down.
 * PenList_Fill is the involved path. It copies the device definition out of a sheet record and
 * gives up on class-2 devices. It then adds one entry per pen number the device accepts, named by
 * StockerName, and selects the entry for the stocker asked for.
 */
#include "tools/controls/dlg_helpers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/devdef/device_def.h"
#include "drawlib/pen_attr.h"
#include "platform/kernel/system.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "toolframe/msg_box.h"

namespace {

// The device definition's byte offset inside a sheet record; the definition is copied out from
// here before use.
constexpr int kDeviceRecordAt = 134;
// The size of a stocker name buffer, terminator included; snprintf cuts longer names.
constexpr int kStockerNameSize = 11;

// Models whose stockers are named by the letters Ａ to Ｈ, with stocker 0 named 指定しない; all other
// models use the numbers １ to １０.
bool LettersModel(int model) {
  switch (model) {
    case 61: case 62: case 68: case 69: case 81: case 82: case 88: case 89: return true;
    default: return false;
  }
}

// Returns the entry's index, or -1 when the combo refused it; the data is set only when the entry
// was added.
int AddEntry(HWND dialog, int id, const char* text, intptr_t data) {
  LRESULT at = SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (at < 0) return -1;
  SendDlgItemMessageA(dialog, id, CB_SETITEMDATA, at, data);
  return static_cast<int>(at);
}

}  // namespace

int Msg_PrintInfo(HWND owner, const char* text) {
  // A null text shows as an empty box.
  return Msg_BoxF(owner, MB_OK | MB_ICONINFORMATION, "印刷 ﾒｯｾｰｼﾞ", "%s", text ? text : "");
}

int Dlg_GetEditDoubles(HWND dialog, int first_id, int count, double* values) {
  int result = 1;
  for (int i = 0; i < count; ++i) {
    HWND field = GetDlgItem(dialog, first_id + i);
    // Missing or disabled fields keep their values and do not affect the result.
    if (!field || !IsWindowEnabled(field)) continue;
    // Text past 19 characters is cut, so a longer number is read from its first 19.
    char text[20] = "";
    GetDlgItemTextA(dialog, first_id + i, text, sizeof text);
    // An empty field makes the result 0, but the loop goes on to read the remaining fields.
    if (!text[0]) {
      result = 0;
      continue;
    }
    double value;
    // A text that is no finite number ("nan", "inf", "1e999") leaves the
    // value as a malformed one does.
    if (std::sscanf(text, "%lf", &value) == 1 && std::isfinite(value)) values[i] = value;
  }
  return result;
}

int Dlg_RadioIndex(HWND dialog, int first_id, int count) {
  for (int i = 0; i < count; ++i)
    if (IsDlgButtonChecked(dialog, first_id + i) == BST_CHECKED) return i + 1;
  return 0;
}

void Dlg_SelectAllText(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1); }

intptr_t Dlg_ComboItemData(HWND dialog, int id, int entry) {
  return static_cast<intptr_t>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, entry, 0));
}

void StockerName(int model, int stocker, char* out) {
  static const char* const kLetters[] = {"指定しない", "Ａ", "Ｂ", "Ｃ", "Ｄ", "Ｅ", "Ｆ", "Ｇ", "Ｈ"};
  static const char* const kDigits[] = {"", "１", "２", "３", "４", "５", "６", "７", "８", "９", "１０"};
  const char* name = "";
  // Example: on a letter model stocker 2 is named Ｂ, on a number model it is named ２, and stocker
  // 0 on a number model gets an empty name.
  if (LettersModel(model)) {
    if (stocker >= 0 && stocker <= 8) name = kLetters[stocker];
  } else if (stocker >= 1 && stocker <= 10) {
    name = kDigits[stocker];
  }
  std::snprintf(out, kStockerNameSize, "%s", name);
}

int PenList_Fill(HWND dialog, int stocker, const void* sheet_record, int id, int with_none) {
  // The list is cleared first, so returning for a null record or a class-2 device leaves it empty.
  SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0);
  if (!sheet_record) return 0;
  VekDeviceDef device;
  std::memcpy(&device, static_cast<const uint8_t*>(sheet_record) + kDeviceRecordAt, sizeof device);
  if (VekDevDef_DeviceClass(&device) == 2) return 0;
  int model = VekDevDef_ModelCode(&device);
  // With with_none, 描画なし (data 0) heads the list and shifts each pen's index up by one.
  if (with_none) AddEntry(dialog, id, "描画なし", 0);
  int wanted = -1;
  for (int n = 1; n <= 10; ++n) {
    if (!VekDev_PenNoInRange(&device, n)) continue;
    char name[kStockerNameSize], text[32];
    StockerName(model, n, name);
    // Names are left-aligned in 20 columns.
    std::snprintf(text, sizeof text, "%-20s", name);
    int at = AddEntry(dialog, id, text, n);
    if (n == stocker) wanted = at;
  }
  int none_at = -1;
  // Without with_none, stocker 0 is added last, named by StockerName, when the device accepts pen
  // number 0.
  if (!with_none && VekDev_PenNoInRange(&device, 0)) {
    char name[kStockerNameSize];
    StockerName(model, 0, name);
    none_at = AddEntry(dialog, id, name, 0);
  }
  // Example: with_none and pens 1 to 3 give 描画なし at index 0 and the pens at 1 to 3, so stocker 3
  // selects index 3. Stocker 0 leaves wanted at -1 and falls to index 0, the 描画なし entry. An index
  // of 10 or more also falls back to entry 0.
  int select = stocker == 0 && none_at >= 0 ? none_at : wanted;
  if (select < 0 || select >= 10) select = 0;
  SendDlgItemMessageA(dialog, id, CB_SETCURSEL, select, 0);
  return 1;
}

UINT VekSys_NoErrorBoxes() { return SetErrorMode(0x8001); }
