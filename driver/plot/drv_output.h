// Running the machine's output program on the page script, once per copy,
// and the RIP engine of RIP machines.
#pragma once

// Runs the output program (a suite program name such as "DRVGPOUT.EXE",
// found in the program folder) with the script path as its one argument and
// waits for its end. Its exit code is not used. 1 when it ran; 0 when it
// could not be started (traced).
int VekDrv_RunOutput(const char* program, const char* script);

// Runs the RIP engine of the machine on the script: "ROVA2.EXE" of the
// engine folder ("ROVA2", or "ROVA2New" for 8665..8667, under the suite's
// vek folder) with that folder as the child's working folder, and hides its
// window as soon as it shows. Returns the engine's exit code; *started is 0
// (and a warning box shown) when it could not be started, and the result
// then 10 (1 without a vek folder).
int VekDrv_RipLaunch(long mid, const char* script, int* started);

// The first top-level window whose title contains the text; 0 for none or
// an empty text.
unsigned VekWnd_FindByTitle(const char* text);
