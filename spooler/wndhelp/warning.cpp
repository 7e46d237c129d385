#include "spooler/wndhelp/warning.h"

#include <cstdarg>
#include <cstdio>

#include "platform/kernel/text.h"
#include "platform/user/msgbox.h"

void VekMsg_Warning(const char* format, ...) {
  char text[512] = {};
  if (format) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  // vsnprintf cuts on a byte: a lead byte left at the end would pair with
  // the terminating zero, so the last whole character ends the text.
  char* p = text;
  while (size_t n = Kernel_CharLen(p)) p += n;
  *p = 0;
  MessageBoxA(0, text, "注意", MB_ICONHAND | MB_SYSTEMMODAL);
}
