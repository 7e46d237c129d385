// The meeting of two threads or processes: one side waits, the other
// signals, and each returns once the other has arrived. The front end meets
// its progress thread through it before the job starts and after the window
// has ended; the PDF maker meets its page thread the same way.
//
// The objects are named from a prefix, so that two programs meeting their
// own threads at once never meet each other's: callers pass
// SynchroHands_ProcessPrefix(). Further handles (a thread, a process) end
// a wait early when they are signalled, so a side whose partner died or
// never started does not hang.
#pragma once

#include <string>

#include "platform/kernel/win_types.h"

// "<process id>." — unique to the running process.
std::string SynchroHands_ProcessPrefix();

// Waiting side: waits for the signaller's event or any further handle,
// then answers. 1 when the signaller ended the wait, 0 otherwise.
int SynchroHands_Wait(const char* prefix, const HANDLE* further, int further_count);
// Signalling side: signals, then waits for the waiter's answer or any
// further handle. 1 when the waiter answered, 0 otherwise.
int SynchroHands_Signal(const char* prefix, const HANDLE* further, int further_count);
