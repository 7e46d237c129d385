// The job pipe's receiving thread: "\PIPE\VEK\APM<mid>". Each sender's
// connection is served by a worker thread of its own (up to 32 at once), so
// a slow or stalled sender delays no other; each job is handed to the main
// dialog with WM_USER (wParam 0, lParam the VekSheetJob*, whose ownership
// passes with the message).
//
// A connection on which no block moves for 120 s is dropped. Error boxes go
// to a reporter thread and are shown one at a time; what is reported while
// one is open goes to the debug trace only. Only this process can stop the thread.
#pragma once

#include <functional>
#include <string>

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"

constexpr DWORD kThrowControlIdleMs = 120000;

// Creates the server end of the machine's job pipe. 0 (traced) when it
// cannot: another spooler of this machine serves it.
int ThrowControlInit(int machine_id);
// Starts the receiving thread, posting to dialog. Nonzero when it runs.
int ThrowControl_Start(HWND dialog);
// Stops reception: the server end and every connection are closed, failing
// the calls that wait, and the threads are joined. A job in flight without
// its last reply is dropped (its sender keeps it).
void ThrowControl_Stop();

struct VekThrowReception;
// The list's save file of a received job, as the reception writes it: whole
// under its temporary name, made the job's right before the acknowledgement
// (no wait for the disk between), the folder synced after it.
void ThrowControl_SaveFiles(VekThrowReception* rx);

// Test seams: the idle limit of a connection, the box shown for an error
// (default VekPipe_ErrorBox owned by the dialog), the flushes of stored
// files.
void ThrowControl_SetIdleLimit(DWORD ms);
void ThrowControl_SetReporter(std::function<void(const std::string& text)> box);
void ThrowControl_SetFlushes(bool on);
