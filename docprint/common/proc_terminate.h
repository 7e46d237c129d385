// Ending the helper programs a front end leaves running (the drawing
// database program and its manager) once its job is done.
//
// Only the processes of the program itself are ended: the executable's
// folder is the front end's own program folder and its file name the
// program's (both without regard to case; "DBSERVE.EXE" is also the file
// "dbserve"), and the process uses the same run directory as this one. A
// manager of the same name in another folder, a program whose name merely
// contains the name ("xdbserve"), or one serving another suite root or test
// keeps running.
#pragma once

#include <vector>

#include "platform/kernel/win_types.h"

// Results.
constexpr int kProcTermNullName = -9810;
constexpr int kProcTermEmptyName = -9811;
constexpr int kProcTermNoLibrary = -9567;
constexpr int kProcTermNoFunctions = -9568;
constexpr int kProcTermNoMemory = -9569;
constexpr int kProcTermNoProcess = -9570;

// The ids of the matching processes of the program folder running now: a
// front end takes them before its job, so that it ends afterwards only the
// helpers its job started, never the operator's own manager.
std::vector<DWORD> Proc_ListByName(const char* name);
// How long an asked helper may take to end before it is killed.
constexpr DWORD kProcTermGraceMs = 10000;

// Ends every matching process of the program folder but those in `spare`:
// each is asked to end (SIGTERM, so it writes what it keeps), and killed
// (exit code 0) only when still running `grace_ms` later. 0 when the
// enumeration ran (whether or not one was ended), else the codes above.
int Proc_TerminateByName(const char* name, const std::vector<DWORD>& spare = {});
// The same for the programs of another folder (a Windows text): the test
// seam, and what a program living elsewhere than its helpers would call.
int Proc_TerminateByNameIn(const char* name, const char* folder, const std::vector<DWORD>& spare = {},
                           DWORD grace_ms = kProcTermGraceMs);
