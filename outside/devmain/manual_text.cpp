// The text a manual element order carries.
#include <cstring>
#include <string>

#include "outside/devmain/devmain.h"

std::string DevMain_ManualText(const DevOrderManual& order) {
  // The text and the byte after it are one 81-byte run; byte 1668 is the
  // text's NUL when the text fills its field, or a byte of the sender's
  // buffer otherwise, never a length.
  const char* text = order.extra;
  const size_t run = sizeof order.extra + sizeof order.extra_flag;
  const void* zero = std::memchr(text, '\0', run);
  const size_t length = zero ? size_t(static_cast<const char*>(zero) - text) : sizeof order.extra;
  return std::string(text, length);
}
