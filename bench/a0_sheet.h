// What the raster benchmarks share: an A0 frame covered by tiles of
// KINDS.DRW's records, and the monitor renderer opening a drawing and
// rendering it into a DIB section of a raster's size, the work they are
// measured against.
#pragma once

#include <time.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench/kinds_tiles.h"
#include "drawlib/mem_dc.h"
#include "drawlib/render/renderer.h"

constexpr double kA0SheetWidth = 1189, kA0SheetHeight = 841;

inline double A0Sheet_Now() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// `elements` records of the kinds `keep` takes, tiles of the 420 x 297
// sample overlapping to cover the A0 frame, into the drawing's records.
inline void A0Sheet_LayTiles(DrawDbDrawing* d, int elements, bool (*keep)(int kind)) {
  const std::vector<DrawDbBytes> tile = KindsTile_FromSample(d, keep);
  const int tiles = (elements + int(tile.size()) - 1) / int(tile.size());
  const int columns = int(std::ceil(std::sqrt(tiles * kA0SheetWidth / kA0SheetHeight)));
  const int rows = (tiles + columns - 1) / columns;
  const double step_x = (kA0SheetWidth - 420) / std::max(columns - 1, 1);
  const double step_y = (kA0SheetHeight - 297) / std::max(rows - 1, 1);
  KindsTile_Lay(tile, elements, columns, step_x, step_y, &d->records);
}

// Seconds of MonDraw_Open and MonDraw_Render of the whole A0 frame into
// width x height pixels (MonDraw_Init done by the caller).
inline double A0Sheet_RenderSeconds(const std::string& drawing, int width, int height) {
  const double t0 = A0Sheet_Now();
  MonDrawHandle h = MonDraw_Open(drawing.c_str(), 0, 0, 1);
  HDC dc = 0;
  HBITMAP bitmap = 0;
  MonDraw_Render(h, 0, 0, kA0SheetWidth, kA0SheetHeight, width, height, &dc, &bitmap);
  MonDraw_Close(h);
  const double t = A0Sheet_Now() - t0;
  Dib_DeleteMemDC(dc, bitmap);
  return t;
}
