// The send-status window: the print queue a printer-driver machine prints
// to, shown with its jobs and controlled by the operator (pause, resume,
// delete, pause the queue, choose the printer and its port), and held by
// the spooler while it sends a job of its own.
//
// The window runs in a thread of its own with its own message loop, so it
// stays live while the caller waits in a hold; a third thread waits for the
// printer's change notifications and asks the window to refresh.
#pragma once

#include "platform/user/user_types.h"

struct SplEmuWindow;

// Commands the window answers (WM_COMMAND).
enum : int {
  kSplEmuCmdRefresh = 101,
  kSplEmuCmdCancelSelected = 102,
  kSplEmuCmdSwitchRequested = 103,
  kSplEmuCmdPurge = 4203,
  kSplEmuCmdRefreshMenu = 4204,
  kSplEmuCmdPauseQueue = 4205,
  kSplEmuCmdCancelJobs = 4206,
  kSplEmuCmdPauseJobs = 4207,
  kSplEmuCmdResumeJobs = 4208,
  kSplEmuCmdPrinterFirst = 1000,
  kSplEmuCmdPortFirst = 1100,
};
// Posted to the main dialog when the operator closes the window.
inline constexpr UINT kSplEmuClosedMessage = WM_USER + 0x16;
inline constexpr WPARAM kSplEmuClosedWParam = 0x19990129;
inline constexpr LPARAM kSplEmuClosedLParam = 16;

// The spooler's one window (process-wide), for the main dialog and the
// print threads.
//
// 1 when the machine (not the PDF machine 12003) prints to a printer queue.
int SplEmu_HasPrinter(int machine_id);
// Makes the window for the machine's queue (the failure messages of the
// queue lookup shown), titled "送信状況(<machine name>)" in the suite's own
// environment, else "送信状況" watching the printer of the machine's default
// property file; the operator may choose the printer when the machine prints
// through a printer driver (remembered in [SPLEMU]); the main dialog is the
// machine's among this process's windows. 1 made; 0 not made or already there.
int SplEmu_Create(int machine_id);
// Shows the window above the main dialog / hides it (saving its geometry).
void SplEmu_Show();
void SplEmu_Hide();
// Nonzero when the watched printer can still be opened.
int SplEmu_PrinterOpens();
// Watches the machine's current queue (after the printers changed).
void SplEmu_Rebind();
// For machines printing to a queue (connection kinds 10, 11, 14) with a
// queue found: makes the window when needed and holds the queue (blocks
// until none of the queue's jobs is being sent). 1 held; 0 nothing to hold
// (another kind of machine, no queue, no window); -1 the window was
// destroyed while the hold waited (the spooler is ending: send nothing).
// Print threads call it: it never waits for a lock the dialog's thread
// holds while it asks the dialog anything.
int SplEmu_Hold(int machine_id);
// Ends the hold.
void SplEmu_Release();
// Ends the window and forgets it (the spooler keeps it for its life): a
// hold still waiting returns -1; the object goes once no hold uses it.
void SplEmu_Destroy();

// Starts the window on a printer (null or empty: none given). With
// `remember_printer`, [SPLEMU] PRN_NAME of win.ini names the printer when it
// opens, and the watched printer is saved there. The object (the caller
// keeps it: closing only hides the window), or null when the printer cannot
// be opened or the window cannot be made.
SplEmuWindow* SplEmu_Start(HINSTANCE instance, HWND parent, const char* printer_name, int remember_printer);
// Ends the window's thread (the window is destroyed) and frees the object.
void SplEmu_Stop(SplEmuWindow* emu);

HWND SplEmu_Hwnd(SplEmuWindow* emu);
void SplEmu_ShowWindow(SplEmuWindow* emu, int show);
// Sets the window text when it differs, then posts a refresh.
void SplEmu_SetTitle(SplEmuWindow* emu, const char* title);
// Whether the operator may choose the watched printer; the port menu's two
// notes show only without it. Sends a refresh.
void SplEmu_SetPrinterChoice(SplEmuWindow* emu, int flag);
// Hands a printer name over from another thread; command 103 takes it.
void SplEmu_RequestPrinter(SplEmuWindow* emu, const char* name);
// The watched printer (out of kSplEmuNameSize bytes).
void SplEmu_GetPrinterName(SplEmuWindow* emu, char* out);
// The main dialog that hears of the operator's close and that the window is
// shown above. Both windows are subclassed (one-slot hooks): once the window
// has been shown or moved by the operator it keeps its offset from the
// dialog when the dialog moves (within the work area), and stays just
// behind the dialog when the dialog is activated. 0 removes the hooks, as
// SplEmu_Stop does. The dialog is hooked only on its own thread: called
// from another, its hook waits for the dialog's next SplEmu_Show, and its
// removal is sent to the dialog's thread.
void SplEmu_SetMainDialog(SplEmuWindow* emu, HWND dialog);

// Holds the queue: pauses it and blocks until no job of the queue is being
// sent. 1; 0 when the window ended before that (nothing is held).
int SplEmu_HoldQueue(SplEmuWindow* emu);
// Ends the hold: the queue runs again unless it was paused before. 1.
int SplEmu_ReleaseQueue(SplEmuWindow* emu);

// Shows the window above the main dialog (its left edge and width, the
// height [SPLEMU] SIZ_Y or 150), kept within the work area.
void SplEmu_ShowAbove(SplEmuWindow* emu, HWND main_dialog);

// The spooler's main dialog of a machine among this process's top-level
// windows (another spooler's dialog of the same model is never taken), 0
// when none. machine_name is the device definition's name.
HWND SplEmu_FindMainWindow(int machine_id, const char* machine_name);

// Longest printer name with its zero: CUPS names reach 127 bytes, and a
// name cut short opens no printer.
inline constexpr int kSplEmuNameSize = 128;
