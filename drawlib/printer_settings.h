// A printer's settings (DEVMODE) for the library's callers, and the long
// printer name in them.
//
// A name of 32 bytes or more (with its zero) does not fit the settings'
// device name. The suite kept it as a session-bound atom at offset 140; here
// the whole name lives in the print layer's driver area and offset 140 says
// 1 (platform/print/devmode.h), so a ".PPT" file carries it to any process.
#pragma once

#include "platform/print/devmode.h"

// The printer's default settings in a new block the caller frees with
// Mem_Free (toolframe/mem_blocks.h). 0; -9422 no name (or nowhere to put the
// block), -9423 the printer cannot be opened, -9425 no size, -9426 the
// settings cannot be read. *out is null on failure.
int Prn_GetDevMode(const char* printer, DEVMODEA** out);

// Marks the settings for the printer's name: offset 140 cleared, and for a
// name longer than the 32-byte device name the whole name written into the
// driver area with 140 = 1. 0; -1 for a long name without our driver area or
// longer than 255 bytes (140 stays 0); -2 a missing name or settings.
int Prn_SetLongNameAtom(const char* printer, DEVMODEA* dm);

// Prn_GetDevMode, then Prn_SetLongNameAtom on the settings read: its result
// (the block is kept either way), or Prn_GetDevMode's failure.
int Prn_GetDevModeWithAtom(const char* printer, DEVMODEA** out);
