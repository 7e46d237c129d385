// The job pipe's receiving thread: "\PIPE\VEK\APM<mid>", one sender at a
// time, each job handed to the main dialog with WM_USER (wParam 0, lParam
// the VekSheetJob*, whose ownership passes with the message).
//
// A connection on which no block moves for 120 s is dropped, so a hung
// sender never stops the jobs behind it. Error boxes go to a reporter thread
// and are shown one at a time; what is reported while one is open goes to
// the debug trace only. Only this process can stop the thread.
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
// Stops reception: the server end is closed, failing the call that waits,
// and the thread is joined. A job in flight without its last reply is
// dropped (its sender keeps it).
void ThrowControl_Stop();

struct VekThrowReception;
// The list's save file of a received job, as the reception writes it: whole
// under its temporary name before the job is acknowledged, made the job's
// after the acknowledgement.
void ThrowControl_SaveFiles(VekThrowReception* rx);

// Test seams: the idle limit of a connection, the box shown for an error
// (default VekPipe_ErrorBox owned by the dialog), the flushes of stored
// files.
void ThrowControl_SetIdleLimit(DWORD ms);
void ThrowControl_SetReporter(std::function<void(const std::string& text)> box);
void ThrowControl_SetFlushes(bool on);
