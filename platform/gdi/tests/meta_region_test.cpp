// The meta region: SetMetaRgn turns the clip into a limit that later clip
// calls cannot widen; recorded in metafiles as EMR_SETMETARGN.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/gdi/tests/gdi_test_util.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0);

// Columns of row 5 that are red, as a string of '#' and '.'.
std::string RedColumns(const TestDib& d) {
  std::string s;
  for (int x = 0; x < d.w; ++x) s.push_back(GetPixel(d.dc, x, 5) == kRed ? '#' : '.');
  return s;
}

void FillAll(HDC dc, HBRUSH brush) {
  RECT all{0, 0, 40, 10};
  FillRect(dc, &all, brush);
}

}  // namespace

TEST(MetaRegion, ClipBecomesMetaRegionAndStaysTheLimit) {
  TestDib d(40, 10, 24, true);
  HBRUSH red = CreateSolidBrush(kRed);
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetMetaRgn(d.dc, probe), 0);
  IntersectClipRect(d.dc, 0, 0, 20, 10);
  EXPECT_EQ(SetMetaRgn(d.dc), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(d.dc, probe), 0);  // the clip itself is cleared
  ASSERT_EQ(GetMetaRgn(d.dc, probe), 1);
  RECT box;
  GetRgnBox(probe, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 20);

  int saved = SaveDC(d.dc);
  SelectClipRgn(d.dc, 0);  // resets the clip, not the meta region
  IntersectClipRect(d.dc, 10, 0, 40, 10);
  FillAll(d.dc, red);
  EXPECT_EQ(RedColumns(d), std::string(10, '.') + std::string(10, '#') + std::string(20, '.'));
  // A second SetMetaRgn intersects: now only 10..20 can be drawn.
  SetMetaRgn(d.dc);
  GetClipBox(d.dc, &box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, 20);
  RestoreDC(d.dc, saved);
  GetClipBox(d.dc, &box);
  EXPECT_EQ(box.left, 0);  // the saved meta region is back
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(SetMetaRgn(0), ERROR);
  EXPECT_EQ(GetMetaRgn(d.dc, 0), -1);
  DeleteObject(probe);
  DeleteObject(red);
}

TEST(MetaRegion, RecordedAndPlayed) {
  HDC mdc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
  ASSERT_NE(mdc, 0u);
  HBRUSH red = CreateSolidBrush(kRed);
  IntersectClipRect(mdc, 0, 0, 20, 10);
  SetMetaRgn(mdc);
  SelectClipRgn(mdc, 0);
  FillAll(mdc, red);
  HENHMETAFILE emf = CloseEnhMetaFile(mdc);
  ASSERT_NE(emf, 0u);
  std::vector<uint8_t> b(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, static_cast<UINT>(b.size()), b.data());
  bool seen = false;
  for (size_t at = 0; at + 8 <= b.size();) {
    gdi::emr::Rec r;
    std::memcpy(&r, b.data() + at, sizeof(r));
    seen |= r.iType == gdi::emr::SETMETARGN;
    if (r.nSize < 8) break;
    at += r.nSize;
  }
  EXPECT_TRUE(seen);

  TestDib d(40, 10, 24, true);
  ENHMETAHEADER h{};
  GetEnhMetaFileHeader(emf, sizeof(h), &h);
  // One reference pixel per pixel: the bounds onto themselves.
  RECT dest{h.rclBounds.left, h.rclBounds.top, h.rclBounds.right, h.rclBounds.bottom};
  ASSERT_TRUE(PlayEnhMetaFile(d.dc, emf, &dest));
  std::string row = RedColumns(d);
  EXPECT_EQ(row.substr(0, 2), "##");
  EXPECT_EQ(row.substr(22), std::string(18, '.'));
  DeleteEnhMetaFile(emf);
  DeleteObject(red);
}
