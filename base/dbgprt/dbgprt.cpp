#include "base/dbgprt/dbgprt.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/kernel/text.h"
#include "platform/kernel/trace_pipe.h"

namespace {

// Length of text cut to at most limit bytes without splitting a character.
size_t cutAtCharacter(const char* text, size_t limit) {
  size_t at = 0;
  while (text[at]) {
    const bool lead = Kernel_IsLeadByte(static_cast<unsigned char>(text[at]));
    if (lead && !text[at + 1]) break;  // its trail byte was cut off
    const size_t step = lead ? 2 : 1;
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

int send(char* buffer, size_t size, const char* format, va_list args) {
  // Formatting costs more than the whole trace does without a monitor: a
  // line nobody will read is not made.
  if (!Kernel_TraceListening()) return -1;
  std::vsnprintf(buffer, size, format, args);
  size_t length = cutAtCharacter(buffer, size - 1);
  buffer[length] = 0;
  return Kernel_TraceSend(buffer, length);
}

}  // namespace

int DbgPrt_Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int result = send(buffer, sizeof buffer, format, args);
  va_end(args);
  return result;
}

int DbgPrt_PrintfNmp(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  int result = send(buffer, sizeof buffer, format, args);
  va_end(args);
  return result;
}
