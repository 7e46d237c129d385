// The compositor behind RastImg_PasteDib and RastImg_PasteFile: rows of a
// source block written into a rectangle of a target file under the colour
// rules of the depth pair, streaming the target through its regions.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "driver/common/bmp_file_ops.h"
#include "platform/gdi/gdi_types.h"

namespace rastimg {

struct PasteSource {
  int bits = 0;                  // 1, 8 or 24 (others are refused)
  std::vector<RGBQUAD> palette;  // as the paste is to see it
  int width = 0, height = 0;     // the block to paste
  // Row k of the block (0 its top row), its pixels from bit 0 of the
  // buffer; rows are asked for top to bottom, once each. False: unreadable.
  std::function<bool(int k, uint8_t* row)> fetch;
  const uint8_t* gamma = nullptr;  // 24-bit pixels through it; null: unchanged
  // The rows fetch reads, when they come from a file: a paste that copies
  // bytes as they are moves them from file to file without fetching.
  BmpRegion* region = nullptr;
};

// The block's top-left pixel lands at (left, top) of the target, top counted
// from the target's top row; the caller has fitted the block to the target.
// code_base: the first of the four depth-pair codes (-9095 or -9152).
int PasteRows(const char* target, int left, int top, const PasteSource& source, const COLORREF* transparent,
              int code_base);

// Copies width pixels from pixel x of a packed row into out from bit 0.
void ExtractPixels(const uint8_t* row, int64_t x, int64_t width, int bits, uint8_t* out);

// The target entry nearest the colour (squared distance, first wins).
int NearestEntry(const RGBQUAD& colour, const RGBQUAD* palette, int count);

}  // namespace rastimg
