// Running the machine's output program on the page script, once per copy,
// and the RIP engine of RIP machines.
#pragma once

#include <functional>

#include "platform/kernel/win_types.h"

// How a run of an output program ended for the sheet.
enum class VekDrvOutputEnd {
  kPrinted,  // exit 0: the sheet went out
  kFailed,   // not started, or any other exit code: nothing sure went out
  kStopped,  // the printer output stage ended on the stop flag or its Cancel
  kKilled,   // ended by a signal (a crash, or killed)
};

// The end an exit code means. Every output program puts the sheet out with
// 0 only; the printer output stage ("DRVVKPRN.EXE", "DRVVKPRT.EXE") ends a
// stopped or cancelled run with 3.
VekDrvOutputEnd VekDrv_OutputEndOf(const char* program, DWORD exit_code);

// Runs the output program (a suite program name such as "DRVGPOUT.EXE",
// found in the program folder) with the script path as its one argument and
// waits for its end, calling `waiting` every 100 ms meanwhile. Its exit code
// read as VekDrv_OutputEndOf says; a program that cannot be started is
// traced and failed; one that did not put the sheet out is traced with its
// code or signal.
VekDrvOutputEnd VekDrv_RunOutput(const char* program, const char* script, const std::function<void()>& waiting);

// Runs the RIP engine of the machine on the script: "ROVA2.EXE" of the
// engine folder ("ROVA2", or "ROVA2New" for 8665..8667, under the suite's
// vek folder) with that folder as the child's working folder, and hides its
// window as soon as it shows. Returns the engine's exit code (a signal's
// end as process.h gives it); *started is 0
// (and a warning box shown) when it could not be started, and the result
// then 10 (1 without a vek folder).
int VekDrv_RipLaunch(long mid, const char* script, int* started);

// The first top-level window whose title contains the text; 0 for none or
// an empty text.
unsigned VekWnd_FindByTitle(const char* text);
