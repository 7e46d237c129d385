// The progress window: a small modeless window that tells the user a long
// step is running, with an optional cancel button and percentage bar. One
// progress window exists per process at a time; its owner is told of the
// end by message 1034 with lParam 1 (closed) or 2 (cancel pressed).
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"

constexpr int PROGDLG_TEMPLATE = 9300;
constexpr int PROGDLG_ID_MESSAGE = 9301;
constexpr int PROGDLG_ID_FRAME = 9302;
constexpr int PROGDLG_ID_BAR = 9303;
constexpr int PROGDLG_ID_PERCENT = 9304;
// To the owner: lParam 1 closed, 2 cancel; to the window: the percentage.
constexpr UINT PROGDLG_MSG = WM_USER + 10;

enum : int32_t {
  PROGDLG_SHOW_MESSAGE = 2,
  PROGDLG_SHOW_CANCEL = 4,
  PROGDLG_SHOW_BAR = 8,
};

// The window's creation parameter; the window keeps its own copy.
struct ProgDlgParams {
  int32_t flags = 0;              // PROGDLG_SHOW_*
  const char* title = nullptr;    // not shown
  const char* message = nullptr;  // for the message item
  HWND owner = 0;                 // receives PROGDLG_MSG
  int32_t percent_mode = 0;       // 1: the window takes percentages
  uint8_t reserved[12] = {};
};

// Opens the window over the owner with the message (flags 2 only). A
// window still open is closed first, with a beep of 100 Hz for 200 ms. Mode
// 1 calls ProgDlg_Hook. 1 when the window exists, else 0.
int ProgDlg_Open(HWND owner, int mode, const char* message);
// Closes the window (from any thread); 1 when one was open, else 0.
int ProgDlg_Close();
// Called by open and close in mode 1; does nothing.
void ProgDlg_Hook();
// The window's dialog procedure (WM_INITDIALOG takes a ProgDlgParams).
INT_PTR ProgDlg_Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// The window ProgDlg_Open made, 0 when none is open.
HWND ProgDlg_Window();
// Registers template 9300 for the running program when it is missing;
// ProgDlg_Open calls it, so do callers that create the window themselves.
void ProgDlg_RegisterTemplate();
