// Q3STPPRT.DLL, the maker's STEP/SXF library: loads SXF feature-comment
// drawings (".SFC", and ".P21" files carrying the same feature comments),
// tells their paper and draws them into a device context. We ship no
// loadable library; VekStp_Register() puts the module into the kernel's
// module table, and callers reach the entries through LoadLibrary and
// GetProcAddress by name, as they would the maker's.
//
// What is read and drawn is told in README.md beside this file. A refused
// file gives the failure result and a line on the debug trace naming the
// path and the fault; VekStp_LastError() holds the same words for the
// calling thread.
#pragma once

#include <string>

#include "platform/gdi/gdi_types.h"
#include "platform/kernel/win_types.h"

inline constexpr const char* kStpModuleName = "Q3STPPRT.DLL";

// A loaded drawing: never 0 for a loaded one. Handles are numbers from a
// table, so a freed or made-up handle is refused rather than followed.
using STPHANDLE = uint32_t;

// Adds the module and exports its entries (again after a test removed the
// module). The module's handle, 0 when the table refused it.
HMODULE VekStp_Register();

// --- the entries, by the names they are exported under ---------------------
// Reads a drawing; 0 when the file cannot be read or is refused.
STPHANDLE stp_Load(const char* path);
// The paper of a loaded drawing in mm. 0, or -1 for a bad handle or
// missing outputs (outputs then untouched).
int stp_GetPaperSize(STPHANDLE handle, double* width, double* height);
// Draws a loaded drawing (see sfc_render.h for the placement): turned by
// `angle` degrees counterclockwise, its origin at (cornerX, cornerY) ×
// scale in the DC's units, a millimetre unitX × scale across and unitY ×
// scale up; figures of colour `key` take the colour `background`. 0 when
// drawn; -1 for a bad handle or DC, -2 for an unusable placement.
int stp_Draw(STPHANDLE handle, HDC dc, int angle, double cornerX, double cornerY, double unitX, double unitY,
             double scale, COLORREF key, COLORREF background);
// Releases a loaded drawing: 0, or -1 for a handle that names none.
int stp_Free(STPHANDLE handle);
// The paper of a file in mm (first the width, then the height) without
// loading its figures: 0, else -1 (unreadable or refused, outputs untouched).
int stp_GetPaperSizeFast(const char* path, double* width, double* height);

// The last refusal of this thread's calls, in words (empty after success).
std::string VekStp_LastError();
