// Small pictures built by code for the tests that damage them: packed DIBs
// (palette, 24-bit, RLE8 and RLE4), BMP files around them, and a Windows
// metafile with drawing, object and bitmap records.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/tests/byte_mutations.h"

// A DIB as header and colours, then pixels.
struct PackedDib {
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;
  const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
  std::vector<uint8_t> Joined() const {
    std::vector<uint8_t> all = info;
    all.insert(all.end(), bits.begin(), bits.end());
    return all;
  }
};

inline PackedDib MakeDib(int width, int height, int bpp, DWORD compression, int colours,
                         std::vector<uint8_t> bits) {
  PackedDib d;
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biCompression = compression;
  h.biSizeImage = static_cast<DWORD>(bits.size());
  h.biClrUsed = static_cast<DWORD>(colours);
  d.info.resize(sizeof h + 4 * static_cast<size_t>(colours));
  std::memcpy(d.info.data(), &h, sizeof h);
  for (int i = 0; i < colours; ++i) {
    RGBQUAD q{static_cast<BYTE>(i * 60), static_cast<BYTE>(255 - i * 40), static_cast<BYTE>(i * 17), 0};
    std::memcpy(d.info.data() + sizeof h + 4 * static_cast<size_t>(i), &q, 4);
  }
  d.bits = std::move(bits);
  return d;
}

// 8 x 4, 8 bits, 4 colours, rows padded to 8 bytes.
inline PackedDib PaletteDib() {
  std::vector<uint8_t> bits(32);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i % 4);
  return MakeDib(8, 4, 8, BI_RGB, 4, bits);
}

// 6 x 3, 24 bits (rows of 18 bytes padded to 20), top-down when asked.
inline PackedDib TrueColourDib(bool topDown) {
  std::vector<uint8_t> bits(60);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 37);
  return MakeDib(6, topDown ? -3 : 3, 24, BI_RGB, 0, bits);
}

// 8 x 4 in RLE8: an encoded run, absolute runs, a delta, line ends and the
// end of the bitmap.
inline PackedDib Rle8Dib() {
  std::vector<uint8_t> bits = {8, 1, 0, 0,                      // row 0: eight of colour 1
                               0, 5, 0, 1, 2, 3, 2, 0, 3, 2, 0, 0,  // row 1: five literal, three of 2
                               0, 2, 3, 0, 5, 3, 0, 0,          // row 2: skip three, five of 3
                               4, 1, 4, 2, 0, 1};               // row 3 and the end
  return MakeDib(8, 4, 8, BI_RLE8, 4, bits);
}

// 8 x 4 in RLE4, the same shapes with nibble pairs.
inline PackedDib Rle4Dib() {
  std::vector<uint8_t> bits = {8, 0x12, 0, 0,                 // row 0
                               0, 6, 0x12, 0x30, 0x12, 0, 2, 0x33, 0, 0,  // row 1
                               0, 2, 2, 1, 4, 0x21, 0, 0,     // row 2: a delta
                               8, 0x23, 0, 1};                // row 3 and the end
  return MakeDib(8, 4, 4, BI_RLE4, 4, bits);
}

// The length words of a packed DIB at `at`: header size, extents, planes
// and depth, compression, image size and colour counts.
inline void DibLengthWords(size_t at, std::vector<LengthWord>& out) {
  for (size_t off : {0, 4, 8, 16, 20, 32, 36}) out.push_back({at + off, 4});
  out.push_back({at + 12, 2});
  out.push_back({at + 14, 2});
}

// The length words of an enhanced metafile's bytes: the header's sizes and
// counts, every record's size and the first words of each record (counts,
// offsets and sizes of DIBs, extents).
inline std::vector<LengthWord> EmfLengthWords(const std::vector<uint8_t>& bytes) {
  std::vector<LengthWord> words = {{48, 4}, {52, 4}, {56, 2}, {60, 4}, {64, 4}, {68, 4}};
  for (size_t off = 0; off + 8 <= bytes.size();) {
    uint32_t size;
    std::memcpy(&size, bytes.data() + off + 4, 4);
    if (size < 8) break;
    for (size_t at = off + 4; at + 4 <= off + size && at < off + 96; at += 4) words.push_back({at, 4});
    off += size;
  }
  return words;
}

// A BMP file: the 14-byte file header in front of the DIB.
inline std::vector<uint8_t> BmpFile(const PackedDib& d, std::vector<LengthWord>* words = nullptr) {
  std::vector<uint8_t> f(14);
  uint32_t size = static_cast<uint32_t>(14 + d.info.size() + d.bits.size());
  uint32_t off = static_cast<uint32_t>(14 + d.info.size());
  f[0] = 'B';
  f[1] = 'M';
  std::memcpy(f.data() + 2, &size, 4);
  std::memcpy(f.data() + 10, &off, 4);
  f.insert(f.end(), d.info.begin(), d.info.end());
  f.insert(f.end(), d.bits.begin(), d.bits.end());
  if (words) {
    words->push_back({2, 4});
    words->push_back({10, 4});
    DibLengthWords(14, *words);
  }
  return f;
}

// A Windows metafile written word by word; every record's size word and
// the first parameter words (counts, extents, depths) are length words.
struct WmfImage {
  std::vector<uint16_t> w;
  std::vector<LengthWord> words;
  int objects = 0;

  void Rec(uint16_t fn, const std::vector<uint16_t>& params, const std::vector<uint8_t>& tail = {}) {
    size_t start = 9 + w.size();  // words, after the header
    size_t tailWords = (tail.size() + 1) / 2;
    uint32_t size = static_cast<uint32_t>(3 + params.size() + tailWords);
    w.push_back(static_cast<uint16_t>(size));
    w.push_back(static_cast<uint16_t>(size >> 16));
    w.push_back(fn);
    w.insert(w.end(), params.begin(), params.end());
    std::vector<uint16_t> t(tailWords, 0);
    if (!tail.empty()) std::memcpy(t.data(), tail.data(), tail.size());
    w.insert(w.end(), t.begin(), t.end());
    words.push_back({start * 2, 4});
    for (size_t i = 0; i < params.size() && i < 4; ++i) words.push_back({(start + 3 + i) * 2, 2});
  }
  // A DIB record: the parameters, then the packed DIB (its fields are length
  // words too).
  void DibRec(uint16_t fn, const std::vector<uint16_t>& params, const PackedDib& d) {
    size_t dibAt = (9 + w.size() + 3 + params.size()) * 2;
    Rec(fn, params, d.Joined());
    DibLengthWords(dibAt, words);
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint16_t> all = {1, 9, 0x300, 0, 0, static_cast<uint16_t>(objects), 0, 0, 0};
    all.insert(all.end(), w.begin(), w.end());
    all.insert(all.end(), {3, 0, 0});
    uint32_t n = static_cast<uint32_t>(all.size());
    all[3] = static_cast<uint16_t>(n);
    all[4] = static_cast<uint16_t>(n >> 16);
    std::vector<uint8_t> out(all.size() * 2);
    std::memcpy(out.data(), all.data(), out.size());
    return out;
  }
  std::vector<LengthWord> LengthWords() const {
    std::vector<LengthWord> all = {{6, 4}, {10, 2}, {12, 4}};
    all.insert(all.end(), words.begin(), words.end());
    return all;
  }
};

// A metafile with a bit of everything the player turns into calls.
inline WmfImage SceneWmf() {
  using namespace gdi::wmr;
  WmfImage b;
  b.objects = 6;
  auto lo = [](COLORREF c) { return static_cast<uint16_t>(c); };
  auto hi = [](COLORREF c) { return static_cast<uint16_t>(c >> 16); };
  b.Rec(SETMAPMODE, {MM_ANISOTROPIC});
  b.Rec(SETWINDOWORG, {0, 0});
  b.Rec(SETWINDOWEXT, {60, 80});
  b.Rec(CREATEPENINDIRECT, {PS_DASH, 1, 0, lo(RGB(200, 0, 0)), hi(RGB(200, 0, 0))});
  b.Rec(SELECTOBJECT, {0});
  b.Rec(CREATEBRUSHINDIRECT, {BS_HATCHED, lo(RGB(0, 90, 0)), hi(RGB(0, 90, 0)), HS_CROSS});
  b.Rec(SELECTOBJECT, {1});
  b.Rec(POLYGON, {4, 0, 0, 50, 5, 40, 40, 5, 30});
  b.Rec(POLYLINE, {3, 2, 2, 30, 50, 58, 10});
  b.Rec(POLYPOLYGON, {2, 3, 4, 0, 0, 10, 0, 0, 10, 20, 20, 30, 20, 30, 30, 20, 30});
  b.Rec(ROUNDRECT, {6, 6, 40, 40, 5, 5});
  b.Rec(ARC, {0, 0, 20, 20, 40, 40, 0, 0});
  b.Rec(SAVEDC, {});
  b.Rec(INTERSECTCLIPRECT, {50, 50, 5, 5});
  b.Rec(TEXTOUT, {3, 'A' | ('B' << 8), 'C', 10, 10});
  b.Rec(EXTTEXTOUT, {20, 4, 3, ETO_CLIPPED, 0, 0, 30, 30, 'x' | ('y' << 8), 'z', 4, 5, 6});
  b.Rec(RESTOREDC, {0xFFFF});
  b.Rec(CREATEFONTINDIRECT, {12, 0, 0, 0, 400, 0, 0, 0, 0, 'A' | ('r' << 8), 'i' | ('a' << 8), 'l', 0});
  b.Rec(SELECTOBJECT, {2});
  b.Rec(CREATEPALETTE, {0x300, 2, lo(RGB(1, 2, 3)), hi(RGB(1, 2, 3)), lo(RGB(9, 8, 7)), hi(RGB(9, 8, 7))});
  b.DibRec(DIBCREATEPATTERNBRUSH, {BS_DIBPATTERNPT, DIB_RGB_COLORS}, PaletteDib());
  b.Rec(SELECTOBJECT, {4});
  b.Rec(RECTANGLE, {70, 55, 45, 30});
  // DIBSTRETCHBLT: rop, then sh sw sy sx h w y x; STRETCHDIB: rop, usage,
  // sh sw sy sx h w y x; SETDIBTODEV: usage scans start sy sx h w y x.
  b.DibRec(DIBSTRETCHBLT, {0x0020, 0x00CC, 3, 6, 0, 0, 20, 24, 2, 3}, TrueColourDib(false));
  b.DibRec(STRETCHDIB, {0x0020, 0x00CC, DIB_RGB_COLORS, 4, 8, 0, 0, 12, 16, 40, 5}, Rle8Dib());
  b.DibRec(STRETCHDIB, {0x0020, 0x00CC, DIB_RGB_COLORS, 4, 8, 0, 0, 12, 16, 40, 25}, Rle4Dib());
  b.DibRec(SETDIBTODEV, {DIB_RGB_COLORS, 4, 0, 0, 0, 4, 8, 60, 2}, PaletteDib());
  b.Rec(DELETEOBJECT, {4});
  b.Rec(DELETEOBJECT, {0});
  return b;
}
