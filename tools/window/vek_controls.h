// Wrappers of the two kinds of child control the sheet tools' main windows
// own: push buttons (with their font) and the sheet combobox.
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"

class VekButton {
 public:
  // A visible child "BUTTON" with the style; rect null leaves it 0 x 0.
  VekButton(HWND parent, int control_id, const RECT* rect, DWORD style);
  virtual ~VekButton();
  VekButton(const VekButton&) = delete;
  VekButton& operator=(const VekButton&) = delete;

  HWND GetHwnd() const { return hwnd_; }
  // The id stored with the control's window.
  int GetCtrlId() const;
  // Font of height -(points x vertical dpi / 72), replacing the old one;
  // the button is sized to its text plus 1 x 1.
  void SetFont(const char* face, int points);
  // The text's extent in the button's font.
  SIZE TextExtent() const;

 private:
  HWND hwnd_ = 0;
  HFONT font_ = 0;
};

class VekComboBox {
 public:
  VekComboBox(HWND parent, int control_id, const RECT* rect, DWORD style);
  virtual ~VekComboBox();
  VekComboBox(const VekComboBox&) = delete;
  VekComboBox& operator=(const VekComboBox&) = delete;

  HWND GetHwnd() const { return hwnd_; }
  // The selected entry's item data, 0 when none is selected.
  intptr_t GetCurData() const;

 private:
  HWND hwnd_ = 0;
};

struct VekSheetRecord;

// Error codes of the sheet list.
constexpr int kSheetComboAddRefused = -9378;
constexpr int kSheetComboDataNotSet = -9379;
constexpr int kSheetComboNoSuchData = -9380;

// One entry per record of the sequence that starts at `first` (at most
// `count`): "%-15s (%-4s)(%-8s)" of the sheet name, the print sheet's paper
// name and its feed name, each read within its field; item data the
// 1-based position. Then the entry with data 1 is selected. 0, or the first
// failure code.
int SheetCombo_Fill(HWND combo, const VekSheetRecord* first, int count);
// Selects the entry carrying `data`; without one entry 0 and -9380.
int SheetCombo_SelectData(HWND combo, intptr_t data);
