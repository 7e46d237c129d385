// Recording DCs: every drawing call becomes one line of text with its
// device points, pen, brush, ROP and modes, for golden tests of code that
// draws (renderers, metafile players).
#pragma once

#include <string>

#include "platform/gdi/gdi.h"

namespace gdi {

// A DC of width x height device pixels (96 dpi) that draws nothing and
// keeps the calls; 0 for a size below 1 or above 1,000,000.
HDC CreateRecordingDC(int width, int height);
// The calls so far, one line each ("\n" after each); empty for other DCs.
std::string RecordingText(HDC hdc);
// Forgets the calls so far.
bool RecordingClear(HDC hdc);

}  // namespace gdi
