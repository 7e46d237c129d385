// The reports and requests of `vekwin`: the user's top-level windows across
// the processes of the run folder, and pictures of them written by their
// owners. Here, not in the program's main, so tests call them.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

struct VekWinTop {
  HWND hwnd = 0;
  DWORD pid = 0;
  std::string cls;    // CP932
  std::string title;  // CP932
  RECT rect{};        // screen
  bool visible = false;
  bool minimised = false;
};

// Every top-level window of every process of the run folder, topmost first.
std::vector<VekWinTop> VekWin_TopWindows();

// One line per window, CP932 as the suite's standard output holds it (UTF-8
// on a terminal), fields apart by tabs:
//   HANDLE PID CLASS TITLE X,Y WxH shown|minimised|hidden
// HANDLE as 8 hexadecimal digits (as the suite writes handles into its ini
// files). Returns 0.
int VekWin_List(FILE* out);

// A handle as the user may write it: 8 hexadecimal digits, or "0x" and 1 to
// 8 of them. nullopt for anything else (which names a window by its title).
std::optional<HWND> VekWin_ParseHandle(const char* text);

// The windows whose title holds part (CP932, compared by whole characters).
std::vector<VekWinTop> VekWin_FindByTitle(const char* part);

// `vekwin snapshot`: which is a handle or a part of a title (CP932), file
// the PNG as the user named it. The owner writes a temporary file beside it,
// renamed into place when whole. Errors go to stderr in words naming the
// window; returns the exit code (0 written, 1 failed).
int VekWin_Snapshot(const char* which, const char* file, unsigned timeoutMs);

// `vekwin command`: posts WM_COMMAND with the id (as a click on a button or
// menu item of that id would) to the window named as for the snapshot.
// Returns the exit code (0 posted, 1 no such window).
int VekWin_Command(const char* which, int id);
