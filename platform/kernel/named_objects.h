// Named mutexes, events and file mappings, shared between the processes of
// one user.
//
// Names live in obj/ of the run directory (files of mode 0600). They compare
// exactly; a leading "Global\" or "Local\" is dropped, any other backslash
// gives ERROR_PATH_NOT_FOUND and a name of 260 bytes or more
// ERROR_FILENAME_EXCED_RANGE. An object lives while any handle to it, or
// any view of a mapping, is open in any process. Creating an existing object
// returns a handle to it with ERROR_ALREADY_EXISTS; opening a missing one
// fails with ERROR_FILE_NOT_FOUND. A new object starts reset: zero-filled
// mapping, free mutex, the event's initial state.
//
// Mutexes and events are waited on with WaitForSingleObject and closed with
// CloseHandle. A mutex whose owner ended without releasing it (a killed
// process, or a thread that ended) gives its next waiter WAIT_ABANDONED
// with ownership. Shared objects wait by themselves: in
// WaitForMultipleObjects they are refused with ERROR_NOT_SUPPORTED.
#pragma once

#include "platform/kernel/threads.h"
#include "platform/kernel/win_types.h"

constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;

// Mutexes. Ownership is recursive per thread; initial_owner counts only
// when the call creates the mutex. A name of null or "" makes a mutex of
// this process alone.
HANDLE CreateMutexA(void* security, BOOL initial_owner, LPCSTR name);
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);
inline HANDLE CreateMutex(void* security, BOOL initial_owner, LPCSTR name) {
  return CreateMutexA(security, initial_owner, name);
}

// Events. Unnamed ones are CreateEvent's (threads.h); a name makes the event
// shared, and an existing one keeps its reset mode and state.
HANDLE CreateEventA(void* security, BOOL manual_reset, BOOL initial_state, LPCSTR name);
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);

// File mappings.
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_WRITECOPY = 0x08;
constexpr DWORD FILE_MAP_COPY = 0x0001;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// file INVALID_HANDLE_VALUE (or 0): memory of the given size, shared under
// the name (process-local without one); an existing named mapping keeps its
// size. A file handle: the file itself, size 0 meaning the whole file (an
// empty file fails with ERROR_FILE_INVALID); a larger size grows a file
// mapped for writing.
HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD size_high, DWORD size_low,
                          LPCSTR name);
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);
// bytes 0 maps from the offset to the end. The view keeps the mapping alive
// after its handle is closed.
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, size_t bytes);
BOOL UnmapViewOfFile(const void* view);
// Maps in at once the pages of [address, address + bytes) inside a view the
// caller is about to read from end to end: one pass in the kernel instead of
// a page fault every few pages. Best effort; FALSE only for a null range.
BOOL Kernel_PrefetchView(const void* address, size_t bytes);
inline HANDLE CreateFileMapping(HANDLE file, void* security, DWORD protect, DWORD size_high,
                                DWORD size_low, LPCSTR name) {
  return CreateFileMappingA(file, security, protect, size_high, size_low, name);
}
inline HANDLE OpenFileMapping(DWORD access, BOOL inherit, LPCSTR name) {
  return OpenFileMappingA(access, inherit, name);
}
