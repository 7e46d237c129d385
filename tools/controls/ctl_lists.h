// Combo and list boxes whose entries carry an item data: dialogs select and
// read entries by that value, never by position. Beside them, the two path
// helpers the same dialogs use (whether a path exists, a path's file name).
// Error codes are the library's (-9000 to -9999).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/win_types.h"

constexpr int kCtlAddRefused = -9378;    // combo entry not added
constexpr int kCtlDataNotSet = -9379;    // its data not stored, or no count
constexpr int kCtlNoSuchData = -9380;    // no entry carries the data
constexpr int kCtlLbAddRefused = -9374;
constexpr int kCtlLbDataNotSet = -9375;
constexpr int kCtlLbNoCount = -9376;     // the list's count cannot be read
constexpr int kCtlLbNoSuchData = -9377;  // no list entry carries the data

int Ctl_LbReset(HWND dialog, int id);
int Ctl_LbAddItem(HWND dialog, int id, intptr_t data, const char* text);
// The selected list entry's data; 0 when none is selected or its data
// cannot be read.
intptr_t Ctl_LbGetSelData(HWND dialog, int id);
// Selects every list entry carrying `data` (single and multiple selection
// lists alike); without one selects entry 0 and gives -9377.
int Ctl_LbSelectData(HWND dialog, int id, intptr_t data);
int Ctl_CbReset(HWND dialog, int id);
int Ctl_CbAddItem(HWND dialog, int id, intptr_t data, const char* text);
// The selected entry's data; 0 when none is selected.
intptr_t Ctl_CbGetSelData(HWND dialog, int id);
// Selects the first entry carrying `data`; without one selects entry 0 and
// gives -9380.
int Ctl_CbSelectData(HWND dialog, int id, intptr_t data);
// The same, selecting `fallback` (when not negative) without a match.
int Ctl_CbSelectDataOr(HWND dialog, int id, intptr_t data, int fallback);

// 1 when something exists at the path; 0 for none or a null path.
int Path_Exists(const char* path);
// The file name with its extension into out (size bytes); -9229 for a null
// argument or a name that does not fit.
int Path_NameExt(const char* path, char* out, size_t size);
