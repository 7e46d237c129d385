// The debug trace: one-line texts sent to the debug monitor that serves
// "\PIPE\DBGPRT\VEKMON" (platform/kernel/trace_pipe.h). Fire and forget:
// without a monitor a call costs a clock read and formats nothing, and a
// monitor that does not take the text within 200 ms loses it, so the trace
// never holds a program up.
#pragma once

#include "platform/kernel/trace_pipe.h"

// printf-style; the text (at most 511 bytes, cut at a character boundary)
// goes out with its zero byte. Returns the text bytes delivered, or -1.
int DbgPrt_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with a 256-byte buffer (at most 255 text bytes).
int DbgPrt_PrintfNmp(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline constexpr const char* kDbgPrtPipeName = kKernelTracePipeName;
