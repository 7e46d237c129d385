/*
 * Decides whether a device order may be acted on. The status pipe must be NUL-terminated within
 * its field, start with \PIPE\DMI<mid>- (any case) and end in digits only. Print-job and
 * manual-begin orders also need their paths terminated.
 */
#include <cstdio>
#include <cstring>

#include "outside/devmain/devmain.h"

namespace {

// A NUL inside the field keeps later string functions within it.
bool Terminated(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

bool StatusPipeIsOurs(const char* name, int mid) {
  if (!Terminated(name, kDevPipeNameSize)) return false;
  char prefix[32];
  // For mid 7 the prefix is "\PIPE\DMI7-", so n is 11.
  int n = std::snprintf(prefix, sizeof prefix, "\\PIPE\\DMI%d-", mid);
  // Pipe names compare without case, as the pipe layer folds them.
  if (strncasecmp(name, prefix, size_t(n)) != 0) return false;
  const char* digits = name + n;
  // A name that ends right after the dash is refused.
  if (!*digits) return false;
  for (const char* p = digits; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

}  // namespace

bool DevMain_OrderAcceptable(const DevOrder& order, int mid) {
  if (!StatusPipeIsOurs(order.head.status_pipe, mid)) return false;
  switch (order.head.kind) {
    case kDevOrderPrintJob:
      return Terminated(order.print.sheet_path, kDevPathSize) && Terminated(order.print.drawing_path, kDevPathSize);
    case kDevOrderManualBegin:
      return Terminated(order.manual_begin.path, kDevManualPathSize);
    default:
      return true;
  }
}
