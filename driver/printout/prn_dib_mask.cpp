// The see-through helpers: a two-colour mask of the non-white pixels, and
// the region of the pixels that differ from a key colour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/printout/prn_dib.h"
#include "driver/printout/prn_dib_pixels.h"
#include "drawlib/global_mem.h"
#include "platform/gdi/gdi.h"
#include "toolframe/mem_blocks.h"

using namespace dibpx;

// Builds the mask at the clipped rectangle's size in a zeroed 1-bit block, so pixels left clear
// stay white. Colour turns each source value into red, green and blue at any depth. With tolerance
// 10 the threshold is 245: a grey of 240 sets its bit, while a grey of 250 stays clear.
int Dib_TwoColourMask(const BITMAPINFO* header, const void* pixels, const BmpPoint* start, const BmpPoint* end,
                      int tolerance, BITMAPINFO** out_header, void** out_pixels, COLORREF partner) {
  if (!header || !pixels || !start || !end || !out_header || !out_pixels) return -9933;
  const BITMAPINFOHEADER& h = header->bmiHeader;
  int bits = h.biBitCount;
  if (!Depth(bits) || h.biWidth < 1 || h.biHeight < 1) return -9936;
  BmpPoint s{}, e{};
  if (Dib_ClipToImage(h.biWidth, h.biHeight, start, end, &s, &e) != 0) return -9934;
  int nw = e.x - s.x + 1, nh = e.y - s.y + 1;
  BITMAPINFO* info = Dib_CreateEmpty(nw, nh, 1, h.biXPelsPerMeter, h.biYPelsPerMeter);
  size_t in_row = RowBytes(h.biWidth, bits), out_row = RowBytes(nw, 1);
  auto* out = static_cast<uint8_t*>(Mem_GlobalAllocZero(out_row, size_t(nh)));
  if (!info || !out) {
    Mem_Free(info);
    Mem_Free(out);
    return -9935;
  }
  info->bmiColors[0] = RGBQUAD{255, 255, 255, 0};
  // RGBQUAD stores blue first, while the COLORREF is read through its own accessors.
  info->bmiColors[1] = RGBQUAD{GetBValue(partner), GetGValue(partner), GetRValue(partner), 0};
  int threshold = 255 - std::clamp(tolerance, 0, 255);
  const auto* in = static_cast<const uint8_t*>(pixels);
  for (int y = 0; y < nh; ++y) {
    const uint8_t* row = in + in_row * size_t(s.y + y);
    uint8_t* target = out + out_row * size_t(y);
    for (int x = 0; x < nw; ++x) {
      int r, g, b;
      Colour(*header, Get(row, s.x + x, bits), &r, &g, &b);
      if ((30 * r + 59 * g + 11 * b) / 100 < threshold) Put(target, x, 1, 1);
    }
  }
  *out_header = info;
  *out_pixels = out;
  return 0;
}

namespace {

// Region data is built in batches; each becomes a region and the batches
// are united.
constexpr size_t kRectsPerBatch = 100000;

// Collects rectangles and turns them into a region in batches, so no single region request grows
// past kRectsPerBatch rectangles. Take hands over the united region and leaves the builder empty,
// so the destructor deletes a region only when Take was never called.
class RegionBuilder {
 public:
  ~RegionBuilder() {
    if (region_) DeleteObject(region_);
  }
  void Add(const RECT& r) {
    // Scaled rectangles can come out empty: at scale 0.3, a one-pixel run at column 0 spans 0 to
    // lround(0.3) = 0 and is dropped here.
    if (r.right <= r.left || r.bottom <= r.top) return;
    rects_.push_back(r);
    if (rects_.size() == kRectsPerBatch) Flush();
  }
  HRGN Take() {
    Flush();
    HRGN out = region_;
    region_ = 0;
    return out;
  }

 private:
  void Flush() {
    if (rects_.empty()) return;
    std::vector<char> data(sizeof(RGNDATAHEADER) + rects_.size() * sizeof(RECT));
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    rd->rdh.dwSize = sizeof(RGNDATAHEADER);
    rd->rdh.iType = RDH_RECTANGLES;
    rd->rdh.nCount = DWORD(rects_.size());
    rd->rdh.nRgnSize = DWORD(rects_.size() * sizeof(RECT));
    // rcBound is the union of all the rectangles in the batch, as the region data requires.
    RECT bound = rects_[0];
    for (const RECT& r : rects_) {
      bound.left = std::min(bound.left, r.left), bound.top = std::min(bound.top, r.top);
      bound.right = std::max(bound.right, r.right), bound.bottom = std::max(bound.bottom, r.bottom);
    }
    rd->rdh.rcBound = bound;
    std::memcpy(rd->Buffer, rects_.data(), rects_.size() * sizeof(RECT));
    HRGN batch = ExtCreateRegion(nullptr, DWORD(data.size()), rd);
    rects_.clear();
    // A batch the system refuses is dropped along with its rectangles, and the region built so far
    // stays as it is.
    if (!batch) return;
    if (!region_) {
      region_ = batch;
    } else {
      CombineRgn(region_, region_, batch, RGN_OR);
      DeleteObject(batch);
    }
  }
  std::vector<RECT> rects_;
  HRGN region_ = 0;
};

}  // namespace

HRGN Dib_RegionExcept(const BITMAPINFO* header, const void* pixels, const BmpPoint* start, const BmpPoint* end,
                      double scale_x, double scale_y, long key) {
  // The negated tests refuse a NaN scale as well as zero and negative ones.
  if (!header || !pixels || !start || !end || !(scale_x > 0) || !(scale_y > 0)) return 0;
  const BITMAPINFOHEADER& h = header->bmiHeader;
  int bits = h.biBitCount;
  if (!Depth(bits) || h.biWidth < 1 || h.biHeight < 1) return 0;
  BmpPoint s{}, e{};
  if (Dib_ClipToImage(h.biWidth, h.biHeight, start, end, &s, &e) != 0) return 0;
  auto sx = [&](int x) { return LONG(std::lround(x * scale_x)); };
  auto sy = [&](int y) { return LONG(std::lround(y * scale_y)); };
  RegionBuilder builder;
  int rows = e.y - s.y + 1, cols = e.x - s.x + 1;
  if (key == -1) {
    builder.Add(RECT{0, 0, sx(cols), sy(rows)});
    return builder.Take();
  }
  // The key is read as a COLORREF: red in the low byte, then green, then blue.
  int kr = int(key & 255), kg = int((key >> 8) & 255), kb = int((key >> 16) & 255);
  size_t in_row = RowBytes(h.biWidth, bits);
  const auto* in = static_cast<const uint8_t*>(pixels);
  // Walks from the rectangle's top row down, so region row 0 is the top of the rectangle.
  for (int y = e.y; y >= s.y; --y) {
    const uint8_t* row = in + in_row * size_t(y);
    int top = e.y - y;  // rows of the region count from the top
    int run = -1;
    // x goes one past the rectangle's right edge, where differs stays false, so a run that reaches
    // the edge is closed there. At scale 1, a run over columns s.x + 2 to s.x + 4 becomes the
    // rectangle from 2 to 5, one row high.
    for (int x = s.x; x <= e.x + 1; ++x) {
      bool differs = false;
      if (x <= e.x) {
        int r, g, b;
        Colour(*header, Get(row, x, bits), &r, &g, &b);
        differs = r != kr || g != kg || b != kb;
      }
      if (differs && run < 0) run = x;
      if (!differs && run >= 0) {
        builder.Add(RECT{sx(run - s.x), sy(top), sx(x - s.x), sy(top + 1)});
        run = -1;
      }
    }
  }
  return builder.Take();
}
