// Time, the computer and the user, and the error mode.
#pragma once

#include "platform/kernel/win_types.h"

void Sleep(DWORD milliseconds);
// Monotonic milliseconds, wrapping at 32 bits.
DWORD GetTickCount();
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);
// The host name before the first dot, upper-cased, at most 15 bytes.
BOOL GetComputerName(LPSTR buffer, DWORD* size);
// size in: the buffer; out: the count with the zero.
BOOL GetUserName(LPSTR buffer, DWORD* size);

constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
// The mode is kept only; the previous value is returned.
UINT SetErrorMode(UINT mode);

// Beeps are written to the debug trace later; here they make no sound. A
// sink, when set, sees every beep (tests use it); null removes it.
BOOL Beep(DWORD frequency, DWORD duration);
using BeepSink = void (*)(DWORD frequency, DWORD duration);
void Beep_SetSink(BeepSink sink);
