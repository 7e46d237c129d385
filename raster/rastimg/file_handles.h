// Owners of the blocks and regions the compositing code opens, so every
// early return closes what it opened.
#pragma once

#include <memory>

#include "drawlib/bmp_files.h"
#include "driver/common/bmp_file_ops.h"
#include "toolframe/mem_blocks.h"

namespace rastimg {

struct InfoFree {
  void operator()(void* p) const { Mem_Free(p); }
};
using InfoPtr = std::unique_ptr<BITMAPINFO, InfoFree>;
using BitsPtr = std::unique_ptr<void, InfoFree>;

struct RegionCloser {
  void operator()(BmpRegion* r) const { BmpFile_RegionClose(r); }
};
using Region = std::unique_ptr<BmpRegion, RegionCloser>;

inline int Height(const BITMAPINFOHEADER& h) { return h.biHeight < 0 ? -h.biHeight : h.biHeight; }

// The file's header and palette (every header kind).
inline int LoadInfo(const char* path, InfoPtr* out) {
  BITMAPINFO* raw = nullptr;
  const int rc = Bmp_LoadInfo(path, &raw);
  out->reset(raw);
  return rc;
}

}  // namespace rastimg
