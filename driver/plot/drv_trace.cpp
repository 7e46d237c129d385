#include "driver/plot/drv_trace.h"

#include <cstdarg>
#include <cstdio>

#include "base/dbgprt/dbgprt.h"
#include "spooler/state/output_record.h"

namespace {

// The line to standard error and the debug trace; with `cause`, into the
// spooler's record of this run as well.
int TraceLine(bool cause, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  if (cause) VekOut_MarkCause(text);
  std::fputs(text, stderr);
  std::fflush(stderr);
  return DbgPrt_Printf("%s", text);
}

}  // namespace

int VekDrv_Trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = TraceLine(false, format, args);
  va_end(args);
  return written;
}

int VekDrv_TraceCause(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = TraceLine(true, format, args);
  va_end(args);
  return written;
}
