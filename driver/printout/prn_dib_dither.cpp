// Black and white by random error diffusion: each pixel's error is spread
// to its right neighbour and to the row above with weights drawn from a
// random table, so flat greys do not turn into regular patterns.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "driver/printout/prn_dib.h"
#include "driver/printout/prn_dib_pixels.h"
#include "drawlib/global_mem.h"
#include "drawlib/bmpimg/bmp_image.h"
#include "toolframe/mem_blocks.h"

using namespace dibpx;

namespace {

// Lookup tables shared by every dithering call. clamp saturates a value to a byte, and error
// limits carried error to -256..255. Each random entry packs a weight over 64 in its high byte and
// a seed for the second weight in its low byte.
struct DitherTables {
  uint8_t clamp[768];    // [v + 256]: 0..255
  int16_t error[1024];   // [v + 512]: -256..255
  uint16_t random[256];  // high byte 0..50, low byte 0..255
};

std::mutex g_tablesLock;
DitherTables* g_tables = nullptr;
// Counts the calls currently holding the tables; it is guarded by g_tablesLock together with
// g_tables.
int g_tablesUsers = 0;

// The tables are built when the first user comes and dropped when the last
// one goes.
DitherTables* TakeTables() {
  std::lock_guard<std::mutex> hold(g_tablesLock);
  if (g_tablesUsers++ == 0) {
    g_tables = new DitherTables;
    for (int i = 0; i < 768; ++i) g_tables->clamp[i] = uint8_t(std::clamp(i - 256, 0, 255));
    for (int i = 0; i < 1024; ++i) g_tables->error[i] = int16_t(std::clamp(i - 512, -256, 255));
    for (uint16_t& r : g_tables->random) r = uint16_t(std::rand() % 13056);
  }
  return g_tables;
}

void DropTables() {
  std::lock_guard<std::mutex> hold(g_tablesLock);
  if (--g_tablesUsers == 0) {
    delete g_tables;
    g_tables = nullptr;
  }
}

struct TablesHeld {
  DitherTables* t = TakeTables();
  ~TablesHeld() { DropTables(); }
  // Inputs are clamped to each table's range first, so any sum indexes inside it.
  uint8_t Byte(int v) const { return t->clamp[std::clamp(v, -256, 511) + 256]; }
  int16_t Error(int v) const { return t->error[std::clamp(v, -512, 511) + 512]; }
};

}  // namespace

int Dib_DitherToMono(BITMAPINFO** header, void** pixels) {
  if (!header || !*header || !pixels || !*pixels) return -9390;
  if ((*header)->bmiHeader.biBitCount == 1) return 0;
  int rc = BmpImg_To24Bit(*header, pixels);
  if (rc != 0) return rc;
  const BITMAPINFOHEADER& h = (*header)->bmiHeader;
  int w = h.biWidth, ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (w < 1 || ht < 1) return -9390;
  BITMAPINFO* info = Dib_CreateEmpty(w, ht, 1, h.biXPelsPerMeter, h.biYPelsPerMeter);
  size_t in_row = RowBytes(w, 24), out_row = RowBytes(w, 1);
  auto* out = static_cast<uint8_t*>(Mem_GlobalAllocZero(out_row, size_t(ht)));
  if (!info || !out) {
    Mem_Free(info);
    Mem_Free(out);
    return -9391;
  }
  info->bmiColors[0] = RGBQUAD{255, 255, 255, 0};
  info->bmiColors[1] = RGBQUAD{0, 0, 0, 0};
  TablesHeld tables;
  // carried holds the error handed to the next row up (rows are bottom-up), and value holds the
  // current row's levels. Each has one spare slot so the last pixel can pass error to the right
  // without a bounds test.
  std::vector<int16_t> carried(size_t(w) + 1, 0);
  std::vector<int> value(size_t(w) + 1, 0);
  const auto* in = static_cast<const uint8_t*>(*pixels);
  for (int y = 0; y < ht; ++y) {
    const uint8_t* row = in + in_row * size_t(y);
    uint8_t* target = out + out_row * size_t(y);
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = row + size_t(x) * 3;
      // The weights 77, 151 and 28 sum to 256, so the shift leaves a 0..255 grey; three channels
      // of 200 give 200.
      int grey = (77 * p[2] + 151 * p[1] + 28 * p[0]) >> 8;
      value[x] = tables.Byte(grey + carried[x]);
    }
    // carried is cleared only after this row has taken its share, so the loop below can fill it
    // for the next row.
    std::fill(carried.begin(), carried.end(), 0);
    // Each row starts at a random place in the table.
    unsigned index = unsigned(std::rand());
    for (int x = 0; x < w; ++x) {
      int v = value[x];
      bool black = v < 128;
      if (black) Put(target, x, 1, 1);
      int e = black ? v : v - 255;
      // With v 100 the pixel is black and e is 100. A table entry with high byte 32 and low byte
      // 10 then gives a = 50 to the right, b = (10 % 31) × 100 >> 6 = 15 above and c = 35
      // above-right, so all 100 is passed on.
      int r = tables.t->random[index++ % 256];
      int hi = r >> 8, lo = r & 255;
      int a = (hi * e) >> 6;
      int b = ((lo % (63 - hi)) * e) >> 6;
      int c = e - a - b;
      value[x + 1] = tables.Byte(value[x + 1] + a);
      carried[x] = tables.Error(carried[x] + b);
      carried[x + 1] = tables.Error(carried[x + 1] + c);
    }
  }
  // The old blocks are freed only once the new ones are complete.
  Mem_Free(*header);
  Mem_Free(*pixels);
  *header = info;
  *pixels = out;
  return 0;
}
