// The command-line manners every program a person runs keeps: --help (or -h)
// prints the usage on standard output and exits 0; a wrong argument prints
// one line naming it and the usage on standard error and exits 2; a failure
// says what failed in words, with the path as the user wrote it, and exits 1.
//
// Messages are UTF-8 (as Kernel_ErrorText and Kernel_UserPath give them);
// they are written through the standard error stream in the process's own
// charset, so they read right on a terminal and in a redirected log alike,
// beside whatever else the program writes there.
#pragma once

#include <optional>
#include <string>

#include "platform/kernel/win_types.h"

struct KernelProgram {
  const char* name;   // "vekroot"
  const char* usage;  // CP932, "usage: ..." lines, each ending in "\n"
};

inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Whether an argument asks for the usage: "--help" or "-h".
bool Kernel_IsHelpArgument(const char* arg);
// Whether any argument asks for it (a help request wins over everything else
// on the line, so "vekroot init --help" shows the usage and creates nothing).
bool Kernel_AsksForHelp(int argc, char** argv);

// For a program that takes no options: the first argument that looks like one
// ("--" and more), or null. Such an argument is refused by name rather than
// taken for a file.
const char* Kernel_FirstOption(int argc, char** argv);

// The usage on standard output; returns 0 for main to return.
int Kernel_ShowUsage(const KernelProgram& program);

// "NAME: WHAT" and the usage on standard error; returns 2. what is UTF-8.
int Kernel_UsageError(const KernelProgram& program, const std::string& what);
// "NAME: unknown argument 'ARG'" and the usage; returns 2. arg is CP932 (argv
// after Kernel_InitProcess).
int Kernel_BadArgument(const KernelProgram& program, const char* arg);

// "NAME: MESSAGE" on standard error; returns 1. message is UTF-8.
int Kernel_PrintError(const char* program, const std::string& message);
// "NAME: cannot ACTION PATH (NATIVE): WORDS" for a failure on a suite path
// (CP932) with its error code; returns 1.
int Kernel_PrintPathError(const char* program, const char* action, const char* suitePath, DWORD code);

// The native path of a file the user named for a program to write. When it
// cannot be written there (a folder on the way is missing, the name is not
// valid, it names a folder) prints "NAME: cannot write PATH (NATIVE): WORDS"
// and gives nullopt, before the program spends any work on the content.
std::optional<std::string> Kernel_OutputPath(const char* program, const char* suitePath);
// After a writer that works on native paths failed: the same message with the
// errno it left (0: no reason known, the message ends at the path); returns 1.
int Kernel_PrintWriteError(const char* program, const char* suitePath, int err);

// Why the run directory (locks, pipes, shared memory, windows) cannot be
// used, in words naming it: it cannot be made, is no folder, or belongs to
// another user. Empty when it can be used. Programs that serve something
// check it first, so that they fail with the cause rather than its effect.
std::string Kernel_RunDirProblem();
