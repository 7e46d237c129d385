#include "outside/rasterstages/fontdib.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "raster/drawrast/tests/drawrast_fixture.h"
#include "raster/params/stage_params.h"
#include "raster/rastimg/rast_image.h"
#include "raster/rastimg/tests/rast_image_fixture.h"

namespace fontdibtest {

using namespace drawrasttest;
using Rows = std::vector<std::vector<uint32_t>>;

// 1 mm is 10 pixels: the 300 x 100 target covers 30 x 10 mm of the sheet.
constexpr int kW = 300, kH = 100, kPpm = 10000;
constexpr uint32_t kPenColour = 0xC80000;  // pen 2's colour on the sheet
const std::vector<uint32_t> kPalette = {0xFFFFFF, 0x000000, 0xC80000};

struct Box {
  int left = kW, bottom = kH, right = -1, top = -1;
  long ink = 0, exact = 0;  // pixels other than white; in the pen's colour
};

class FontDib : public DrawRastRoot {
 protected:
  void SetUp() override {
    DrawRastRoot::SetUp();
    sheet_->pen_colours_from_sheet = 1;
    sheet_->pen_colours[4] = 0xC8;  // pen 2: red 200
  }
  void Target(int bits) {
    const uint32_t white = bits == 24 ? 0xFFFFFF : 0;
    rastimgtest::WriteBmp(Path("work/target.bmp"), bits, bits == 24 ? std::vector<uint32_t>{} : kPalette,
                          Rows(kH, std::vector<uint32_t>(kW, white)), kPpm);
  }
  // A text "AB" of 5 mm at (x, y) mm with the font and pen; a stroke text and
  // a line in the same pen, which are not outline texts.
  void Save(int16_t font, int16_t pen, double x = 6, double y = 2) {
    Drawing d;
    d.Add(DrawDbRecordBuilder(7, 1, 0, d.Text(pen, font, 5)).F64(x).F64(y).F64(x + 10).F64(y).F64(0).Text("AB"));
    d.Add(DrawDbRecordBuilder(7, 1, 0, d.Text(pen, 0, 3)).F64(22).F64(2).F64(27).F64(2).F64(0).Text("CD"));
    d.Add(DrawDbRecordBuilder(2, 1, 0, d.Line(pen, 0)).F64(0).F64(9).F64(30).F64(9));
    SaveDrawing(d.d);
  }
  int Draw(long origin_x = 0, long origin_y = 0, std::string* why = nullptr) {
    SaveSheet();
    RastPrmFontDib p;
    p.targetPath = param_.target;
    p.originX = origin_x;
    p.originY = origin_y;
    p.material.name = "8651-254-0";
    p.material.materialIni = Path("work/x.MI1");
    EXPECT_TRUE(RastPrm_WriteFontDib(Path("work/f.prm").c_str(), p));
    std::string ignored;
    return FontDib_Draw(param_.drawing.c_str(), Path("work/f.prm").c_str(), param_.sheet.c_str(), why ? why : &ignored);
  }
  // Pixels other than `white` (a colour at 24 bits, else an index).
  Box Ink(uint32_t white, uint32_t ink_value) {
    Box b;
    const Rows rows = rastimgtest::ReadBmp(param_.target);
    for (int y = 0; y < int(rows.size()); ++y)
      for (int x = 0; x < int(rows[y].size()); ++x) {
        if (rows[y][x] == white) continue;
        ++b.ink;
        b.exact += rows[y][x] == ink_value;
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.bottom = std::min(b.bottom, y), b.top = std::max(b.top, y);
      }
    return b;
  }
};

}  // namespace fontdibtest

using fontdibtest::FontDib;
using namespace fontdibtest;

TEST_F(FontDib, OutlineTextsAloneAreDrawnInThePenColourAtTheTargetsOrigin) {
  Target(24);
  Save(100, 2);
  ASSERT_EQ(Draw(), kFontDibDone);
  const Box at_zero = Ink(0xFFFFFF, kPenColour);
  ASSERT_GT(at_zero.exact, 20);
  // Only the outline text: it starts at 6 mm and stands on its base line; the
  // stroke text from 22 mm and the line at 9 mm are the vector stage's.
  EXPECT_GE(at_zero.left, 58);
  EXPECT_LT(at_zero.right, 210);
  EXPECT_GE(at_zero.bottom, 15);
  EXPECT_LT(at_zero.top, 80);

  // The same text into a target whose origin lies 5 mm and 1 mm further on.
  Target(24);
  ASSERT_EQ(Draw(50, 10), kFontDibDone);
  const Box moved = Ink(0xFFFFFF, kPenColour);
  EXPECT_EQ(moved.left, at_zero.left - 50);
  EXPECT_EQ(moved.right, at_zero.right - 50);
  EXPECT_EQ(moved.bottom, at_zero.bottom - 10);
  EXPECT_EQ(moved.top, at_zero.top - 10);
  EXPECT_EQ(moved.ink, at_zero.ink);
}

TEST_F(FontDib, PaletteTargetsTakeTheNearestEntry) {
  Target(8);
  Save(100, 2);
  ASSERT_EQ(Draw(), kFontDibDone);
  const Box b = Ink(0, 2);
  EXPECT_GT(b.exact, 20);
  EXPECT_EQ(b.exact, b.ink);  // no other entry is nearer to the pen's red
}

TEST_F(FontDib, APaletteTargetWithRoomGainsThePenColour) {
  // White and black only: the pen's red would print black.
  rastimgtest::WriteBmp(Path("work/target.bmp"), 8, {0xFFFFFF, 0x000000},
                        fontdibtest::Rows(fontdibtest::kH, std::vector<uint32_t>(fontdibtest::kW, 0)), fontdibtest::kPpm);
  ASSERT_EQ(RastImg_MakePaletteRoom(Path("work/target.bmp").c_str()), 0);
  Save(100, 2);
  ASSERT_EQ(Draw(), kFontDibDone);
  std::vector<uint32_t> palette;
  rastimgtest::ReadBmp(param_.target, &palette);
  EXPECT_EQ(palette, (std::vector<uint32_t>{0xFFFFFF, 0x000000, kPenColour}));
  const Box b = Ink(0, 2);
  EXPECT_GT(b.exact, 20);
  EXPECT_EQ(b.exact, b.ink);
}

TEST_F(FontDib, TextsThePlanDoesNotCountLeaveTheTargetAsItWas) {
  struct Case {
    int16_t font, pen;
  } cases[] = {
      {0, 2},    // a stroke font without TrueType settings
      {100, 20},  // an outline font whose pen does not print
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    Target(24);
    const std::string before = ReadFile(param_.target);
    Save(c.font, c.pen);
    EXPECT_EQ(Draw(), kFontDibDone);
    EXPECT_EQ(ReadFile(param_.target), before);
  }
}

TEST_F(FontDib, WhatItCannotReadIsNamed) {
  Target(24);
  Save(100, 2);
  std::string why;
  SaveSheet();
  WriteFile(Path("work/f.prm"), "only one line\r\n");
  EXPECT_EQ(FontDib_Draw(param_.drawing.c_str(), Path("work/f.prm").c_str(), param_.sheet.c_str(), &why),
            kFontDibArguments);
  EXPECT_EQ(FontDib_Draw(param_.drawing.c_str(), Path("work/none.prm").c_str(), param_.sheet.c_str(), &why),
            kFontDibArguments);
  EXPECT_NE(why.find("cannot open " + Path("work/none.prm") + ": the file does not exist"), std::string::npos) << why;
  struct Case {
    std::string drawing, sheet, target;
  } cases[] = {
      {Path("work/none.drw"), param_.sheet, param_.target},
      {param_.drawing, Path("work/none.ps"), param_.target},
      {param_.drawing, param_.sheet, Path("work/none.bmp")},
  };
  for (const Case& c : cases) {
    param_.target = c.target;
    RastPrmFontDib p;
    p.targetPath = c.target;
    p.material.name = "m";
    ASSERT_TRUE(RastPrm_WriteFontDib(Path("work/f.prm").c_str(), p));
    EXPECT_EQ(FontDib_Draw(c.drawing.c_str(), Path("work/f.prm").c_str(), c.sheet.c_str(), &why), kFontDibUnreadable);
    EXPECT_NE(why.find("none."), std::string::npos) << why;
    EXPECT_NE(why.find(": the file does not exist"), std::string::npos) << why;
  }
}

// The origin is any long a parameter file holds: the extremes place the
// texts far off the target, which stays as it was, without undefined
// arithmetic (the sanitizer run fails on any).
TEST_F(FontDib, ExtremeOriginsLeaveTheTargetAsItWas) {
  Target(24);
  Save(100, 2);
  const std::string before = ReadFile(param_.target);
  const long extremes[] = {std::numeric_limits<long>::min(), std::numeric_limits<long>::max()};
  for (long x : extremes)
    for (long y : extremes) {
      EXPECT_EQ(Draw(x, y), kFontDibDone) << x << " " << y;
      EXPECT_EQ(ReadFile(param_.target), before) << x << " " << y;
    }
}
