// Object queries: groups by name and by member, the next element of a kind,
// the layer and pen list of request 407, and the element searches by area.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "maker/drawdb/pen_class.h"
#include "maker/drawdb/records.h"
#include "outside/dbserve/dbsv_bounds.h"
#include "outside/dbserve/dbsv_state.h"

using namespace dbsv;

namespace {

int16_t kindOf(const DrawDbBytes& r) {
  if (r.size() < 2) return 0;
  int16_t k;
  std::memcpy(&k, r.data(), 2);
  return k;
}

int16_t recordI16(const DrawDbBytes& r, size_t at) {
  int16_t v = 0;
  DrawDb_RecI16(r, at, &v);
  return v;
}

// The pen of an element's attribute (head offset 6), by the class its kind
// reads; 0 for kinds without a pen or an attribute of another class.
int16_t penOf(const DrawDbDrawing& d, const DrawDbBytes& r) {
  const uint8_t cls = DrawDb_PenAttrClass(kindOf(r));
  const DrawDbAttr* a = cls ? DrawDb_FindAttr(d, recordI16(r, 6)) : nullptr;
  return a && a->cls == cls ? a->v1 : 0;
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

// A search shape: a rectangle by its corners or a circle.
struct Shape {
  bool valid = false;
  bool circle = false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // rectangle
  double cx = 0, cy = 0, r = 0;           // circle
};

Shape circleShape(double x, double y, double r) {
  Shape s;
  s.circle = true;
  s.cx = x;
  s.cy = y;
  s.r = std::fabs(r);
  s.valid = std::isfinite(x) && std::isfinite(y) && std::isfinite(r);
  return s;
}

// The 42-byte region: form word, then the doubles.
Shape regionShape(const DbsvBlock& b, size_t at) {
  int16_t form = i16(b, at);
  double v[4] = {f64(b, at + 2), f64(b, at + 10), f64(b, at + 18), f64(b, at + 26)};
  if (form == 1) return circleShape(v[0], v[1], v[2]);
  Shape s;
  if (form != 0) return s;
  for (double x : v)
    if (!std::isfinite(x)) return s;
  // A negative width or height still names the same rectangle.
  s.x1 = std::min(v[0], v[0] + v[2]);
  s.x2 = std::max(v[0], v[0] + v[2]);
  s.y1 = std::min(v[1], v[1] + v[3]);
  s.y2 = std::max(v[1], v[1] + v[3]);
  s.valid = true;
  return s;
}

// Reflected about the vertical centre line of the frame (rectangle A), for
// the back side of a sheet.
Shape mirrored(const DrawDbDrawing& d, Shape s) {
  double axis = DrawDb_HeaderF64(d, drawdb_hdr::kRectA) + DrawDb_HeaderF64(d, drawdb_hdr::kRectA + 16);
  if (!std::isfinite(axis)) {
    s.valid = false;
    return s;
  }
  if (s.circle) {
    s.cx = axis - s.cx;
  } else {
    double x1 = axis - s.x2, x2 = axis - s.x1;
    s.x1 = x1;
    s.x2 = x2;
  }
  return s;
}

bool touches(const Shape& s, const DbsvBox& box) {
  if (!s.circle) return box.x2 >= s.x1 && box.x1 <= s.x2 && box.y2 >= s.y1 && box.y1 <= s.y2;
  double dx = std::max({box.x1 - s.cx, 0.0, s.cx - box.x2});
  double dy = std::max({box.y1 - s.cy, 0.0, s.cy - box.y2});
  return dx * dx + dy * dy <= s.r * s.r;
}

// Runs a search into the open's state; the first hit, -1 none. The first
// hit counts as handed out.
int32_t startSearch(DbsvOpen& o, const Shape& s) {
  const DrawDbDrawing& d = o.file->draw;
  DbsvSearch& st = o.search;
  st.hits.clear();
  st.active = true;
  if (s.valid) {
    const int32_t total = DrawDb_ElementCount(d);
    for (int32_t e = 1; e <= total; ++e) {
      DbsvBox box;
      if (Dbsv_ElementBox(d, e, &box) && touches(s, box)) st.hits.push_back(e);
    }
  }
  st.next = st.hits.empty() ? 0 : 1;
  return st.hits.empty() ? -1 : st.hits[0];
}

}  // namespace

bool Dbsv_SearchRequest(DbsvServer&, DbsvOpen& o, DbsvBlock& b, std::vector<uint8_t>* lead) {
  const int16_t code = i16(b, kCode);
  const DrawDbDrawing& d = o.file->draw;
  const int32_t total = DrawDb_ElementCount(d);
  switch (code) {
    case 407: {
      // After the last number handed out: at most 99 numbers fit the block.
      // The packet before the block names each element's layer and pen,
      // so a client lists a drawing's pairs without asking per element.
      int32_t after = i32(b, 332);
      std::memset(b.data() + 340, 0, kDbsvBlockSize - 340);
      std::array<uint8_t, kDbsvLayerPenPacket> pairs{};
      int16_t n = 0;
      for (int32_t e = std::max(after, 0) + 1; e <= total && n < 99; ++e) {
        const DrawDbBytes* r = DrawDb_Record(d, e);
        if (!r || r->size() < 8) continue;
        put<int32_t>(b, 342 + 4 * n, e);
        const int16_t layer_pen[2] = {recordI16(*r, 2), penOf(d, *r)};
        std::memcpy(pairs.data() + 4 * n, layer_pen, 4);
        ++n;
      }
      if (lead) lead->assign(pairs.begin(), pairs.end());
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
    case 409:
    case 416: {
      Shape s = circleShape(f64(b, 290), f64(b, 298), f64(b, 306));
      if (code == 416) s = mirrored(d, s);
      put<int32_t>(b, 314, startSearch(o, s));
      return true;
    }
    case 411:
    case 415:
    case 421:
    case 422: {
      Shape s = regionShape(b, 290);
      if (code == 422) s = mirrored(d, s);
      put<int32_t>(b, 332, startSearch(o, s));
      return true;
    }
    case 408: {
      // Without a search on this open the condition starts one, from its
      // first hit.
      if (!o.search.active) {
        startSearch(o, regionShape(b, 290));
        o.search.next = 0;
      }
      DbsvSearch& st = o.search;
      std::memset(b.data() + 336, 0, kDbsvBlockSize - 336);
      int16_t n = 0;
      while (n < 100 && st.next < st.hits.size()) put<int32_t>(b, 338 + 4 * n++, st.hits[st.next++]);
      if (n < 100) put<int32_t>(b, 338 + 4 * n++, -1);
      put<int16_t>(b, 336, n);
      return true;
    }
    default:
      return false;
  }
}
