// The debug trace's transport: texts to the debug monitor that serves
// "\PIPE\DBGPRT\VEKMON". Fire and forget, and as cheap as we can make it,
// because every layer traces on its hot paths:
//  - a process keeps one connection to the monitor once made; a text then
//    costs one write, and each text ends with its zero byte on that stream;
//  - without a monitor a text costs a clock read: the monitor's socket in
//    the run folder is looked for at most every kKernelTraceCheckMs, and at
//    the next text after this process started a pipe server of its own
//    (which may be a monitor); texts in between are dropped;
//  - a monitor that does not take a text within 200 ms loses it, and a
//    monitor that refused or stalled is tried again only when its socket
//    changes or after some seconds, so the trace never holds a program up.
// Any number of threads may trace at once; each text arrives whole. The
// platform layers write their trace lines through this; the suite's DbgPrt_
// calls ask Kernel_TraceListening first, so nobody formats a line that no
// one will read.
#pragma once

#include <cstddef>

inline constexpr const char* kKernelTracePipeName = "\\PIPE\\DBGPRT\\VEKMON";
// How stale "no monitor" may be before the run folder is looked at again.
inline constexpr unsigned kKernelTraceCheckMs = 100;

// True while a monitor is connected or when this call finds one. Without a
// monitor and between checks this reads the clock and nothing else.
bool Kernel_TraceListening();

// Sends length bytes of text and a zero byte as one write. Returns the text
// bytes delivered, or -1 (no monitor, or it did not take the text).
int Kernel_TraceSend(const char* text, size_t length);
// The same for a zero-terminated text.
int Kernel_TraceSend(const char* text);

// A pipe server was just started in this process: the next text looks for
// the monitor at once instead of waiting for the next check.
void Kernel_TraceServerStarted();
