/*
 * Open closes any earlier file first; Line formats one line, ends it with CR LF and flushes, doing
 * nothing while closed.
 */
#include "outside/devmain/plot_log.h"

#include <cstdarg>

#include "platform/kernel/crt.h"

bool DevMainLog::Open(const std::string& path) {
  Close();
  file_ = crt_fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

void DevMainLog::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void DevMainLog::Line(const char* format, ...) {
  if (!file_) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  // Text beyond 1023 bytes is cut off.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fputs(text, file_);
  std::fputs("\r\n", file_);
  std::fflush(file_);
}
