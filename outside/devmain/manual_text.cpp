// The texts of a manual element order: its text and its element as logged.
#include <cstdio>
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

std::string DevMain_ManualElementText(const DevOrderManual& order) {
  int16_t head[4];
  std::memcpy(head, order.element, sizeof head);
  double v[5];
  std::memcpy(v, order.element + 8, sizeof v);
  int16_t length;
  std::memcpy(&length, order.element + 48, sizeof length);
  char text[256];
  int n = std::snprintf(text, sizeof text, "%d %d %d %d", head[0], head[1], head[2], head[3]);
  auto put = [&](const char* format, auto... values) {
    n += std::snprintf(text + n, sizeof text - n, format, values...);
  };
  switch (head[0]) {
    case 1:
    case 9: put(" %.3f %.3f", v[0], v[1]); break;
    case 4: put(" %.3f %.3f %.3f", v[0], v[1], v[2]); break;
    case 7: put(" %.3f %.3f %.3f %.3f %.3f %d", v[0], v[1], v[2], v[3], v[4], length); break;
    default: put(" %.3f %.3f %.3f %.3f", v[0], v[1], v[2], v[3]); break;
  }
  return text;
}
