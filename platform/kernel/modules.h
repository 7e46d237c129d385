// Modules: LoadLibrary and friends over a table of built-in modules.
//
// We ship no loadable libraries: what the suite loads by name (the resource
// library, for one) is linked into the program and announces itself here at
// start-up with Kernel_AddBuiltinModule. Loading counts references; a module
// stays in the table (and keeps its handle and resources) when its count
// drops to zero, so a later load finds it again. A test removes a module to
// reach the "library missing" paths.
//
// Names compare as Windows compares them: the last path element only,
// without case, and a name without an extension means "<name>.DLL" (a
// trailing "." means no extension at all).
#pragma once

#include "platform/kernel/win_types.h"

// Error codes of the loader (GetLastError).
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

// The running program's module: GetModuleHandleA(nullptr). Resources the
// program registers for itself hang on this handle.
constexpr HMODULE kKernelProgramModule = 0x00400000u;

using FARPROC = void (*)();

// Adds one reference; the module's handle, or 0 with ERROR_MOD_NOT_FOUND
// when no such module exists (ERROR_INVALID_PARAMETER for a null name).
HMODULE LoadLibraryA(LPCSTR name);
inline HMODULE LoadLibrary(LPCSTR name) { return LoadLibraryA(name); }
// Drops one reference. FALSE with ERROR_MOD_NOT_FOUND for a handle that
// names no loaded module. The program module is never unloaded (TRUE).
BOOL FreeLibrary(HMODULE module);
// A loaded module's handle without a new reference; nullptr gives the
// program module. 0 with ERROR_MOD_NOT_FOUND when not loaded.
HMODULE GetModuleHandleA(LPCSTR name);
inline HMODULE GetModuleHandle(LPCSTR name) { return GetModuleHandleA(name); }
// A procedure a module exported with Kernel_AddModuleProc; null with
// ERROR_PROC_NOT_FOUND (ERROR_MOD_NOT_FOUND for a bad module). A name that
// is an ordinal (below 0x10000) is looked up as "#<n>".
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// The module table. Adding an existing name returns its handle; a name
// removed and added again gets its old handle back, so what was registered
// for it is found again. Handles are never 0 and never the program module's.
HMODULE Kernel_AddBuiltinModule(LPCSTR name);
// Removes a module whatever its count: loads fail with ERROR_MOD_NOT_FOUND
// until it is added again. False when no such module exists.
bool Kernel_RemoveBuiltinModule(LPCSTR name);
// Exports a procedure of a module (GetProcAddress). False for a bad module.
bool Kernel_AddModuleProc(HMODULE module, LPCSTR name, FARPROC proc);
// A module's reference count (0 when present but not loaded, -1 when the
// handle names no module); for tests.
int Kernel_ModuleLoadCount(HMODULE module);
// Whether a handle names the program or a module in the table (loaded or
// not): the resource calls accept such handles.
bool Kernel_IsKnownModule(HMODULE module);
