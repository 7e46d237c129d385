// A target cut into two bands, as the raster controller cuts a sheet into
// passes: each band drawn by drawrast, drw2dib and fontdib from its own
// offset, the two stitched, against the whole target drawn at once. The
// elements cross the cut by their geometry, by their pen's width alone, by
// an arc's bulge, a circle's rim or a text's glyphs; what lies wholly in one
// band is not written for the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "outside/rasterstages/drw2dib.h"
#include "outside/rasterstages/fontdib.h"
#include "raster/drawrast/tests/drawrast_fixture.h"
#include "raster/params/stage_params.h"
#include "raster/rastimg/tests/rast_image_fixture.h"

namespace bandsplittest {

using namespace drawrasttest;
using Rows = std::vector<std::vector<uint32_t>>;

// 1 mm is 10 pixels: 48 x 12 mm, cut at row 60 (6 mm up).
constexpr int kW = 480, kH = 120, kCut = 60, kPpm = 10000;

class BandSplit : public DrawRastRoot {
 protected:
  void SetUp() override {
    DrawRastRoot::SetUp();
    sheet_->file_flags = kVekFileFlagPenProperties;
    param_.pen_file = Path("work/d.PPP");
    Drawing d;
    const int16_t thin = d.Line(1, 0);
    // 1: a thin line across the cut.
    d.Add(DrawDbRecordBuilder(2, 1, 0, thin).F64(1).F64(1).F64(4).F64(11));
    // 2: a 1 mm pen along the cut, 0.3 mm below it: only its width reaches up.
    d.Add(DrawDbRecordBuilder(2, 1, 0, thin).F64(5).F64(5.7).F64(9).F64(5.7));
    // 3: a circle below the cut whose rim crosses it.
    d.Add(DrawDbRecordBuilder(4, 1, 0, thin).F64(20).F64(3).F64(3.5));
    // 4: an arc whose three points lie below the cut and whose bulge
    // crosses it (its circle's top is at 6.16 mm).
    d.Add(DrawDbRecordBuilder(3, 1, 0, thin).F64(10).F64(4).F64(11).F64(3 + std::sqrt(6.0)).F64(16).F64(4));
    // 5, 6: a stroke text (box glyphs) and an outline text standing on
    // base lines below the cut.
    d.Add(DrawDbRecordBuilder(7, 1, 0, d.Text(1, 0, 3)).F64(24).F64(4.5).F64(28).F64(4.5).F64(0).Text("\x8a\xbf\x8a\xbf"));
    d.Add(DrawDbRecordBuilder(7, 1, 0, d.Text(1, 100, 3)).F64(30).F64(4).F64(34).F64(4).F64(0).Text("AB"));
    // 7, 8: small circles wholly in one band each.
    d.Add(DrawDbRecordBuilder(4, 1, 0, thin).F64(37).F64(1.5).F64(1));
    d.Add(DrawDbRecordBuilder(4, 1, 0, thin).F64(37).F64(10.5).F64(1));
    // 9: a polyline of a dotted type whose first side lies below the cut
    // and whose second crosses it.
    d.Add(DrawDbRecordBuilder(6, 1, 0, d.Line(1, 1, 0.7, 0.7)).I16(0).F64(41).F64(1).F64(41).F64(4).F64(43).F64(11));
    // 10: a dashed line across both bands: each band takes the dashes that
    // reach it.
    d.Add(DrawDbRecordBuilder(2, 1, 0, d.Line(1, 2, 1, 0.5)).F64(45).F64(0.5).F64(47).F64(11.5));
    SaveDrawing(d.d);
    // Element 2's pen is 1 mm wide; the others take width 0 (one pixel).
    std::string pens(8 * 10, '\0');
    const int16_t wide = 100;
    std::memcpy(&pens[8 + 4], &wide, 2);
    WriteFile(param_.pen_file, pens);
  }

  // The rows from `bottom` up, `height` of them, drawn alone; *records the
  // primitive records written for them.
  Rows Band(int bottom, int height, std::vector<std::string>* records = nullptr) {
    rastimgtest::WriteBmp(param_.target, 24, {}, Rows(height, std::vector<uint32_t>(kW, 0xFFFFFF)), kPpm);
    param_.offset = "0 " + std::to_string(-bottom * 1000.0 / kPpm);
    std::string out;
    EXPECT_EQ(Run(&out), 0) << out;
    if (records) *records = Output();
    std::string why;
    EXPECT_EQ(Drw2Dib_Draw(param_.primitive.c_str(), &why), kDrw2DibDone) << why;
    RastPrmFontDib p;
    p.targetPath = param_.target;
    p.originY = bottom;
    p.material.name = "8651-254-0";
    p.material.materialIni = Path("work/x.MI1");
    EXPECT_TRUE(RastPrm_WriteFontDib(Path("work/f.prm").c_str(), p));
    EXPECT_EQ(FontDib_Draw(param_.drawing.c_str(), Path("work/f.prm").c_str(), param_.sheet.c_str(), &why),
              kFontDibDone)
        << why;
    return rastimgtest::ReadBmp(param_.target);
  }
};

TEST_F(BandSplit, TwoBandsStitchedAreTheWholeTarget) {
  std::vector<std::string> whole_records, low_records, high_records;
  const Rows whole = Band(0, kH, &whole_records);
  const Rows low = Band(0, kCut, &low_records);
  const Rows high = Band(kCut, kH - kCut, &high_records);
  ASSERT_EQ(whole.size(), size_t(kH));
  ASSERT_EQ(low.size(), size_t(kCut));
  ASSERT_EQ(high.size(), size_t(kH - kCut));
  long differ = 0, ink_at_cut = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t band = y < kCut ? low[y][x] : high[y - kCut][x];
      if (band != whole[y][x] && ++differ <= 5)
        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << band << " in its band, " << whole[y][x]
                      << " whole";
      ink_at_cut += (y == kCut - 1 || y == kCut) && whole[y][x] != 0xFFFFFF;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(ink_at_cut, 40);
  // Each small circle is written for its own band alone.
  const auto has = [](const std::vector<std::string>& r, const std::string& record) {
    return std::find(r.begin(), r.end(), record) != r.end();
  };
  EXPECT_TRUE(has(whole_records, "4 37000 1500 1000"));
  EXPECT_TRUE(has(whole_records, "4 37000 10500 1000"));
  EXPECT_TRUE(has(low_records, "4 37000 1500 1000"));
  EXPECT_FALSE(has(low_records, "4 37000 10500 1000"));
  EXPECT_TRUE(has(high_records, "4 37000 4500 1000"));
  EXPECT_FALSE(has(high_records, "4 37000 -4500 1000"));
  // Dashes of the dashed line wholly below the cut (beyond the pen's reach)
  // are left out of the upper band, those above it out of the lower one.
  const auto dashes = [](const std::vector<std::string>& r, long from_y, long to_y) {
    int n = 0;
    for (const std::string& record : r) {
      long x1, y1, x2, y2;
      if (std::sscanf(record.c_str(), "2 %ld %ld %ld %ld", &x1, &y1, &x2, &y2) == 4 && x1 >= 45000 &&
          std::max(y1, y2) < to_y && std::min(y1, y2) > from_y)
        ++n;
    }
    return n;
  };
  EXPECT_GT(dashes(whole_records, -1000000, 5000), 2);
  EXPECT_GT(dashes(whole_records, 7000, 1000000), 2);
  EXPECT_EQ(dashes(high_records, -1000000, -1000), 0);
  EXPECT_EQ(dashes(low_records, 7000, 1000000), 0);
}

}  // namespace bandsplittest
