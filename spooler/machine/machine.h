// Machine identity and the spooler's small services: machines with fixed
// roles, the window icon by machine series, the print confirmation box, the
// modeless main dialog, temporary names, the cached device record and the
// starts of the message program and the KZM main program.
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"

constexpr long kVekPdfMakerMid = 12003;

int VekDev_IsPdfMakerMid(long machine_id);
// 220 and 8501..8699.
int VekDev_IsImagePrintMid(long machine_id);

// The Q2IRES icon of a machine by its series (DevInf_GetSeleaseMID).
int VekWnd_MachineIconId(long machine_id);
// Sets the window class icon to that icon.
void VekWnd_SetMachineIcon(HWND window, long machine_id);

// OK/Cancel box "印刷 確認" with the exclamation icon; the text is formatted
// into at most 1024 bytes, cut on a character boundary. The button pressed.
int VekMsg_PrintConfirm(HWND parent, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The dialog created modeless from its template with the display's font size.
HWND VekDlg_CreateModeless(HINSTANCE instance, int dialog_id, HWND parent, DLGPROC procedure);

// A name not yet taken in the machine's temporary folder with the extension
// (TmpFile_UniqueNameExt). 1, or 0 when none could be made.
int VekTmp_UniqueFileName(long machine_id, const char* extension, char* out_path);

// The machine's 1024-byte device record, read again only for another
// machine than the last one. 1 read, 0 no such machine.
int device_cache_read(long machine_id, void* out_def);

// Runs "VEKMSG.EXE" from the program folder with the text as its one
// argument and waits: 1 when it ended with 0, else 0.
int VekTool_RunMsg(HWND ignored, const char* text);
// Starts "KZMMAIN.EXE" with the machine id without waiting: 1 started, 0 not.
int VekTool_StartKzmMain(long machine_id);

// Test seam: the operator's messages go to `runner` instead of VEKMSG (null
// restores the program).
using VekToolMsgRunner = int (*)(const char* text);
void VekTool_SetMsgRunner(VekToolMsgRunner runner);
