/*
 * Reads and rewrites numeric edit fields. DlgEdit_ReadNumber strips commas and parses with strtod,
 * and DlgEdit_WriteNumber clamps and formats a value back. DlgEdit_Normalize chains the two, so
 * the field's text ends up as the clamped, rounded value, and the caller gets the number read back
 * from that text.
 */
#include "toolframe/dlg_edit.h"

#include <cstdlib>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "toolframe/strings.h"

namespace {
constexpr int kFieldTextSize = 256;
}

double DlgEdit_ReadNumber(HWND dialog, int item) {
  char text[kFieldTextSize] = {};
  if (GetDlgItemTextA(dialog, item, text, sizeof text) == 0) return 0.0;
  // Commas are removed so that text such as "1,234.5" parses as 1234.5, instead of strtod stopping
  // at the comma and giving 1.
  Str_RemoveAll(text, ",");
  if (text[0] == 0) return 0.0;
  return std::strtod(text, nullptr);
}

int DlgEdit_WriteNumber(HWND dialog, int item, double min, double max, int decimals, double value,
                        double* out_shown) {
  if (decimals < 0 || decimals > 10) return -9381;
  if (value < min) value = min;
  if (value > max) value = max;
  char text[kFieldTextSize];
  if (Str_FormatDouble(value, text, decimals, sizeof text) != 0) return -9381;
  SetDlgItemTextA(dialog, item, text);
  // The reported value is parsed back from the written text, so with 2 decimals 3.14159 gives
  // 3.14, the number the user now sees.
  if (out_shown) *out_shown = std::strtod(text, nullptr);
  return 0;
}

int DlgEdit_Normalize(HWND dialog, int item, double min, double max, int decimals,
                      const double* value, double* out_value, int* out_modified) {
  double v = value ? *value : DlgEdit_ReadNumber(dialog, item);
  // Writing the text resets the modify flag, so it is taken first.
  int modified = SendDlgItemMessageA(dialog, item, EM_GETMODIFY, 0, 0) != 0 ? 1 : 0;
  double shown = v;
  int rc = DlgEdit_WriteNumber(dialog, item, min, max, decimals, v, &shown);
  SendDlgItemMessageA(dialog, item, EM_SETMODIFY, FALSE, 0);
  if (out_value) *out_value = shown;
  if (out_modified) *out_modified = modified;
  return rc;
}

void DlgEdit_SelectAll(HWND dialog, int item) {
  SendDlgItemMessageA(dialog, item, EM_SETSEL, 0, static_cast<LPARAM>(-1));
}
