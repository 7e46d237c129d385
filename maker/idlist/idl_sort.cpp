#include "maker/idlist/idl_sort.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "maker/drawdb/reader.h"
#include "maker/idlist/idl_terms.h"
#include "maker/idlist/idlist_file.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/text.h"

namespace {

int16_t I16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

bool Sortable(int kind, int layer) {
  return layer >= 1 && layer <= 999 && ((kind >= 1 && kind <= 12) || (kind >= 16 && kind <= 19));
}

// Pens of attributes by number, one table per reader class, read once each:
// drawings share few attributes among many elements.
class PenCache {
 public:
  explicit PenCache(DBCB* dbcb) : dbcb_(dbcb) {}
  int PenOf(int kind, int16_t attribute) {
    int cls = kind == 1 ? 0 : kind == 9 ? 2 : (kind == 7 || kind == 8 || kind == 19) ? 1 : 3;
    if (attribute < 0) return Read(cls, attribute);
    auto& table = tables_[cls];
    if (table.empty()) table.assign(32768, kUnread);
    int& slot = table[attribute];
    if (slot == kUnread) slot = Read(cls, attribute);
    return slot;
  }

 private:
  static constexpr int kUnread = -32769;
  int Read(int cls, int16_t number) {
    int16_t pen = 0, b = 0;
    double d[3] = {0, 0, 0};
    switch (cls) {
      case 0: OGET_ATT_PNT(dbcb_, number, &pen); break;
      case 1: OGET_ATT_SYMB(dbcb_, number, &pen, &b, d); break;
      case 2: OGET_ATT_MARK(dbcb_, number, &pen, &b, d); break;
      default: OGET_ATT_LINE(dbcb_, number, &pen, &b, d); break;
    }
    return pen;
  }
  DBCB* dbcb_;
  std::array<std::vector<int>, 4> tables_;
};

// The rank of the last layer and pen asked: the terms stay the same for a
// whole sort and most elements ask what the one before them asked (each
// ask reads the terms' tables afresh).
class LastRank {
 public:
  explicit LastRank(const void* terms) : terms_(terms) {}
  int LayerPen(int layer, int pen) {
    if (!valid_ || face_ || layer != layer_ || pen != pen_) {
      rank_ = Idl_RankTermsLayPenNo(terms_, layer, pen);
      valid_ = true;
      face_ = false;
      layer_ = layer;
      pen_ = pen;
    }
    return rank_;
  }
  // Fills rank by their layer alone.
  int FaceLayer(int layer) {
    if (!valid_ || !face_ || layer != layer_) {
      rank_ = Idl_RankTermsLayNo2(terms_, layer);
      valid_ = true;
      face_ = true;
      layer_ = layer;
    }
    return rank_;
  }

 private:
  const void* terms_;
  bool valid_ = false, face_ = false;
  int layer_ = 0, pen_ = 0, rank_ = 0;
};

// One sortable element as the walk met it.
struct Element {
  int32_t number;
  int kind;
  int layer;
  int16_t attribute;
};

// Walks the drawing and calls group(element, pen cache) for every sortable
// element: its group 1..50, or 0 to leave it out.
template <class GroupOf>
int SortInto(const char* drawing, const char* idl_path, GroupOf group_of) {
  if (!drawing || !idl_path) return kIdlErrArgs;
  DBCB dbcb{};
  ODBX_DLL_INIT(&dbcb);
  if (ODB_OPEN_LONG(&dbcb, drawing) != 0) return kIdlErrDrawing;
  std::vector<std::vector<int32_t>> groups(kIdlGroups);
  // The kind, layer and attribute lead each record: the rest is not copied.
  uint8_t record[8];
  PenCache pens(&dbcb);
  ODB_HEAD(&dbcb);
  int32_t number = 0;
  while (ODB_RTN(&dbcb, &number) == 0) {
    int got = ODB_GET(&dbcb, record, sizeof record);
    if (got >= 8) {
      Element e{number, std::abs(I16(record)), I16(record + 2), I16(record + 6)};
      if (Sortable(e.kind, e.layer)) {
        int g = group_of(e, pens);
        if (g >= 1 && g <= kIdlGroups) groups[g - 1].push_back(number);
      }
    }
    ODB_SKP(&dbcb);
  }
  ODB_CLOSE(&dbcb);
  ODBX_DLL_FIN(&dbcb);
  return Idl_WriteFile(idl_path, groups) == 0 ? 0 : kIdlErrWrite;
}

// The path with its extension replaced (or added): a dot after the last
// separator, trail bytes of double-byte characters not taken for either.
std::string ChangeExt(const char* path, const char* ext) {
  std::string p = path;
  size_t dot = std::string::npos;
  for (size_t i = 0; i < p.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (Kernel_IsLeadByte(c) && i + 1 < p.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') dot = std::string::npos;
    if (c == '.') dot = i;
  }
  if (dot != std::string::npos) p.resize(dot);
  return p + ext;
}

// Widths (1/100 mm) of the pen property file by element number (index 0 is
// element 1); empty when there is none.
std::vector<int> ReadWidths(const char* drawing) {
  std::vector<int> widths;
  std::string path = ChangeExt(drawing, ".PPP");
  FILE* f = crt_fopen(path.c_str(), "rb");
  if (!f) return widths;
  uint8_t entry[8];
  while (std::fread(entry, 1, 8, f) == 8) widths.push_back(static_cast<uint16_t>(entry[4] | entry[5] << 8));
  std::fclose(f);
  return widths;
}

}  // namespace

int Idl_RasterPenSort(const char* drawing, const char* idl_path, const void* terms) {
  if (!terms) return kIdlErrArgs;
  LastRank ranks(terms);
  return SortInto(drawing, idl_path, [&ranks](const Element& e, PenCache& pens) {
    int rank = e.kind == 16 ? ranks.FaceLayer(e.layer) : ranks.LayerPen(e.layer, pens.PenOf(e.kind, e.attribute));
    return rank >= 1 && rank <= kIdlGroups ? rank : kIdlGroups;
  });
}

int Idl_PenSort(const char* drawing, const char* idl_path, const void* terms) {
  if (!terms) return kIdlErrArgs;
  LastRank ranks(terms);
  return SortInto(drawing, idl_path, [&ranks](const Element& e, PenCache& pens) {
    return ranks.LayerPen(e.layer, pens.PenOf(e.kind, e.attribute));
  });
}

int Idl_ThickPenSort(const char* drawing, const char* idl_path, const void* terms) {
  if (!terms || !drawing) return kIdlErrArgs;
  std::vector<int> widths = ReadWidths(drawing);
  std::vector<int> distinct = widths;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  return SortInto(drawing, idl_path, [&](const Element& e, PenCache&) {
    if (e.number < 1 || static_cast<size_t>(e.number) > widths.size()) return kIdlGroups;
    auto at = std::lower_bound(distinct.begin(), distinct.end(), widths[e.number - 1]);
    int g = static_cast<int>(at - distinct.begin()) + 1;
    return g < kIdlGroups ? g : kIdlGroups;
  });
}
