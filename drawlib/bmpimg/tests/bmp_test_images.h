// Small images for the BMP image tests: a header with a full palette of
// distinct colours, pixel blocks in global memory, a loaded file.
#pragma once

#include <cstring>
#include <vector>

#include "drawlib/bmp_files.h"
#include "drawlib/global_mem.h"
#include "platform/gdi/gdi_types.h"
#include "toolframe/mem_blocks.h"

namespace bmpimgtest {

struct Info {
  BITMAPINFOHEADER h;
  RGBQUAD colors[256];
  BITMAPINFO* bi() { return reinterpret_cast<BITMAPINFO*>(this); }
};

inline Info MakeInfo(int width, int height, int bits, int used) {
  Info info{};
  info.h.biSize = 40;
  info.h.biWidth = width;
  info.h.biHeight = height;
  info.h.biPlanes = 1;
  info.h.biBitCount = static_cast<WORD>(bits);
  info.h.biClrUsed = static_cast<DWORD>(used);
  for (int i = 0; i < 256; ++i)
    info.colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
  return info;
}

// A global block holding the bytes, as the library's callers pass them.
inline void* Block(const std::vector<uint8_t>& bytes) {
  void* b = Mem_GlobalAlloc(bytes.size());
  std::memcpy(b, bytes.data(), bytes.size());
  return b;
}

// A BMP file loaded with the suite's loader; both blocks freed at the end.
struct Loaded {
  void* pixels = nullptr;
  BITMAPINFO* info = nullptr;
  int code;
  explicit Loaded(const std::string& path) : code(Bmp_Load(path.c_str(), &pixels, &info)) {}
  ~Loaded() {
    if (pixels) Mem_Free(pixels);
    if (info) Mem_Free(info);
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
};

}  // namespace bmpimgtest
