// The entry mechanics the fitting dialogs share: offsets from the machine's
// ini, point fields in X/Y pairs filled by typing, the device's cursor or a
// monitor click, the mask of fields entered, the device's coordinate
// reading of their own, and the fit shown before it is taken.
#pragma once

#include "platform/user/user_types.h"
#include "tools/frame/paper_set.h"
#include "tools/pset/fit_steps.h"

struct FitEntrySpec {
  int template_id;
  const char* section;  // the offsets' ini section ("213", "216")
  int offset_x_id;      // offset Y is the next id; 0: no offsets
  int first_point_id;   // X of the first pair
  int pairs;
  int result_id;        // origin X, Y, angle, scale 縦, 横
  bool shows_scales;    // false: origin and angle only
  // Computes the fit from the dialog's fields once every point is in;
  // kPSetFit* code.
  int (*solve)(HWND dialog, const PaperSet* set, PSetFit* fit);
  // Shows what only this dialog shows of a fit (may be null).
  void (*show_extra)(HWND dialog, const PSetFit& fit);
  int16_t method;       // record 1355 when the fit is taken
};

struct FitEntry {
  const FitEntrySpec* spec = nullptr;
  PaperSet* set = nullptr;
  PSetFit fit;
  bool fitted = false;
  bool reading = false;
  int field = 0;  // the field that last got the focus
  int mask = 0;
};

// The dialog procedure's common part; true when the message was taken.
// take_fit is called by 設定 with a fit and may refuse (the dialog stays).
bool FitEntry_Handle(FitEntry* entry, HWND dialog, UINT msg, WPARAM wp, LPARAM lp,
                     bool (*take_fit)(FitEntry* entry, HWND dialog));
// Stores the working fit in the PaperSet and the method in its record.
void FitEntry_Store(FitEntry* entry);
// The offsets written back to the machine's ini.
void FitEntry_WriteOffsets(const FitEntry* entry, HWND dialog);
// A point field's value.
MathPt FitEntry_Point(HWND dialog, const FitEntrySpec* spec, int pair);
