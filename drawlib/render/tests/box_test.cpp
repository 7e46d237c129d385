/*
 * Checks that Render_ElementBox bounds whatever Render_Element draws. Random records of each
 * boxable kind get random attributes and are boxed. They are then drawn through a MonitorSink at a
 * random scale and origin onto a small canvas, and the ink is compared with the box mapped to
 * pixels. A second test covers records that box to nothing or cannot be boxed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "drawlib/font_table.h"
#include "drawlib/render/box_sink.h"
#include "drawlib/render/drawers.h"
#include "drawlib/render/monitor_sink.h"
#include "drawlib/render/tests/canvas.h"
#include "drawlib/render/tests/element_fixture.h"
#include "toolframe/tests/temp_root.h"

using namespace rendertest;

namespace {

// Owns every buffer an ElementView points into, so it must outlive the view made from it.
struct RandomElement {
  DrawDbBytes record;
  RenderAttr attr, second;
  RenderDash dash;
  RenderSymbExt ext;
  bool has_ext = false;
  MemorySource source;
};

// An element of `kind` with random fields and attributes around (0..100).
void MakeRandom(int kind, std::mt19937& rng, RandomElement* e) {
  // Positions lie in 0..100, sizes in 0.5..30, and angles in -7..7 radians, past a full turn
  // either way.
  std::uniform_real_distribution<double> pos(0, 100), small(0.5, 30), ang(-7, 7);
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  auto p = [&] { return pos(rng); };
  // Each case writes the fields its kind's record holds; the leading 16-bit values stay fixed
  // while coordinates and sizes vary.
  DrawDbRecordBuilder b = Rec(int16_t(kind));
  e->attr = RenderAttr{};
  e->second = RenderAttr{};
  switch (kind) {
    case 1: case 9: b.F64(p()).F64(p()); break;
    case 2: b.F64(p()).F64(p()).F64(p()).F64(p()); break;
    case 3: b.F64(p()).F64(p()).F64(p()).F64(p()).F64(p()).F64(p()); break;
    case 4: b.F64(p()).F64(p()).F64(small(rng)); break;
    case 5: b.I16(1).F64(p()).F64(p()).F64(small(rng)); break;
    case 6: case 10: {
      b.I16(1);
      // Two to six points, so the polyline always has at least one segment.
      int n = 2 + pick(rng) % 5;
      for (int i = 0; i < n; ++i) b.F64(p()).F64(p());
      break;
    }
    case 7: {
      static const char* kTexts[] = {"AB", "漢字かな", "x", "ABCDEFG"};
      std::string t = kTexts[pick(rng) % 4];
      b.F64(p()).F64(p()).F64(p()).F64(p()).F64(ang(rng)).Text(t);
      break;
    }
    case 8: b.F64(p()).F64(p()).F64(ang(rng)).Text("ABC"); break;
    case 11: b.I16(1).F64(p()).F64(p()).F64(p()).F64(p()); break;
    case 12: b.I16(1).F64(p()).F64(p()).F64(p()).F64(p()).F64(p()).F64(p()); break;
    case 16: {
      // After the 48 zero bytes come two segments: a line out to (x + r, y) and an arc that
      // returns to (x, y).
      b.I16(1).I16(4).Zeros(48);
      double x = p(), y = p(), r = small(rng);
      for (auto seg : {Segment(2, x, y, x + r, y), Segment(3, x + r, y, x + r / 2, y + r / 3, x, y)})
        b.Raw(seg.data(), seg.size());
      break;
    }
    case 17: {
      int n = 2 + pick(rng) % 3;
      for (int i = 0; i < n; ++i) b.F64(p()).F64(p()).F64(ang(rng)).F32(float(small(rng))).F32(float(small(rng)));
      break;
    }
    case 18:
      // The fourth field is zero in about half the records, so both of its cases get boxed.
      b.F64(small(rng) * 3).F64(p()).F64(p()).F64(pick(rng) % 2 ? 0 : small(rng) * 10).F64(small(rng) / 10)
          .F64(p()).F64(p()).F64(small(rng) * 10).F64(small(rng) / 10);
      break;
    case 19: b.I16(3).F64(p()).F64(p()).F64(ang(rng)); break;
  }
  e->record = b.Bytes();
  switch (kind) {
    case 1: e->attr.kind = kRenderAttrPoint; break;
    case 7: case 8: case 19:
      e->attr.kind = kRenderAttrText;
      // Font value 150 or 20 matches a line of the font table written by the test; 0 matches none.
      e->attr.value = int16_t(std::array<int, 3>{0, 20, 150}[pick(rng) % 3]);
      e->attr.size = small(rng) / 2;
      e->has_ext = pick(rng) % 2;
      e->ext.width_ratio = 0.5 + (pick(rng) % 100) / 50.0;
      e->ext.italic = pick(rng) % 2;
      break;
    case 9:
      e->attr.kind = kRenderAttrMark;
      e->attr.value = int16_t(pick(rng) % 16);
      e->attr.size = small(rng) / 3;
      break;
    default:
      e->attr.kind = kRenderAttrLine;
      // Line kinds -1 to 6, so a negative kind is drawn too.
      e->attr.line_kind = int16_t(pick(rng) % 8 - 1);
      e->dash.count = 4;
      e->dash.values[0] = e->dash.values[2] = 3;
      e->dash.values[1] = e->dash.values[3] = 1.5;
  }
  e->second.kind = kRenderAttrArrow;
  e->second.value = int16_t(1 + pick(rng) % 23);
  e->second.value2 = int16_t(1 + pick(rng) % 3);
  e->second.size = small(rng) / 3;
}

}  // namespace

// Whatever an element draws at any scale stays inside its box grown by two
// pixels, so a pass may skip every element whose box misses the window.
TEST(RenderBoxes, RandomElementsStayInsideTheirBoxes) {
  TempRoot root;
  std::filesystem::create_directories(root.dir() + "/fonts");
  // The test root's font table names the fonts for values 150 and 20. FontTbl_Free drops any table
  // already loaded so this one is used.
  std::ofstream(root.dir() + "/fonts/QUZFONTN.TXT", std::ios::binary)
      << "150 0 KANJI              ＭＳ ゴシック\r\n 20 1 JIS\r\n";
  FontTbl_Free();
  // A fixed seed makes every run draw the same elements.
  std::mt19937 rng(20261213);
  std::uniform_real_distribution<double> scale(0.3, 12), origin(-20, 80);
  const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19};
  int checked = 0;
  for (int round = 0; round < 12; ++round) {
    for (int kind : kinds) {
      RandomElement e;
      MakeRandom(kind, rng, &e);
      ElementView v = View(e.record);
      v.attr = &e.attr;
      v.arrow = &e.second;
      v.dash = &e.dash;
      v.ext = e.has_ext ? &e.ext : nullptr;
      v.source = &e.source;
      for (int mirror = 0; mirror < 2; ++mirror) {
        RenderBox box;
        ASSERT_EQ(Render_ElementBox(v, mirror, &box), 1) << kind;
        double s = scale(rng), ox = origin(rng), oy = origin(rng);
        Canvas c(160, 160);
        SetBkMode(c.dc, TRANSPARENT);
        MonitorSink sink(c.dc, ox, oy, s, c.w, c.h);
        sink.mutableDetail().mirror = mirror;
        Render_Element(v, sink);
        RECT ink = c.Ink();
        // Elements that leave no ink, such as those drawn off the canvas, are not checked.
        if (ink.left < 0) continue;
        ASSERT_FALSE(box.Empty()) << kind;
        // Maps the box to pixels with two to spare and flips y, since row 0 is the top. For
        // example, max_y 10 with oy 0, s 2 and h 160 gives top 160 - 20 - 1 - 2 = 137.
        double left = (box.min_x - ox) * s - 2, right = (box.max_x - ox) * s + 2;
        double top = c.h - (box.max_y - oy) * s - 1 - 2, bottom = c.h - (box.min_y - oy) * s - 1 + 2;
        EXPECT_GE(ink.left, std::floor(left)) << "kind " << kind << " round " << round;
        EXPECT_LE(ink.right, std::ceil(right)) << "kind " << kind << " round " << round;
        EXPECT_GE(ink.top, std::floor(top)) << "kind " << kind << " round " << round;
        EXPECT_LE(ink.bottom, std::ceil(bottom)) << "kind " << kind << " round " << round;
        ++checked;
      }
    }
  }
  // Guards against a run in which almost every draw left no ink.
  EXPECT_GT(checked, 100);
  FontTbl_Free();
}

TEST(RenderBoxes, ImagesCannotBeBoxedFromTheirRecord) {
  // A 327-byte image record cannot be boxed (0), while a group record boxes to an empty box (1).
  DrawDbBytes image = Rec(20).Zeros(327 - 8).Bytes();
  RenderBox box;
  EXPECT_EQ(Render_ElementBox(View(image), 0, &box), 0);
  DrawDbBytes group = Rec(13).Zeros(60).Bytes();
  EXPECT_EQ(Render_ElementBox(View(group), 0, &box), 1);
  EXPECT_TRUE(box.Empty());
}
