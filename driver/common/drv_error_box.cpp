#include "driver/common/drv_error_box.h"

#include <cstdarg>
#include <cstdio>

int VekDrv_ErrorBox(HWND owner, const char* format, ...) {
  char text[1025] = "";
  if (format) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  // Named like the pipe layer's box, so an operator tells the two apart.
  return MessageBoxA(owner, text, "VEK DriverError", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
