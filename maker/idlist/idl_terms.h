// Pen terms of a print condition: which VEK pen (rank 1..50) draws a layer
// and pen. The terms are the print condition's 1024-byte pen block (print
// condition offset 762); this library reads it at its fixed offsets so that
// it needs nothing above the platform.
#pragma once

#include <cstdint>

constexpr int kIdlTermsSize = 1024;
// Offsets inside the pen block.
constexpr int kIdlOldCount = 365;       // u8, old pen table entries
constexpr int kIdlOldTable = 366;       // 50 x {i16 pen, i16 VEK pen}
constexpr int kIdlLayPenCount = 566;    // u8, layer-and-pen entries
constexpr int kIdlLayPenTable = 567;    // 50 x {i16 layer, i16 pen, i16 VEK pen}
constexpr int kIdlPenGroups = 904;      // u8, non-zero: VEK pens 11..50 in use
constexpr int kIdlTableMax = 50;
constexpr int kIdlRankMax = 50;

// The rank of an element's layer and pen: the most specific layer-and-pen
// row among (layer, pen), (layer, 0), (0, pen), (0, 0), the first in table
// order; else the old table's entry for the pen (then pen 0); else, when
// both tables hold no entry, the pen itself. VEK pen 0 (not drawn), no
// match or a value outside 1..50 give -1. Entries of VEK pen -1 are ignored.
int Idl_RankTermsLayPenNo(const void* terms, int layer, int pen);
// The rank of a layer alone (faces): (layer, 0), then (0, 0); 1 when the
// tables hold no entry; else -1 (also for VEK pen 0).
int Idl_RankTermsLayNo(const void* terms, int layer);
// As Idl_RankTermsLayNo, with rows of VEK pen 0 passed over: 1 when no
// entry is left.
int Idl_RankTermsLayNo2(const void* terms, int layer);
// 1 when the rank can be output on the sheet: 1..10, or 1..50 with pen
// groups; else 0.
int Idl_RankTermsLayPenCheck(const void* terms, int rank);
int Idl_RankTermsLayCheck(const void* terms, int rank);
int Idl_RankTermsLayCheck2(const void* terms, int rank);
