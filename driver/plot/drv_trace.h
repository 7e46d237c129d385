// The plot driver's trace lines. They go to the debug trace as the suite's
// programs write them, and to standard error too: the driver runs without a
// window, and whoever started it (the spooler's log, a test, an operator at
// a terminal) should read why a job ended without a debug monitor running.
#pragma once

int VekDrv_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a line that says why the sheet was not put out: its text
// (without its line break) goes into the spooler's record of this run too,
// so the spooler's box can name the cause.
int VekDrv_TraceCause(const char* format, ...) __attribute__((format(printf, 1, 2)));
