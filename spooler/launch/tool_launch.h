// The settings programs and outside programs the main dialog starts: the
// launchers of the tools that work on the head job's frame file, the
// default settings program, the print-sheet setting program, the preview
// image maker and the file submission program. Programs are found by their
// suite names through the spooler's program table.
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_job.h"

// Launch kinds of the frame-file tools, and what other kinds end with.
enum ToolLaunchKind : int {
  kToolLaunchHard = 1,   // VEKHARD, end code 35
  kToolLaunchYoshi = 2,  // VEKYOSHI, end code 33
  kToolLaunchPen = 3,    // VEKPEN, VEKPENWD or VEKPENAU, end code 34
};
constexpr int kToolOtherKindEnd = 9;

// The launchers: one pending launch at a time. Each runs its tool on its
// own thread as `<program> <frame> <sheet_arg> /Hp:<hp> /Ho:<ho>` and
// posts WM_USER+4 with the kind's end code to `dialog` when it ended. A
// non-zero exit (or a failed start) deletes the frame file; after exit 0 it
// stays for the dialog to read back. A launch while one is pending posts
// the end code at once and changes nothing. 1 when the thread started.
int VekTool_LaunchHard(HWND dialog, uint32_t hp, uint32_t ho, int sheet_arg, const char* frame);
int VekTool_LaunchYoshi(HWND dialog, uint32_t hp, uint32_t ho, int sheet_arg, const char* frame);
// VEKPENWD when the first sheet's machine answers 1 to the pen-raster check
// and the sheet takes its pens from the drawing, else VEKPEN. A drawing of
// our own (multi-sheet kind 0) that is a STEP drawing or takes its pens from
// the drawing is brought down first, on the tool's thread.
int VekTool_LaunchPen(HWND dialog, uint32_t hp, uint32_t ho, int sheet_arg, const char* frame,
                      const VekSheetRecord* first);
// VEKPENAU, given the print-condition list as a last "/P2:<list>".
int VekTool_LaunchPenAu(HWND dialog, uint32_t hp, uint32_t ho, int sheet_arg, const char* frame, const char* list);
// WM_USER+4 with the kind's end code (any other kind: 9).
void VekTool_PostEnd(HWND dialog, int kind);

// VEKDEF with the machine id on a thread of its own; WM_USER+4 with 7 when
// it ended, whatever its exit code. 1 when the thread started.
int VekTool_LaunchDef(HWND dialog, long machine_id);
// KZM_100 with the machine id and network id, not waited for: 1 started.
int VekTool_StartKzm100(HWND ignored, long machine_id, int net_id);
// PREVIMG with the image-print list and waits: its exit code (-1: it did
// not start).
int VekTool_RunPrevImg(const char* param_path);
// VEKMETRA with the submission's parameter file and waits: 1 when it ended
// with 0, else 0.
int VekTool_RunMetra(const char* param_path);
