// Dialog edit fields that hold numbers.
#pragma once

#include "platform/user/user_types.h"

// The field's text with every "," removed, as a double (strtod); 0 for an
// empty field or no field.
double DlgEdit_ReadNumber(HWND dialog, int item);

// Clamps the value to [min, max], writes it with `decimals` decimals and
// gives the value shown (read back with strtod) in *out_shown (may be
// null). -9381 for more than 10 (or fewer than 0) decimals, nothing written.
int DlgEdit_WriteNumber(HWND dialog, int item, double min, double max, int decimals, double value,
                        double* out_shown);

// Reads the field (or takes *value when given), rewrites it clamped and
// rounded, gives the value shown and the field's modify flag (as the user
// left it: taken before the rewrite), then clears the flag. Returns
// DlgEdit_WriteNumber's result.
int DlgEdit_Normalize(HWND dialog, int item, double min, double max, int decimals,
                      const double* value, double* out_value, int* out_modified);

// Selects the field's whole text.
void DlgEdit_SelectAll(HWND dialog, int item);
