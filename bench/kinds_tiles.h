// KINDS.DRW's drawable records moved as tiles over a large frame: the
// drawings of the renderer's and the raster stage's benchmarks.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"

inline void KindsTile_Shift(DrawDbBytes* r, size_t at, double dx, double dy) {
  double v[2];
  if (at + 16 > r->size()) return;
  std::memcpy(v, r->data() + at, 16);
  v[0] += dx;
  v[1] += dy;
  std::memcpy(r->data() + at, v, 16);
}

// A copy of a drawable record moved by (dx, dy); false for kinds the tiles
// leave out (groups and what refers to them, images, opaque kinds).
inline bool KindsTile_Moved(const DrawDbBytes& in, double dx, double dy, DrawDbBytes* out) {
  *out = in;
  int16_t kind;
  std::memcpy(&kind, in.data(), 2);
  auto pairs = [&](size_t from, size_t step) {
    for (size_t at = from; at + 16 <= out->size(); at += step) KindsTile_Shift(out, at, dx, dy);
  };
  switch (kind) {
    case 1: case 4: case 8: case 9: KindsTile_Shift(out, 8, dx, dy); return true;
    case 2: case 7: KindsTile_Shift(out, 8, dx, dy); KindsTile_Shift(out, 24, dx, dy); return true;
    case 3:
      KindsTile_Shift(out, 8, dx, dy);
      KindsTile_Shift(out, 24, dx, dy);
      KindsTile_Shift(out, 40, dx, dy);
      return true;
    case 5: case 19: KindsTile_Shift(out, 10, dx, dy); return true;
    case 6: case 10: pairs(10, 16); return true;
    case 11: KindsTile_Shift(out, 10, dx, dy); KindsTile_Shift(out, 26, dx, dy); return true;
    case 12:
      KindsTile_Shift(out, 10, dx, dy);
      KindsTile_Shift(out, 26, dx, dy);
      KindsTile_Shift(out, 42, dx, dy);
      return true;
    case 17: pairs(8, 32); return true;
    case 18: KindsTile_Shift(out, 16, dx, dy); KindsTile_Shift(out, 48, dx, dy); return true;
    case 16: {
      int16_t mode;
      std::memcpy(&mode, in.data() + 10, 2);
      if (mode != 4) return false;
      for (size_t at = 60; at + 50 <= out->size(); at += 50) {
        int16_t seg;
        std::memcpy(&seg, out->data() + at, 2);
        KindsTile_Shift(out, at + 2, dx, dy);
        if (seg != 4) KindsTile_Shift(out, at + 18, dx, dy);
        if (seg == 3) KindsTile_Shift(out, at + 34, dx, dy);
      }
      return true;
    }
    default: return false;
  }
}

// `elements` records of the tile laid out tile after tile in a grid of
// `columns`: tile t moved by ((t % columns) x step_x, (t / columns) x step_y).
inline void KindsTile_Lay(const std::vector<DrawDbBytes>& tile, int elements, int columns, double step_x,
                          double step_y, std::vector<DrawDbBytes>* out) {
  out->reserve(out->size() + static_cast<size_t>(elements));
  int laid = 0;
  for (int t = 0; laid < elements && !tile.empty(); ++t)
    for (const DrawDbBytes& r : tile) {
      if (laid >= elements) break;
      DrawDbBytes moved;
      KindsTile_Moved(r, (t % columns) * step_x, (t / columns) * step_y, &moved);
      out->push_back(std::move(moved));
      ++laid;
    }
}

// KINDS.DRW's drawable records that `keep` takes by kind (null: all), as the
// tile; `d` keeps the sample's header, attributes and frame and no element.
inline std::vector<DrawDbBytes> KindsTile_FromSample(DrawDbDrawing* d, bool (*keep)(int kind) = nullptr) {
  DrawDb_BuildKindsSample(d);
  std::vector<DrawDbBytes> tile;
  for (const DrawDbBytes& r : d->records) {
    int16_t kind = 0;
    if (r.size() >= 2) std::memcpy(&kind, r.data(), 2);
    DrawDbBytes moved;
    if (!r.empty() && (!keep || keep(kind)) && KindsTile_Moved(r, 0, 0, &moved)) tile.push_back(r);
  }
  d->records.clear();
  d->holes.clear();
  d->ext_values.clear();
  d->dashes.clear();
  return tile;
}
