/*
 * Ranks layers and pens by copying the raw pen block's two tables into a Terms value on every call
 * and then searching them. The layer-and-pen search tries four keys, from most to least specific,
 * then falls back to the old pen table. When both tables are empty, the pen itself is the rank.
 * Every found value passes through Checked, so anything outside 1..50 becomes -1. The three check
 * functions share one range test on the pen-groups byte.
 */
#include "maker/idlist/idl_terms.h"

#include <algorithm>
#include <cstring>

namespace {

struct LayPenRow {
  int layer, pen, vek;
};
struct OldRow {
  int pen, vek;
};

int16_t TermI16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The usable rows of both tables (counts clamped to 50, VEK pen -1 rows
// dropped; with skip_zero rows of VEK pen 0 too).
struct Terms {
  LayPenRow lay[kIdlTableMax];
  int lay_count = 0;
  OldRow old[kIdlTableMax];
  int old_count = 0;
  bool Empty() const { return lay_count == 0 && old_count == 0; }
};

Terms ReadTerms(const void* terms, bool skip_zero) {
  Terms t;
  if (!terms) return t;
  const auto* b = static_cast<const uint8_t*>(terms);
  // The count byte is clamped to 50 so that rows are never read past the table. Rows are 6 bytes
  // from offset 567, so row 2 starts at 579.
  int lay_n = std::min<int>(b[kIdlLayPenCount], kIdlTableMax);
  for (int i = 0; i < lay_n; ++i) {
    const uint8_t* e = b + kIdlLayPenTable + 6 * i;
    LayPenRow r{TermI16(e), TermI16(e + 2), TermI16(e + 4)};
    // Dropping a row here lets a later row with the same key answer instead.
    if (r.vek == -1 || (skip_zero && r.vek == 0)) continue;
    t.lay[t.lay_count++] = r;
  }
  int old_n = std::min<int>(b[kIdlOldCount], kIdlTableMax);
  for (int i = 0; i < old_n; ++i) {
    const uint8_t* e = b + kIdlOldTable + 4 * i;
    OldRow r{TermI16(e), TermI16(e + 2)};
    if (r.vek == -1 || (skip_zero && r.vek == 0)) continue;
    t.old[t.old_count++] = r;
  }
  return t;
}

int Checked(int vek) { return vek >= 1 && vek <= kIdlRankMax ? vek : -1; }

// The first layer-and-pen row matching (layer, pen) exactly; null for none.
const LayPenRow* FindLayPen(const Terms& t, int layer, int pen) {
  for (int i = 0; i < t.lay_count; ++i)
    if (t.lay[i].layer == layer && t.lay[i].pen == pen) return &t.lay[i];
  return nullptr;
}

int LayerRank(const Terms& t, int layer) {
  if (t.Empty()) return 1;
  const LayPenRow* r = FindLayPen(t, layer, 0);
  if (!r) r = FindLayPen(t, 0, 0);
  return r ? Checked(r->vek) : -1;
}

int RankCheck(const void* terms, int rank) {
  int top = 10;
  // Without a pen block, or with byte 904 at zero, only ranks 1..10 pass; rank 11, for example,
  // gives 0.
  if (terms && static_cast<const uint8_t*>(terms)[kIdlPenGroups] != 0) top = kIdlRankMax;
  return rank >= 1 && rank <= top ? 1 : 0;
}

}  // namespace

int Idl_RankTermsLayPenNo(const void* terms, int layer, int pen) {
  Terms t = ReadTerms(terms, false);
  // With both tables empty, the element's own pen is its rank, still limited to 1..50.
  if (t.Empty()) return Checked(pen);
  // A zero in a row means every layer or every pen: exact rows win.
  const int tries[4][2] = {{layer, pen}, {layer, 0}, {0, pen}, {0, 0}};
  for (const auto& k : tries)
    if (const LayPenRow* r = FindLayPen(t, k[0], k[1])) return Checked(r->vek);
  for (int want : {pen, 0})
    for (int i = 0; i < t.old_count; ++i)
      if (t.old[i].pen == want) return Checked(t.old[i].vek);
  return -1;
}

int Idl_RankTermsLayNo(const void* terms, int layer) { return LayerRank(ReadTerms(terms, false), layer); }

int Idl_RankTermsLayNo2(const void* terms, int layer) { return LayerRank(ReadTerms(terms, true), layer); }

int Idl_RankTermsLayPenCheck(const void* terms, int rank) { return RankCheck(terms, rank); }
int Idl_RankTermsLayCheck(const void* terms, int rank) { return RankCheck(terms, rank); }
int Idl_RankTermsLayCheck2(const void* terms, int rank) { return RankCheck(terms, rank); }
