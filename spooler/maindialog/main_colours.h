// The status colours of the main dialog's statics 109 and 110: one brush
// each, made with the dialog and deleted with it.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/user/user_types.h"

enum SpoolColour : int {
  kSpoolColourWhite = 0,   // empty list
  kSpoolColourYellow = 1,  // awaiting an instruction
  kSpoolColourGreen = 2,   // printing
  kSpoolColourRed = 3,     // device error
};

void VekSpool_CreateBrushes();
void VekSpool_DeleteBrushes();
// The colour of a head state; a waiting head keeps the colour it had.
int VekSpool_ColourOfState(int state);
void VekSpool_SetStatusColour(int colour);
int VekSpool_StatusColour();
// WM_CTLCOLORSTATIC: the brush of 109 and 110 (their background set on the
// DC), 0 for other controls.
HBRUSH VekSpool_StatusBrush(HDC dc, HWND control);
