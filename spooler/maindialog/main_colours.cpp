/*
 * Holds one solid brush per status colour and a current colour shared by every caller.
 * VekSpool_CreateBrushes must run before VekSpool_StatusBrush can hand out a brush, and deleting
 * zeroes every slot so that a later create makes the brushes again. The current colour indexes
 * both tables, so it must stay within 0 to 3.
 */
#include "spooler/maindialog/main_colours.h"

#include "platform/user/window.h"
#include "spooler/launch/vek_spool.h"

namespace {

constexpr COLORREF kColours[4] = {RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 255, 0), RGB(255, 0, 0)};
HBRUSH g_brushes[4] = {};
int g_colour = kSpoolColourWhite;

}  // namespace

void VekSpool_CreateBrushes() {
  for (int i = 0; i < 4; ++i)
    if (!g_brushes[i]) g_brushes[i] = CreateSolidBrush(kColours[i]);
}

void VekSpool_DeleteBrushes() {
  for (HBRUSH& brush : g_brushes) {
    if (brush) DeleteObject(brush);
    brush = 0;
  }
}

// States 1 to 3 map to yellow, green and red; any other state, such as 0, returns the current
// colour unchanged.
int VekSpool_ColourOfState(int state) {
  switch (state) {
    case 1: return kSpoolColourYellow;
    case 2: return kSpoolColourGreen;
    case 3: return kSpoolColourRed;
    default: return g_colour;
  }
}

void VekSpool_SetStatusColour(int colour) { g_colour = colour; }
int VekSpool_StatusColour() { return g_colour; }

HBRUSH VekSpool_StatusBrush(HDC dc, HWND control) {
  int id = GetDlgCtrlID(control);
  if (id != kSpoolStateText && id != kSpoolSheetText) return 0;
  SetBkColor(dc, kColours[g_colour]);
  return g_brushes[g_colour];
}
