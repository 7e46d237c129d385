#include <cstdio>
#include <cstring>
#include <memory>

#include "drawlib/bmp_files.h"
#include "drawlib/bmp_layout.h"
#include "drawlib/bmpimg/bmp_image.h"
#include "platform/kernel/crt.h"

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// The pixel bytes of a one-plane DIB.
uint64_t RowsBytes(const BITMAPINFOHEADER& h) {
  int64_t rows = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  return Bmp_RowBytes64(h.biWidth, h.biBitCount) * static_cast<uint64_t>(rows);
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// File head, info header (its size always 40) and palette.
bool WriteHead(FILE* f, const BITMAPINFO* info) {
  const int entries = Dib_ColorCount(&info->bmiHeader);
  const uint32_t offset = 54 + 4 * static_cast<uint32_t>(entries);
  uint8_t head[14] = {};
  Put16(head, 19778);  // "BM"
  Put32(head + 2, static_cast<uint32_t>(offset + RowsBytes(info->bmiHeader)));
  Put32(head + 10, offset);
  BITMAPINFOHEADER h = info->bmiHeader;
  h.biSize = 40;
  h.biPlanes = 1;  // a DIB in memory is one plane, whatever its header says
  // A count beyond the depth's palette would name entries the file lacks.
  if (entries && h.biClrUsed > static_cast<DWORD>(entries)) h.biClrUsed = static_cast<DWORD>(entries);
  return std::fwrite(head, 1, sizeof head, f) == sizeof head && std::fwrite(&h, 1, 40, f) == 40 &&
         std::fwrite(info->bmiColors, 4, static_cast<size_t>(entries), f) == static_cast<size_t>(entries);
}

}  // namespace

int BmpImg_Save(const BITMAPINFO* header, const void* bits, const char* path) {
  if (!header || !bits || !path) return -9012;
  std::unique_ptr<FILE, FileCloser> f(crt_fopen(path, "wb"));
  if (!f) return -9013;
  const uint64_t bytes = RowsBytes(header->bmiHeader);
  bool ok = WriteHead(f.get(), header) && std::fwrite(bits, 1, bytes, f.get()) == bytes;
  ok = std::fclose(f.release()) == 0 && ok;
  if (ok) return 0;
  // A truncated picture would read as a damaged one later: leave none.
  crt_remove(path);
  return -9014;
}

int BmpImg_SaveHeader(const BITMAPINFO* header, const char* path) {
  if (!header || !path) return -9039;
  std::unique_ptr<FILE, FileCloser> f(crt_fopen(path, "wb"));
  if (!f) return -9040;
  bool ok = WriteHead(f.get(), header);
  ok = std::fclose(f.release()) == 0 && ok;
  if (ok) return 0;
  crt_remove(path);
  return -9040;
}
