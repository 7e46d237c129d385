#include "driver/printout/pdf/stage_strings.h"

#include <cstring>

#include "platform/kernel/text.h"
#include "spooler/vek_str.h"

int VekStr_ReplaceAll(std::string* text, const char* old_text, const char* new_text) {
  if (!text || !old_text || !*old_text || !new_text) return -9286;
  const size_t old_size = std::strlen(old_text), new_size = std::strlen(new_text);
  size_t at = 0;
  while (at < text->size()) {
    if (text->compare(at, old_size, old_text) == 0) {
      text->replace(at, old_size, new_text, new_size);
      at += new_size;
      continue;
    }
    // A match never starts on the second byte of a character.
    at += Kernel_IsLeadByte(static_cast<unsigned char>((*text)[at])) ? 2 : 1;
  }
  return 0;
}

int VekStr_ReplaceAll(char* text, size_t size, const char* old_text, const char* new_text) {
  if (!text || size == 0) return -9286;
  std::string edited(text, strnlen(text, size));
  int rc = VekStr_ReplaceAll(&edited, old_text, new_text);
  if (rc != 0) return rc;
  if (edited.size() >= size) return -9286;
  std::memcpy(text, edited.c_str(), edited.size() + 1);
  return 0;
}

int VekStr_GetBlankField(const char* text, int n, char* out, size_t size) {
  if (!text) return VekStr_GetField(text, n, out, ' ', size);
  // A tab is a blank as well; it is never part of a double-byte character.
  std::string spaced = text;
  for (char& c : spaced)
    if (c == '\t') c = ' ';
  return VekStr_GetField(spaced.c_str(), n, out, ' ', size);
}
