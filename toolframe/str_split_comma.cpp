#include "toolframe/str_split_comma.h"

#include <cstdio>
#include <cstring>

#include "platform/kernel/text.h"

int Str_SplitCommaNo(const char* text, char* name, size_t name_size, int* number) {
  if (number) *number = 0;
  if (name && name_size > 0) name[0] = 0;
  if (!text) return 0;
  // A comma is never a trail byte in CP932, but walking by characters keeps a
  // lead byte before the terminating zero from being read past.
  const char* comma = nullptr;
  const char* end = text;
  for (size_t step; (step = Kernel_CharLen(end)) != 0; end += step)
    if (*end == ',') comma = end;
  const char* name_end = comma ? comma : end;
  if (comma && number) {
    int value = 0;
    if (std::sscanf(comma + 1, "%d", &value) == 1) *number = value;
  }
  if (name && name_size > 0) {
    size_t length = 0;
    for (const char* p = text; p < name_end;) {
      size_t step = Kernel_CharLen(p);
      if (step == 0 || length + step > name_size - 1) break;
      length += step;
      p += step;
    }
    std::memcpy(name, text, length);
    name[length] = 0;
  }
  return comma ? 1 : 0;
}
