// The title record of a calculation sheet, merged into and written from the
// calculation-sheet settings block.
#include <cstdio>
#include <cstring>

#include "platform/kernel/crt.h"
#include "tools/k3s/k3s_files.h"

namespace {

// The four bytes the read compares and the write stamps at the start of the title file.
constexpr char kSignature[4] = {'S', '@', '*', '2'};

// Title record strings: offset in the record and field size.
struct TitleString {
  int offset;
  size_t size;
};
// The length-prefixed strings of the 258-byte title record: at 5 and 16 in 11-byte fields, at 39
// and 127 in 81-byte fields.
constexpr TitleString kTitleStrings[] = {{5, 11}, {16, 11}, {39, 81}, {127, 81}};

// The title file is related path 0, zero-terminated within its field.
bool TitlePath(const uint8_t* record, char (&path)[kK3sPathSize]) {
  const char* field = reinterpret_cast<const char*>(record + kK3sLongPaths);
  // At most 80 bytes are taken, so path always has room for its zero. An empty path makes both
  // callers fail before any file is opened.
  size_t length = K3s_FieldLength(field, kK3sPathSize - 1);
  std::memcpy(path, field, length);
  path[length] = 0;
  return length > 0;
}

}  // namespace

int GetK3sTitleRec(const uint8_t* record, const uint8_t* block, uint8_t* out_block) {
  if (!record || !block || !out_block) return 0;
  // The copy comes first so that every failure below leaves out_block a plain copy of block.
  // memmove allows the two to overlap.
  if (out_block != block) std::memmove(out_block, block, kK3sSettingsBlockSize);
  char path[kK3sPathSize];
  if (!TitlePath(record, path)) return 0;
  FILE* file = crt_fopen(path, "rb");
  if (!file) return 0;
  uint8_t head[kK3sTitleHeadSize];
  uint8_t title[kK3sTitleRecSize];
  // The title record is read only after a full header whose signature matches.
  bool ok = std::fread(head, 1, sizeof head, file) == sizeof head &&
            std::memcmp(head, kSignature, sizeof kSignature) == 0 &&
            std::fread(title, 1, sizeof title, file) == sizeof title;
  std::fclose(file);
  if (!ok) return 0;
  // The strings are made zero-terminated inside the title buffer before it is copied, so the block
  // receives C strings.
  for (const TitleString& s : kTitleStrings) K3sPStrConv(1, reinterpret_cast<char*>(title + s.offset), s.size);
  out_block[241] = title[0];
  std::memcpy(out_block + 242, title + 1, 2);
  std::memcpy(out_block + 244, title + 3, 2);
  std::memcpy(out_block + 246, title + 5, 11);
  std::memcpy(out_block + 257, title + 16, 11);
  std::memcpy(out_block + 221, title + 28, 2);
  // Title bytes 32..119 land at 37..124, so the string at title 39 appears at block 44. Bytes
  // 120..207, holding the string at 127, land at 125..212.
  std::memcpy(out_block + 37, title + 32, 88);
  std::memcpy(out_block + 125, title + 120, 88);
  return 1;
}

int PutK3sTitleRec(const uint8_t* record, const uint8_t* block) {
  if (!record || !block) return 0;
  char path[kK3sPathSize];
  if (!TitlePath(record, path)) return 0;
  // The header is read and rewritten, not built anew, so the 15 bytes after the signature survive
  // and only the signature is stamped.
  FILE* file = crt_fopen(path, "rb+");
  if (!file) return 0;
  uint8_t head[kK3sTitleHeadSize];
  bool ok = std::fread(head, 1, sizeof head, file) == sizeof head;
  if (ok) {
    std::memcpy(head, kSignature, sizeof kSignature);
    ok = std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(head, 1, sizeof head, file) == sizeof head;
  }
  if (ok) {
    // Zeroed, so every byte not taken from block is written as zero.
    uint8_t title[kK3sTitleRecSize] = {};
    // Block 241..272 fills title 0..31. Title 28..29 is then overwritten from block 221, and title
    // 30..31 (block 271) is written but never copied back by GetK3sTitleRec.
    std::memcpy(title, block + 241, 32);
    std::memcpy(title + 28, block + 221, 2);
    std::memcpy(title + 32, block + 37, 88);
    std::memcpy(title + 120, block + 125, 88);
    // Converting after the copy turns each zero-terminated block string into its length-prefixed
    // form within the title field.
    for (const TitleString& s : kTitleStrings)
      K3sPStrConv(0, reinterpret_cast<char*>(title + s.offset), s.size);
    // Seeking to 19 leaves the header just written in place.
    ok = std::fseek(file, kK3sTitleHeadSize, SEEK_SET) == 0 &&
         std::fwrite(title, 1, sizeof title, file) == sizeof title;
  }
  // A failure to flush at close also fails the write.
  if (std::fclose(file) != 0) ok = false;
  return ok ? 1 : 0;
}
