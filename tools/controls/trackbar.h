// Trackbar (slider) controls that a tool places itself.
#pragma once

#include "platform/user/user_types.h"

// A visible child trackbar of `parent` with the control id, at the default
// place and size (the caller moves it). Module 0 means the program. 0 when
// no parent is given or the control cannot be made.
HWND Ctl_TrackbarCreate(HINSTANCE module, HWND parent, int id);

// Ticks every `step` positions drawn by the control itself, and a page
// (PgUp/PgDn, a click beside the thumb) of `step`. 0; nothing is sent to no
// control.
int Ctl_TrackbarTicks(HWND trackbar, int step);

// The thumb's position; 0 for no control.
int Ctl_TrackbarGetPos(HWND trackbar);
// Moves the thumb (kept inside the range by the control) and redraws. 0.
int Ctl_TrackbarSetPos(HWND trackbar, int position);
