/*
 * Checks every ROP3 code and ROP2 mode against its truth table by drawing black and white pixels
 * on small test bitmaps, at 1 and 24 bits per pixel and under both values of the orientation flag.
 * A last test shows that on an 8-bit surface an XOR pen combines palette indices.
 */
#include <gtest/gtest.h>

#include "platform/gdi/tests/gdi_test_util.h"

// Eight pixels per row: pixel i holds the pattern, source and destination
// bits 4P + 2S + D = i, so one blit shows a code's whole truth table.
class RopTable : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(RopTable, EveryRop3CodeMatchesItsTruthTable) {
  auto [bpp, topDown] = GetParam();
  const COLORREF white = RGB(255, 255, 255);
  TestDib src(8, 1, bpp, topDown), pat(8, 8, 24, topDown);
  for (int x = 0; x < 8; ++x) {
    // The source bit is bit 1 of x, so pixels 2, 3, 6 and 7 are white.
    SetPixel(src.dc, x, 0, (x & 2) ? white : 0);
    // The pattern bit is bit 2 of x in every row, so the result does not depend on which brush row
    // lines up with row 0.
    for (int y = 0; y < 8; ++y) SetPixel(pat.dc, x, y, (x & 4) ? white : 0);
  }
  HBRUSH brush = CreatePatternBrush(pat.bmp);
  TestDib dst(8, 1, bpp, topDown);
  SelectObject(dst.dc, brush);
  for (int code = 0; code < 256; ++code) {
    // The destination is redrawn for every code because the previous blit overwrote it; its bit is
    // bit 0 of x.
    for (int x = 0; x < 8; ++x) SetPixel(dst.dc, x, 0, (x & 1) ? white : 0);
    // The ROP3 index sits in bits 16 to 23 of the raster-operation value.
    DWORD rop = static_cast<DWORD>(code) << 16;
    // A code ignores the source when bit i (S=0) equals bit i+2 (S=1) at i = 0, 1, 4 and 5 (mask
    // 0x33). For example, PATCOPY 0xF0 gives (0x3C ^ 0xF0) & 0x33 = 0, so it takes PatBlt; SRCCOPY
    // 0xCC gives 0x33, so it takes BitBlt.
    bool usesSource = (((code >> 2) ^ code) & 0x33) != 0;
    if (usesSource) ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, rop));
    else ASSERT_TRUE(PatBlt(dst.dc, 0, 0, 8, 1, rop));
    for (int i = 0; i < 8; ++i) {
      // Pixel i holds truth-table index i, so its expected value is bit i of the code.
      bool expect = (code >> i) & 1;
      EXPECT_EQ(GetPixel(dst.dc, i, 0), expect ? white : 0) << "code " << code << " bits " << i;
    }
  }
  // The pattern brush is deselected before it is deleted.
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

TEST_P(RopTable, EveryRop2ModeMatchesItsTruthTable) {
  auto [bpp, topDown] = GetParam();
  const COLORREF white = RGB(255, 255, 255);
  TestDib dst(4, 1, bpp, topDown);
  // The modes run from 1 to 16, so mode m's four-bit truth table is m - 1.
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
    SetROP2(dst.dc, mode);
    for (int i = 0; i < 4; ++i) {  // i = 2P + D
      bool p = i & 2, d = i & 1;
      SetPixel(dst.dc, i, 0, d ? white : 0);
      // A width-0 pen draws one-pixel lines.
      HPEN pen = CreatePen(PS_SOLID, 0, p ? white : 0);
      HGDIOBJ old = SelectObject(dst.dc, pen);
      MoveToEx(dst.dc, i, 0, nullptr);
      // LineTo leaves out its end point, so only pixel i is drawn.
      LineTo(dst.dc, i + 1, 0);
      SelectObject(dst.dc, old);
      DeleteObject(pen);
      // The index is 2P + D. For R2_COPYPEN (13), 12 is binary 1100: white only where P = 1.
      bool expect = ((mode - 1) >> i) & 1;
      EXPECT_EQ(GetPixel(dst.dc, i, 0), expect ? white : 0) << "mode " << mode << " bits " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, RopTable,
                         ::testing::Combine(::testing::Values(1, 24), ::testing::Bool()));

TEST(Rop, PaletteSurfacesWorkOnIndices) {
  // R2_XORPEN on an 8-bit surface XORs palette indices, not colours.
  TestDib d(2, 1, 8, true);
  SetPixel(d.dc, 0, 0, RGB(5, 5, 5));  // nearest grey index 5
  ASSERT_EQ(d.stored(0, 0), 5u);
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(3, 3, 3));
  SelectObject(d.dc, pen);
  SetROP2(d.dc, R2_XORPEN);
  MoveToEx(d.dc, 0, 0, nullptr);
  LineTo(d.dc, 1, 0);
  // 5 ^ 3 = 6: the pen's index is XORed into the stored index.
  EXPECT_EQ(d.stored(0, 0), 5u ^ 3u);
  // The stock pen replaces ours so that the created pen can be deleted.
  SelectObject(d.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}
