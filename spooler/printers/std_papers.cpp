/*
 * Looks up standard A and B paper sizes, finds the table paper that holds a size with the least
 * margin, and turns a material code into a fixed-width name. Each call scans a constant table
 * linearly. No call keeps state or changes anything between calls.
 */
#include "spooler/printers/std_papers.h"

#include <cstring>

namespace {

struct StdPaper {
  // Whole millimetres, with the short side first.
  int code, shortSide, longSide;
};
constexpr StdPaper kPapers[] = {
    {256, 841, 1189}, {257, 594, 841},  {258, 420, 594},  {259, 297, 420}, {260, 210, 297},
    {261, 148, 210},  {262, 105, 148},  {512, 1030, 1456}, {513, 728, 1030}, {514, 515, 728},
    {515, 364, 515},  {516, 257, 364},  {517, 182, 257},  {518, 128, 182},
};

struct Material {
  int code;
  const char* name;
};
// A code not in this table, such as 5, gives a name of blanks only.
constexpr Material kMaterials[] = {
    {-1, "設定不可"},
    {0, "その他"},
    {1, "フィルム（サンド加工）"},
    {2, "フィルム（ケミカル加工）"},
    {3, "フィルム（白地）"},
    {4, "光沢紙"},
    {6, "普通紙"},
    {7, "上質紙（カラー）"},
    {8, "上質紙（プロカラー）"},
    {9, "専用コート紙"},
    {10, "コート紙"},
    {11, "トレーシングペーパー"},
    {16, "感熱紙（高品位）"},
    {17, "感熱紙（フィルム）"},
    {18, "感熱紙（普通）"},
    {21, "アルミケント"},
    {25, "和紙"},
    {27, "ベラム紙"},
    {31, "スクライブ"},
    {36, "ピール紙(シール、粘着紙)"},
    {41, "第二原図"},
    {46, "青焼き"},
    {51, "ＯＨＰ用紙"},
    {56, "専用紙"},
};

}  // namespace

int VekPrn_StdPaperSizeMm(int code, int landscape, int* width, int* height) {
  for (const StdPaper& p : kPapers) {
    if (p.code != code) continue;
    // A nonzero landscape swaps the sides: 259 gives 420 x 297.
    if (width) *width = landscape ? p.longSide : p.shortSide;
    if (height) *height = landscape ? p.shortSide : p.longSide;
    return 0;
  }
  if (width) *width = 0;
  if (height) *height = 0;
  return -9599;
}

int VekPrn_StdPaperFit(int width, int height, int* code, int* landscape) {
  // s and l ignore orientation: 300 x 220 gives s 220 and l 300.
  const int s = width < height ? width : height, l = width < height ? height : width;
  const StdPaper* best = nullptr;
  const StdPaper* largest = &kPapers[0];
  int best_waste = 0;
  for (const StdPaper& p : kPapers) {
    // The largest paper is found over all entries, before the fit test, so it is known even when
    // nothing fits; that is B0 (1030 x 1456), not the first entry A0.
    if (p.shortSide * p.longSide > largest->shortSide * largest->longSide) largest = &p;
    if (s > p.shortSide || l > p.longSide) continue;
    // For 300 x 220, B4 (257 x 364) wastes 37 + 64 = 101 and A3 (297 x 420) wastes 77 + 120 = 197,
    // so B4 wins.
    const int waste = (p.shortSide - s) + (p.longSide - l);
    // A strict < keeps the first of equal wastes in table order.
    if (!best || waste < best_waste) {
      best = &p;
      best_waste = waste;
    }
  }
  if (code) *code = best ? best->code : largest->code;
  // Follows the given size whether or not a paper fits; a square gives 0.
  if (landscape) *landscape = width > height ? 1 : 0;
  return best ? 0 : -9598;
}

void VekPrn_PaperMaterialName(int code, char* out) {
  if (!out) return;
  // Blanks and the terminating zero are written before the search, so an unknown code gives 24
  // blanks.
  std::memset(out, ' ', kVekPrnMaterialNameSize - 1);
  out[kVekPrnMaterialNameSize - 1] = '\0';
  for (const Material& m : kMaterials) {
    if (m.code != code) continue;
    const size_t n = std::strlen(m.name);
    // At most 24 bytes are copied without a zero, so the blanks after a shorter name remain and a
    // longer name is cut to 24 bytes.
    std::memcpy(out, m.name, n < kVekPrnMaterialNameSize - 1 ? n : kVekPrnMaterialNameSize - 1);
    return;
  }
}
