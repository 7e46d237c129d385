// Stand-ins for the output programs the plot driver runs on its page script
// (LIPSOUT3, DRVGPOUT, DRVIMOUT) and for the RIP engine ROVA2. Each takes the
// script's path as its one argument, checks the script as a printer would
// need it, keeps a copy and a log line for the tests, and deletes the script
// as a real output program may:
//
//   <spool folder of the script's VEK_ID>\received\<PROG>-<n>.PMP   the copy
//   <spool folder of the script's VEK_ID>\received\received.log     one UTF-8
//     line per run, tab-separated: program, n, pid, working folder,
//     argument, bytes, "ok" or the first problem (rova2 adds "window hidden"
//     or "window shown")
//
// Machine 0's folder serves a script whose VEK_ID cannot be read. Exit 0 for
// a valid script, 3 for an invalid one, 2 for missing or wrong arguments or
// a script that cannot be read, 1 when the copy or log cannot be written.
// VEK_STANDIN_EXIT=<code> replaces the exit code; VEK_STANDIN_SIGNAL=<n> ends
// the run by that signal instead; VEK_STANDIN_KEEP=1 keeps the script.
#pragma once

#include <string>
#include <string_view>

struct StandinProgram {
  const char* name;   // "lipsout3": the program file
  const char* tag;    // "LIPSOUT3": names the copies and log lines
  bool rip_window;    // shows "Rova2 stand-in" and waits for the driver to hide it
};

inline constexpr int kStandinValid = 0;
inline constexpr int kStandinInvalid = 3;
inline constexpr int kStandinBadArguments = 2;
inline constexpr int kStandinNotRecorded = 1;

int Standin_Main(const StandinProgram& program, int argc, char** argv);

// The machine id of a script's first VEK_ID line, 0 when there is none.
int Standin_ScriptMid(std::string_view script);

// The RIP engine's window: shown, then up to timeout_ms for someone to hide
// it. True when it was hidden. The window is destroyed either way.
bool Standin_ShowAndAwaitHide(const char* title, int timeout_ms);
inline constexpr const char* kRovaWindowTitle = "Rova2 stand-in";
