/*
 * Reads and writes image files as whole byte buffers, and holds the shared limits that the codecs
 * check against: a 1 GiB read cap, a pixel budget, resolution conversion to pixels per metre, and
 * format detection by leading magic bytes. Reads open through crt_fopen, and FileCloser closes the
 * file on every return. Writes go to a uniquely named temporary file, which is then moved over the
 * target.
 */
#include <cstdio>
#include <string>

#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/raster.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"

namespace {

constexpr uint64_t kMaxFileBytes = 1ull << 30;

struct FileCloser {
  FILE* f;
  ~FileCloser() {
    if (f) fclose(f);
  }
};

}  // namespace

int Img_ReadFile(const char* path, ImgBytes* out) {
  out->clear();
  if (!path || !*path) return IMGKT_NO_PATH;
  FileCloser file{crt_fopen(path, "rb")};
  if (!file.f) return IMGKT_OPEN;
  uint8_t chunk[65536];
  for (;;) {
    size_t n = fread(chunk, 1, sizeof chunk, file.f);
    if (n == 0) break;
    // Checked before appending, so out never grows past the cap; a longer file stops with
    // IMGKT_TOO_LARGE.
    if (out->size() + n > kMaxFileBytes) return IMGKT_TOO_LARGE;
    out->insert(out->end(), chunk, chunk + n);
  }
  return ferror(file.f) ? IMGKT_OPEN : IMGKT_OK;
}

int Img_ReadStart(const char* path, size_t most, ImgBytes* out, uint64_t* file_size) {
  out->clear();
  *file_size = 0;
  if (!path || !*path) return IMGKT_NO_PATH;
  FileCloser file{crt_fopen(path, "rb")};
  if (!file.f) return IMGKT_OPEN;
  out->resize(most);
  const size_t got = fread(out->data(), 1, most, file.f);
  out->resize(got);
  if (ferror(file.f)) return IMGKT_OPEN;
  // A short read means the whole file fit in `most` bytes, so its size is what was read and no
  // seek is needed.
  if (got < most) {
    *file_size = got;
    return IMGKT_OK;
  }
  // Otherwise the file is at least `most` bytes long. Its real size comes from seeking to the end,
  // while out keeps just the start.
  if (fseeko(file.f, 0, SEEK_END) != 0) return IMGKT_OPEN;
  const off_t end = ftello(file.f);
  if (end < 0) return IMGKT_OPEN;
  *file_size = static_cast<uint64_t>(end);
  return IMGKT_OK;
}

int Img_WriteFileWhole(const char* path, const ImgBytes& bytes) {
  if (!path || !*path) return IMGKT_NO_PATH;
  // The temporary name carries the process id and a counter, so two writers
  // of one target never share it.
  static int counter = 0;
  const std::string temp = std::string(path) + "." + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(++counter) + ".tmp";
  FILE* f = crt_fopen(temp.c_str(), "wb");
  if (!f) return IMGKT_WRITE;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs even after a failed fwrite so the handle is released. A failed close also counts
  // as failure, because buffered data may not have reached the file.
  ok = fclose(f) == 0 && ok;
  if (ok && MoveFileEx(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING)) return IMGKT_OK;
  // On any failure the temporary file is deleted so no .tmp file is left behind.
  DeleteFile(temp.c_str());
  return IMGKT_WRITE;
}

bool Img_SizeAllowed(int64_t width, int64_t height, uint64_t file_size) {
  if (width < 1 || height < 1 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // Two caps apply: at most 2^28 pixels, and at most 4096 pixels per file byte. For example, a
  // 100-byte file may claim up to 409,600 pixels.
  return pixels <= (1ull << 28) && pixels <= file_size * 4096;
}

int32_t Img_PpmOf(double resolution, int unit) {
  // The negated comparison also rejects NaN, and the 1e7 bound keeps the result within int32.
  if (!(resolution > 0) || resolution > 1e7) return 0;
  // Unit 2 is per inch: 300 / 0.0254 ≈ 11811.02, which rounds to 11811. Unit 3 is per centimetre:
  // 100 gives 10000. Any other unit gives 0.
  double ppm = unit == 2 ? resolution / 0.0254 : unit == 3 ? resolution * 100.0 : 0.0;
  return static_cast<int32_t>(ppm + 0.5);  // positive: half away from zero
}

ImgFormat Img_Sniff(const ImgBytes& b) {
  auto starts = [&](const char* magic, size_t n) {
    // Compares exactly n bytes, so the TIFF magics with an embedded zero byte still match.
    return b.size() >= n && std::char_traits<char>::compare(reinterpret_cast<const char*>(b.data()), magic, n) == 0;
  };
  if (starts("BM", 2)) return ImgFormat::Bmp;
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return ImgFormat::Tiff;
  if (starts("\xFF\xD8\xFF", 3)) return ImgFormat::Jpeg;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return ImgFormat::Gif;
  if (starts("\x89PNG\r\n\x1A\n", 8)) return ImgFormat::Png;
  return ImgFormat::None;
}
