// The monitor's element colours of vekpenau: every element of an open
// drawing, read in order on a held connection, gets the colour of its pen
// (by colour number) or of its layer.
#pragma once

#include <array>
#include <cstdint>

#include "maker/drawdb/dbcb.h"

// Colours by pen number 1..256 or layer 1..999 (0x00BBGGRR; -1 none: the
// element keeps its own).
using VekPenAuColours = std::array<int32_t, 1000>;

// The colour the monitor shows for a print colour (0x00BBGGRR): pure white
// is shown black and pure black white, so both stay apart from the
// monitor's ground and its inverted drawing; any other as it is.
int32_t VekPenAu_MonitorColour(uint8_t r, uint8_t g, uint8_t b);

// Mode 1 by pen, 2 by layer. Opens a session on the drawing for the walk.
// The number of elements given a colour; -1 when no session could be had.
int VekPenAu_ColourElements(DBCB* dbcb, int mode, const VekPenAuColours& colours);
