/*
 * Reads a whole file in 64 KiB chunks and writes a byte block in one call, each reporting success
 * as a bool. A failed read leaves out empty. A write also fails when the close fails, since
 * buffered bytes can be lost there.
 */
#include "drawlib/whole_file.h"

#include <cstdio>

#include "platform/kernel/crt.h"

bool WholeFile_Read(const std::string& path, std::vector<unsigned char>* out) {
  out->clear();
  FILE* file = crt_fopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char chunk[65536];
  bool ok = true;
  for (;;) {
    size_t got = std::fread(chunk, 1, sizeof chunk, file);
    out->insert(out->end(), chunk, chunk + got);
    // A short chunk means end of file or an error, and ferror tells them apart.
    if (got < sizeof chunk) {
      ok = !std::ferror(file);
      break;
    }
  }
  std::fclose(file);
  if (!ok) out->clear();
  return ok;
}

static bool WriteBytes(const std::string& path, const void* bytes, size_t size) {
  FILE* file = crt_fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = size == 0 || std::fwrite(bytes, 1, size, file) == size;
  if (std::fclose(file) != 0) ok = false;
  return ok;
}

bool WholeFile_Write(const std::string& path, const std::vector<unsigned char>& bytes) {
  return WriteBytes(path, bytes.data(), bytes.size());
}

bool WholeFile_Write(const std::string& path, const std::string& bytes) {
  return WriteBytes(path, bytes.data(), bytes.size());
}
