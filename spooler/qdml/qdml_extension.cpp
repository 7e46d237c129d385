#include "spooler/qdml/qdml_extension.h"

#include "platform/kernel/text.h"

const char* Qdml_Extension(const char* path) {
  if (!path) return "";
  const char* dot = nullptr;
  // Whole characters: a trail byte may be 0x5C and is no folder separator.
  for (const char* p = path; *p; p += Kernel_CharLen(p)) {
    if (*p == '.') dot = p;
    if (*p == '\\' || *p == '/') dot = nullptr;
  }
  return dot ? dot : "";
}
