// Small services of the printer output stage: the stop flag, the stage's
// message box, temporary names, named shared memory and window styles.
#pragma once

#include "driver/printout/pdf/pdf_temp_name.h"
#include "platform/kernel/win_types.h"

// The two builds of the stage differ in the program name (message caption)
// and where the document path asks for it.
struct DrvPrnVariant {
  const char* caption;  // "DRVVKPRN" / "DRVVKPRT"
  int documentBuild;    // 1: DRVVKPRT
};
inline constexpr DrvPrnVariant kDrvPrnVariant{"DRVVKPRN", 0};
inline constexpr DrvPrnVariant kDrvPrtVariant{"DRVVKPRT", 1};
// The build this process runs as (DRVVKPRN until a main says otherwise).
void DrvPrn_SetVariant(const DrvPrnVariant& variant);
const DrvPrnVariant& DrvPrn_Variant();
// "drvvkprn" or "drvvkprt", for messages on standard error.
const char* DrvPrn_ProgramName();

// Exit statuses of the stage's programs.
enum : int {
  kDrvPrnExitDone = 0,        // put out or collected
  kDrvPrnExitOutput = 1,      // print start or output failure
  kDrvPrnExitPdf = 2,         // PDF conversion failure
  kDrvPrnExitStopped = 3,     // stopped or cancelled
  kDrvPrnExitScript = 4,      // the script cannot be read or is no page script
};

// The stop flag of one machine in the shared state block.
void DrvStop_Open();
void DrvStop_SetId(long machine_id);
int DrvStop_Get();  // 0 while not open or the id is below 1
void DrvStop_Close();

// Formats (at most 511 bytes) and shows the text with the build's caption,
// hand icon, system-modal.
void DrvPrn_MessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline int DrvPrn_IsPdfMachine(long id) { return id == 12003 ? 1 : 0; }
// 1 on the NT line of the system at major version 5 or later.
int DrvPrn_IsNT5();


// size > 0: creates a named mapping of that size and maps it (null when one
// of the name already existed); size 0: opens an existing one.
void* VekShm_Open(const char* name, DWORD size, HANDLE* handle);
// 0 when either is missing or unmapping fails.
int VekShm_Close(void* view, HANDLE handle);

// Window style helpers.
int VekWnd_AddExStyle(HWND window, LONG bits, int refresh);      // -9516 / -9517
int VekWnd_RemoveExStyle(HWND window, LONG bits, int refresh);   // -9518 / -9519
int VekWnd_AddStyle(HWND window, LONG bits, int refresh);        // -9466 / -9467
int VekWnd_RemoveStyle(HWND window, LONG bits, int refresh);     // -9468 / -9469
int VekWnd_ApplyFrameChange(HWND window);                        // -9477
int VekWnd_SetTopmost(HWND window, int topmost);                 // -9388
