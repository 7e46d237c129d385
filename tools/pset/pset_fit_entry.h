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
  // Pairs a device reading fills (from the first; 0: all).
  int device_pairs = 0;
  // A coordinate field counts as entered on leaving it only when it was
  // changed.
  bool needs_modify = false;
  // A monitor click of the dialog's own (null: the point goes to the pair
  // the current field is on).
  void (*monitor_click)(struct FitEntry* entry, HWND dialog, LPARAM point) = nullptr;
  // What a new fit shows in the monitor (null: the current frame through
  // the fit's matrix).
  void (*show_fit)(struct FitEntry* entry, HWND dialog) = nullptr;
};

struct FitEntry {
  const FitEntrySpec* spec = nullptr;
  PaperSet* set = nullptr;
  PSetFit fit{};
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
// A point into pair `pair` (both its bits set), shown with 3 decimals or
// 4 (survey metres); the focus goes on to the next pair or to 設定, then the
// fit is computed.
void FitEntry_TakePoint(FitEntry* entry, HWND dialog, int pair, double x, double y, bool four_decimals);
// The pair a field belongs to, -1 for another control.
int FitEntry_PairOf(const FitEntry* entry, int id);
// A point field's value.
MathPt FitEntry_Point(HWND dialog, const FitEntrySpec* spec, int pair);
