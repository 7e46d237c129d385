#include "driver/plot/drv_trace.h"

#include <cstdarg>
#include <cstdio>

#include "base/dbgprt/dbgprt.h"

int VekDrv_Trace(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fputs(text, stderr);
  std::fflush(stderr);
  return DbgPrt_Printf("%s", text);
}
