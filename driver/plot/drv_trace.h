// The plot driver's trace lines. They go to the debug trace as the suite's
// programs write them, and to standard error too: the driver runs without a
// window, and whoever started it (the spooler's log, a test, an operator at
// a terminal) should read why a job ended without a debug monitor running.
#pragma once

int VekDrv_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
