#include "maker/idlist/idl_sort.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/drawdb/tests/generated_drawing.h"
#include "maker/idlist/idl_terms.h"
#include "maker/idlist/idlist_file.h"
#include "maker/idlist/tests/idlist_fixture.h"

namespace {

using Groups = std::vector<std::vector<int32_t>>;

Groups ReadAll(const std::string& path) {
  Groups out;
  IdList* list = idlist_read_start(path.c_str());
  EXPECT_NE(list, nullptr);
  if (!list) return out;
  for (int g = 1; g <= kIdlGroups; ++g) {
    std::vector<int32_t> numbers;
    idlist_read_count(list, g);
    int32_t n = 0;
    while (idlist_read(list, &n)) numbers.push_back(n);
    out.push_back(numbers);
  }
  idlist_read_end(list);
  return out;
}

std::array<uint8_t, kIdlTermsSize> LayerPenTerms(std::initializer_list<std::array<int16_t, 3>> rows) {
  std::array<uint8_t, kIdlTermsSize> b{};
  int i = 0;
  for (const auto& r : rows) std::memcpy(&b[kIdlLayPenTable + 6 * i++], r.data(), 6);
  b[kIdlLayPenCount] = static_cast<uint8_t>(i);
  return b;
}

struct SampleDrawing {
  IdlTempDir dir;
  std::string drawing = dir.File("KINDS.DRW");
  std::string idl = dir.File("KINDS.IDL");
  SampleDrawing() {
    DrawDbDrawing d;
    DrawDb_BuildKindsSample(&d);
    std::string error;
    EXPECT_TRUE(DrawDb_Save(drawing, d, &error)) << error;
  }
};

// The sample: layer 1 holds kinds 1-3, 5-7, 8, 10-12, the fill's members
// (13-16), both faces (21, 22), the spline and clothoid (23, 24) and a
// loaded-not-drawn line (27); texts (7, 8) use pen 2, the rest pen 1; the
// circle (4), mark (9) and symbol (25) lie on layers 32766, 0 and 32767;
// groups (17, 18), kinds 14/15 (19, 20) and the image (26) are not sorted.
const std::vector<int32_t> kPenOne = {1, 2, 3, 5, 6, 10, 11, 12, 13, 14, 15, 16, 23, 24, 27};

// A large drawing is walked in two halves at once: each group still lists
// its elements whole and in drawing order, across the halves' seam (texts,
// every sixth element, are pen 2, the rest pen 1).
TEST(IdlSort, ALargeDrawingSortsWholeAndInDrawingOrder) {
  IdlTempDir dir;
  const std::string drawing = dir.File("BIG.DRW"), idl = dir.File("BIG.IDL");
  constexpr int kCount = 100001;
  ASSERT_TRUE(Drv_WriteGeneratedDrawing(drawing, kCount));
  const auto terms = LayerPenTerms({{1, 2, 5}, {1, 0, 3}});
  std::vector<int32_t> texts, rest;
  for (int32_t p = 1; p <= kCount; ++p) ((p - 1) % 6 == 5 ? texts : rest).push_back(p);
  for (int pen_sort = 0; pen_sort < 2; ++pen_sort) {
    SCOPED_TRACE(pen_sort ? "pen sort" : "raster sort");
    ASSERT_EQ(pen_sort ? Idl_PenSort(drawing.c_str(), idl.c_str(), terms.data())
                       : Idl_RasterPenSort(drawing.c_str(), idl.c_str(), terms.data()),
              0);
    Groups g = ReadAll(idl);
    ASSERT_EQ(g.size(), 50u);
    EXPECT_TRUE(g[2] == rest) << g[2].size();
    EXPECT_TRUE(g[4] == texts) << g[4].size();
    for (int i = 0; i < 50; ++i)
      if (i != 2 && i != 4) { EXPECT_TRUE(g[i].empty()) << "group " << i + 1; }
  }
}

TEST(IdlSort, RasterSortOfTheSampleByGroup) {
  SampleDrawing s;
  const auto terms = LayerPenTerms({{1, 2, 5}, {1, 0, 3}, {0, 0, 0}});
  ASSERT_EQ(Idl_RasterPenSort(s.drawing.c_str(), s.idl.c_str(), terms.data()), 0);
  Groups g = ReadAll(s.idl);
  ASSERT_EQ(g.size(), 50u);
  std::vector<int32_t> three = {1, 2, 3, 5, 6, 10, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 27};
  EXPECT_EQ(g[2], three);
  EXPECT_EQ(g[4], (std::vector<int32_t>{7, 8}));
  for (int i = 0; i < 50; ++i) {
    if (i == 2 || i == 4) continue;
    EXPECT_TRUE(g[i].empty()) << "group " << i + 1;
  }
}

TEST(IdlSort, UnrankedGoToGroupFiftyOnlyInTheRasterSort) {
  SampleDrawing s;
  // Pen 2 ranks 4; pen 1 and the faces' layer have no row.
  const auto terms = LayerPenTerms({{0, 2, 4}});
  ASSERT_EQ(Idl_RasterPenSort(s.drawing.c_str(), s.idl.c_str(), terms.data()), 0);
  Groups g = ReadAll(s.idl);
  EXPECT_EQ(g[3], (std::vector<int32_t>{7, 8}));
  std::vector<int32_t> rest = {1, 2, 3, 5, 6, 10, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 27};
  EXPECT_EQ(g[49], rest);

  ASSERT_EQ(Idl_PenSort(s.drawing.c_str(), s.idl.c_str(), terms.data()), 0);
  g = ReadAll(s.idl);
  EXPECT_EQ(g[3], (std::vector<int32_t>{7, 8}));
  EXPECT_TRUE(g[49].empty());
}

TEST(IdlSort, PenSortRanksFacesByTheirPen) {
  SampleDrawing s;
  // Faces (kind 16) go by pen in the pen tools' sort, by layer in the raster one.
  const auto terms = LayerPenTerms({{0, 1, 2}, {0, 2, 6}});
  ASSERT_EQ(Idl_PenSort(s.drawing.c_str(), s.idl.c_str(), terms.data()), 0);
  Groups g = ReadAll(s.idl);
  std::vector<int32_t> two = kPenOne;
  two.insert(two.begin() + 12, {21, 22});
  EXPECT_EQ(g[1], two);
  EXPECT_EQ(g[5], (std::vector<int32_t>{7, 8}));
}

TEST(IdlSort, ThickSortByPenPropertyWidths) {
  SampleDrawing s;
  // Widths for elements 1..3 only: 50, 25, 50.
  std::string ppp;
  for (uint16_t w : {50, 25, 50}) {
    char e[8] = {1, 2, 3, 0, static_cast<char>(w & 0xFF), static_cast<char>(w >> 8), 0, 0};
    ppp.append(e, 8);
  }
  IdlWriteBytes(s.dir.File("KINDS.PPP"), ppp);
  const auto terms = LayerPenTerms({});
  ASSERT_EQ(Idl_ThickPenSort(s.drawing.c_str(), s.idl.c_str(), terms.data()), 0);
  Groups g = ReadAll(s.idl);
  EXPECT_EQ(g[0], std::vector<int32_t>{2});
  EXPECT_EQ(g[1], (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(g[49].size(), 16u);  // the other sortable elements
}

TEST(IdlSort, FailuresAreCodes) {
  SampleDrawing s;
  const auto terms = LayerPenTerms({});
  EXPECT_EQ(Idl_RasterPenSort(s.dir.File("NONE.DRW").c_str(), s.idl.c_str(), terms.data()), kIdlErrDrawing);
  EXPECT_EQ(Idl_RasterPenSort(s.drawing.c_str(), s.idl.c_str(), nullptr), kIdlErrArgs);
  EXPECT_EQ(Idl_RasterPenSort(s.drawing.c_str(), s.dir.File("no/such/X.IDL").c_str(), terms.data()),
            kIdlErrWrite);
}

}  // namespace
