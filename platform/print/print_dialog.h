// The common print dialog, setup form only (PD_PRINTSETUP): a printer, its
// paper and orientation, and the printer's property dialog, on a caller's
// template and with a caller's hook. The fields are those the suite uses.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/kernel/win_types.h"
#include "platform/print/devmode.h"
#include "platform/user/user_types.h"

using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;   // in: the DEVMODE to show (or 0); out: a new merged block
  HGLOBAL hDevNames;  // in: the printer to show (or 0); out: a new DEVNAMES block
  HDC hDC;
  DWORD Flags;
  WORD nFromPage, nToPage, nMinPage, nMaxPage, nCopies;
  HINSTANCE hInstance;          // the module of the setup template
  LPARAM lCustData;
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCSTR lpSetupTemplateName;
};

// Four offsets (in bytes from the block's start), then the texts.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};

enum : DWORD {
  PD_PRINTSETUP = 0x00000040,
  PD_ENABLESETUPHOOK = 0x00002000,
  PD_ENABLESETUPTEMPLATE = 0x00008000,
};
// CommDlgExtendedError's codes.
enum : DWORD {
  CDERR_INITIALIZATION = 0x0002,
  CDERR_FINDRESFAILURE = 0x0006,
  PDERR_INITFAILURE = 0x1006,
  PDERR_NODEFAULTPRN = 0x1008,
  PDERR_PRINTERNOTFOUND = 0x100B,
};
// Controls of the setup form, with Windows' ids.
enum : int {
  kPrintDlgPrinter = 1136,
  kPrintDlgPaper = 1137,
  kPrintDlgPortrait = 1056,
  kPrintDlgLandscape = 1057,
  kPrintDlgProperties = 1025,
};

// TRUE on OK (hDevMode and hDevNames replaced by new blocks), FALSE on
// Cancel (CommDlgExtendedError 0) or a failure (non-zero code): no printer
// at all (after a box), a DEVNAMES printer that is not listed, a DEVMODE the
// layer refuses or that names another printer, a missing template, or
// another form than the setup form.
BOOL PrintDlgA(PRINTDLGA* pd);
DWORD CommDlgExtendedError();

// The device name of a DEVNAMES block ("" for none).
const char* PrintDlg_DeviceName(HGLOBAL devnames);
// A new DEVNAMES block for a device (empty driver and output texts).
HGLOBAL PrintDlg_MakeDevNames(const char* device);
