// DIB-to-device transfers with source rectangles at the ends of int: the
// call returns, paints only inside its destination and does its sums without
// leaving int (the sanitizer build stops on a signed overflow).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/gdi/tests/gdi_test_util.h"

namespace {

// An 8 x 8 24-bit DIB of one colour, bottom-up or top-down.
struct SmallDib {
  // Zero-initialised, so the fields not set below, such as compression and colour counts, stay 0.
  BITMAPINFO info{};
  std::vector<uint8_t> bits;
  explicit SmallDib(bool topDown) {
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 8;
    // A negative height makes the rows top-down.
    info.bmiHeader.biHeight = topDown ? -8 : 8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Eight 24-bit pixels take 24 bytes, already a multiple of 4, so eight rows need 8 * 24 bytes;
    // 0x40 gives a grey that cannot be mistaken for white.
    bits.assign(8 * 24, 0x40);
  }
};


void FillWhite(TestDib& d) {
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x) SetPixelV(d.dc, x, y, RGB(255, 255, 255));
}

// Every pixel outside (x, y, w, h) is still white.
void ExpectWhiteOutside(const TestDib& d, int x, int y, int w, int h, const char* what) {
  for (int py = 0; py < d.h; ++py)
    for (int px = 0; px < d.w; ++px) {
      // Callers pass a destination inside the 16 x 16 surface, so x + w stays small.
      bool inside = px >= x && px < x + w && py >= y && py < y + h;
      if (!inside) {
        ASSERT_EQ(d.stored(px, py) & 0xFFFFFF, kWhite) << what << " at " << px << "," << py;
      }
    }
}

struct SourceRect {
  const char* what;
  int sx, sy, sw, sh;
};

// Each entry takes one source origin or extent to an end of int; "y INT_MAX, height INT_MAX" makes
// origin plus extent leave int if summed directly.
const SourceRect kExtremes[] = {
    {"width INT_MIN", 0, 0, INT_MIN, 8},
    {"height INT_MIN", 0, 0, 8, INT_MIN},
    {"both INT_MIN", 0, 0, INT_MIN, INT_MIN},
    {"width INT_MAX", 0, 0, INT_MAX, 8},
    {"height INT_MAX", 0, 0, 8, INT_MAX},
    {"x INT_MIN", INT_MIN, 0, 8, 8},
    {"y INT_MIN, height INT_MIN", 0, INT_MIN, 8, INT_MIN},
    {"y INT_MAX, height INT_MAX", 0, INT_MAX, 8, INT_MAX},
    {"x INT_MAX, width INT_MIN", INT_MAX, 0, INT_MIN, 8},
};

TEST(DibExtents, StretchDibitsTakesAnySourceRectangle) {
  for (bool topDown : {false, true}) {
    SmallDib dib(topDown);
    for (DWORD mode : {DWORD{COLORONCOLOR}, DWORD{HALFTONE}}) {
      for (const SourceRect& c : kExtremes) {
        // Each case gets a fresh white surface, so paint left by one case cannot hide or fail
        // another.
        TestDib d(16, 16, 24, true);
        FillWhite(d);
        SetStretchBltMode(d.dc, static_cast<int>(mode));
        // The destination is 6 x 6 at (4, 4), so only pixels 4 to 9 in each direction may change.
        StretchDIBits(d.dc, 4, 4, 6, 6, c.sx, c.sy, c.sw, c.sh, dib.bits.data(), &dib.info, DIB_RGB_COLORS,
                      SRCCOPY);
        ExpectWhiteOutside(d, 4, 4, 6, 6, c.what);
      }
    }
  }
}

TEST(DibExtents, SetDibitsToDeviceTakesAnySourceOrigin) {
  const struct {
    const char* what;
    int sx, sy;
    DWORD w, h;
  } cases[] = {
      {"x INT_MIN", INT_MIN, 0, 6, 6},        {"y INT_MIN", 0, INT_MIN, 6, 6},
      {"x, y INT_MAX", INT_MAX, INT_MAX, 6, 6}, {"extent 2^31 - 1", 0, 0, 0x7FFFFFFF, 0x7FFFFFFF},
      {"y INT_MAX, extent 2^31 - 1", 0, INT_MAX, 6, 0x7FFFFFFF},
  };
  for (bool topDown : {false, true}) {
    SmallDib dib(topDown);
    for (const auto& c : cases) {
      TestDib d(16, 16, 24, true);
      FillWhite(d);
      // Start scan 0 with 8 scan lines hands over the whole DIB.
      SetDIBitsToDevice(d.dc, 4, 4, c.w, c.h, c.sx, c.sy, 0, 8, dib.bits.data(), &dib.info, DIB_RGB_COLORS);
      // From origin 4 the 16-pixel surface has 12 pixels left, so larger extents are cut to 12.
      ExpectWhiteOutside(d, 4, 4, c.w > 12 ? 12 : static_cast<int>(c.w), c.h > 12 ? 12 : static_cast<int>(c.h),
                         c.what);
    }
  }
}

// A damaged EMR_STRETCHDIBITS record reaches StretchDIBits with what it
// holds: a source extent of INT_MIN plays (or fails) like any other.
TEST(DibExtents, DamagedStretchDibitsRecordPlays) {
  SmallDib dib(false);
  // Records one StretchDIBits into an enhanced metafile to get a well-formed record to damage.
  HDC mdc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
  ASSERT_NE(mdc, 0u);
  StretchDIBits(mdc, 2, 2, 6, 6, 0, 0, 8, 8, dib.bits.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY);
  HENHMETAFILE emf = CloseEnhMetaFile(mdc);
  ASSERT_NE(emf, 0u);
  // The first call, with size 0, returns the byte count needed.
  std::vector<uint8_t> bytes(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(emf);
  size_t at = 0;
  // Walks the records by their size word; a size under 8 would not advance, so the walk stops
  // there.
  for (size_t off = 0; off + 8 <= bytes.size();) {
    uint32_t type, size;
    std::memcpy(&type, bytes.data() + off, 4);
    std::memcpy(&size, bytes.data() + off + 4, 4);
    if (type == gdi::emr::STRETCHDIBITS) at = off;
    if (size < 8) break;
    off += size;
  }
  // The header record sits at offset 0, so 0 here means no STRETCHDIBITS record was found.
  ASSERT_NE(at, 0u);
  for (const SourceRect& c : kExtremes) {
    std::vector<uint8_t> t = bytes;
    gdi::emr::StretchDiBits r;
    // Copies the record out, changes only the source rectangle, and writes it back, leaving the
    // rest of the bytes as recorded.
    std::memcpy(&r, t.data() + at, sizeof r);
    r.xSrc = c.sx;
    r.ySrc = c.sy;
    r.cxSrc = c.sw;
    r.cySrc = c.sh;
    std::memcpy(t.data() + at, &r, sizeof r);
    HENHMETAFILE e = SetEnhMetaFileBits(static_cast<UINT>(t.size()), t.data());
    ASSERT_NE(e, 0u) << c.what;
    TestDib d(16, 16, 24, true);
    FillWhite(d);
    RECT dest{0, 0, 15, 15};
    // No pixels are checked: the case passes if playback returns without a sanitizer stop.
    PlayEnhMetaFile(d.dc, e, &dest);
    DeleteEnhMetaFile(e);
  }
}

}  // namespace
