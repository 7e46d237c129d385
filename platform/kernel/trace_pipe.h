// The debug trace's transport: one text to the debug monitor that serves
// "\PIPE\DBGPRT\VEKMON". Fire and forget: without a monitor nothing happens,
// and a monitor that does not take the text within 200 ms loses it, so the
// trace never holds a program up. The platform layers write their trace
// lines through this; the suite's DbgPrt_ calls format and cut, then send
// here.
#pragma once

#include <cstddef>

inline constexpr const char* kKernelTracePipeName = "\\PIPE\\DBGPRT\\VEKMON";

// Sends length bytes of text and a zero byte in one connection. Returns the
// text bytes delivered, or -1.
int Kernel_TraceSend(const char* text, size_t length);
// The same for a zero-terminated text.
int Kernel_TraceSend(const char* text);
