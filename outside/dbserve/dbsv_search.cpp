// Object queries: groups by name and by member, the next element of a kind,
// the layer and pen list of request 407.
#include <cstdlib>
#include <cstring>

#include "outside/dbserve/dbsv_state.h"

using namespace dbsv;

namespace {

int16_t kindOf(const DrawDbBytes& r) {
  if (r.size() < 2) return 0;
  int16_t k;
  std::memcpy(&k, r.data(), 2);
  return k;
}

// Kind-13 records: name at +4 (16 bytes), members as i32 from +60.
bool groupHolds(const DrawDbBytes& r, int32_t element) {
  for (size_t at = 60; at + 4 <= r.size(); at += 4) {
    int32_t m;
    std::memcpy(&m, r.data() + at, 4);
    if (m == element) return true;
  }
  return false;
}

}  // namespace

bool Dbsv_SearchRequest(DbsvServer&, DbsvOpen& o, DbsvBlock& b) {
  const int16_t code = i16(b, kCode);
  const DrawDbDrawing& d = o.file->draw;
  const int32_t total = DrawDb_ElementCount(d);
  switch (code) {
    case 407: {
      // After the last number handed out: at most 99 numbers fit the block.
      int32_t after = i32(b, 332);
      std::memset(b.data() + 340, 0, kDbsvBlockSize - 340);
      int16_t n = 0;
      for (int32_t e = std::max(after, 0) + 1; e <= total && n < 99; ++e) {
        const DrawDbBytes* r = DrawDb_Record(d, e);
        if (!r || r->size() < 8) continue;
        put<int32_t>(b, 342 + 4 * n, e);
        ++n;
      }
      if (n < 99) put<int32_t>(b, 342 + 4 * n, -1);
      put<int16_t>(b, 340, n);
      return true;
    }
    case 413:
    case 414: {
      int32_t element = i32(b, 290);
      int32_t from = code == 414 ? std::max(i32(b, 294), 0) + 1 : 1;
      put<int32_t>(b, 294, -1);
      for (int32_t e = from; e <= total; ++e) {
        const DrawDbBytes* r = DrawDb_Record(d, e);
        if (r && std::abs(kindOf(*r)) == 13 && groupHolds(*r, element)) {
          put<int32_t>(b, 294, e);
          break;
        }
      }
      return true;
    }
    case 417: {
      std::string name;
      put<int32_t>(b, 307, -1);
      if (!getPascal(b, 290, 17, &name)) return true;
      name.resize(16, ' ');
      for (int32_t e = 1; e <= total; ++e) {
        const DrawDbBytes* r = DrawDb_Record(d, e);
        if (r && r->size() >= 20 && std::abs(kindOf(*r)) == 13) {
          std::string have(reinterpret_cast<const char*>(r->data() + 4), 16);
          if (have == name) {
            put<int32_t>(b, 307, e);
            break;
          }
        }
      }
      return true;
    }
    case 432: {
      int32_t start = i32(b, 290);
      uint16_t kind = u16(b, 306);
      put<int32_t>(b, 294, 0);
      put<int32_t>(b, 298, 0);
      put<int32_t>(b, 302, -1);
      for (int32_t e = std::max(start, 0) + 1; e <= total; ++e) {
        const DrawDbBytes* r = DrawDb_Record(d, e);
        if (r && r->size() >= 2 && static_cast<uint16_t>(std::abs(kindOf(*r))) == kind) {
          put<int32_t>(b, 302, e);
          break;
        }
      }
      put<uint16_t>(b, 306, 0);
      return true;
    }
    default:
      return false;
  }
}
