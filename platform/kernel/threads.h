// Threads, events, critical sections and waits.
#pragma once

#include "platform/kernel/handles.h"
#include "platform/kernel/win_types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);
constexpr DWORD CREATE_SUSPENDED = 0x4;

HANDLE CreateThread(void* security, size_t stack_size, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD flags, DWORD* thread_id);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exit_code);
// Starts a thread made with CREATE_SUSPENDED. Returns the previous suspend
// count (1 when it was suspended, 0 when it already ran), 0xFFFFFFFF on error.
DWORD ResumeThread(HANDLE thread);
DWORD GetCurrentThreadId();
// Priorities are accepted without effect.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
HANDLE GetCurrentThread();
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Events. Unnamed ones belong to this process; a name makes the event
// shared between processes (named_objects.h), and PulseEvent of a shared
// event gives ERROR_NOT_SUPPORTED.
HANDLE CreateEvent(void* security, BOOL manual_reset, BOOL initial_state, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL PulseEvent(HANDLE event);

// Waits on processes, threads and events (and later kinds that override
// KernelObject's wait members).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Any: WAIT_OBJECT_0 + index of the first signalled. wait_all: all at once
// (one object twice gives ERROR_INVALID_PARAMETER), WAIT_OBJECT_0.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds);

// Recursive critical sections.
struct CRITICAL_SECTION {
  void* impl;  // owned by the kernel
};
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
