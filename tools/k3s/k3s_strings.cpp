// Length-prefixed and zero-terminated strings of the calculation-sheet files,
// converted in place within their fields.
#include <cstring>

#include "platform/kernel/text.h"
#include "tools/k3s/k3s_files.h"

namespace {

// Longest prefix of bytes[0, length) that does not end inside a double-byte
// character.
size_t CharBoundary(const char* bytes, size_t length) {
  // A lead byte as Kernel_IsLeadByte judges it takes two bytes. With length 10 and a lead byte at
  // index 9 the step would reach 11, so the loop stops at 9 and the half character is dropped.
  size_t i = 0;
  while (i < length) {
    size_t step = Kernel_IsLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
    if (i + step > length) break;
    i += step;
  }
  return i;
}

// Related paths are 81-byte fields from 226; the count must leave the paper
// path at 2332 alone.
int ValidPathCount(const uint8_t* record) {
  uint16_t count = 0;
  // memcpy, because the u16 at offset 224 of a byte buffer need not be aligned.
  std::memcpy(&count, record + kK3sLongCount, sizeof count);
  // -1 marks a count above 26, which would carry the path loop into the paper field.
  return count <= kK3sMaxPaths ? count : -1;
}

}  // namespace

size_t K3s_FieldLength(const char* field, size_t field_size) {
  if (!field || field_size == 0) return 0;
  // strnlen never reads past field_size, so a field without a zero yields field_size, and the
  // callers cut that down themselves.
  size_t length = strnlen(field, field_size);
  return CharBoundary(field, length);
}

char* K3s_RelatedPath(uint8_t* record, int k) {
  return reinterpret_cast<char*>(record + kK3sLongPaths + kK3sPathSize * k);
}

void K3sPStrConv(int direction, char* text, size_t field_size) {
  if (!text || field_size == 0) return;
  if (direction == 1) {
    size_t length = static_cast<unsigned char>(text[0]);
    // The cap leaves room for the terminator. In an 11-byte field a length byte of 0xFF moves only
    // 10 bytes.
    if (length > field_size - 1) length = field_size - 1;
    // The source and the destination overlap by one byte, hence memmove.
    std::memmove(text, text + 1, length);
    length = CharBoundary(text, length);
    text[length] = 0;
  } else {
    size_t length = K3s_FieldLength(text, field_size);
    // The text fills the whole field with no zero, so it must lose a byte to make room for the
    // length byte.
    if (length > field_size - 1) length = CharBoundary(text, field_size - 1);
    // One length byte cannot count more than 255.
    if (length > 255) length = CharBoundary(text, 255);
    std::memmove(text + 1, text, length);
    text[0] = static_cast<char>(length);
  }
}

int K3sRecStrConv(int direction, uint8_t* record) {
  if (!record) return 0;
  int count = ValidPathCount(record);
  // The count is checked before any field is converted, so a refused record is left unchanged.
  if (count < 0) return 0;
  auto field = [record](int offset) { return reinterpret_cast<char*>(record + offset); };
  K3sPStrConv(direction, field(kK3sLongName), 21);
  K3sPStrConv(direction, field(kK3sLongName2), 21);
  K3sPStrConv(direction, field(kK3sLongText46), 97);
  K3sPStrConv(direction, field(kK3sLongText143), 81);
  for (int k = 0; k < count; ++k) K3sPStrConv(direction, K3s_RelatedPath(record, k), kK3sPathSize);
  // The paper and table paths carry no length byte. Reading only zero-ends them at byte 80 at the
  // latest, on a character boundary; writing leaves them as they are.
  if (direction == 1) {
    for (int offset : {kK3sLongPaper, kK3sLongTable}) {
      char* path = field(offset);
      path[K3s_FieldLength(path, kK3sPathSize - 1)] = 0;
    }
  }
  return 1;
}
