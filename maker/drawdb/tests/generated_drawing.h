// A drawing of many generated elements (lines, polylines, arcs, circles,
// points, texts; solid, on layer 1) on an A1 frame, for the tests of long
// sheets (a print that lasts, a stop inside it) and the page-script
// benchmark. Header-only: the benchmark includes it too.
#pragma once

#include <cstdint>
#include <string>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "maker/drawdb/records.h"

// Writes the drawing to path (a Windows text or a native path). With a
// metafile path, element 1 pastes it (60 x 40 mm at 20, 20 mm). False when
// it cannot be saved.
inline bool Drv_WriteGeneratedDrawing(const std::string& path, int count, const std::string& metafile = "") {
  using RB = DrawDbRecordBuilder;
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 841, 594);
  const int16_t a_point = DrawDb_RegisterAttr(&d, kAttrPoint, 1, 0, nullptr);
  const int16_t a_line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, nullptr);
  double h[3] = {3.0, 0, 0};
  const int16_t a_text = DrawDb_RegisterAttr(&d, kAttrText, 2, 0, reinterpret_cast<uint8_t*>(h));
  if (!metafile.empty()) {
    // The paste record: position (1/100 mm), whole image, clip, no two
    // colours, placed height and width (mm), angle, path.
    RB p(20, 1, 0, 0);
    p.I32(2000).I32(2000).I16(-1).Zeros(16).Zeros(8).Zeros(4).F64(40).F64(60).F64(0).Field(metafile, 257);
    DrawDb_Append(&d, p.Bytes());
    DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 1);
  }
  for (int i = 0; i < count; ++i) {
    const double x = double((i * 7919L) % 80000) / 100, y = double((i * 104729L) % 56000) / 100;
    switch (i % 6) {
      case 0: DrawDb_Append(&d, RB(2, 1, 1, a_line).F64(x).F64(y).F64(x + 15).F64(y - 7).Bytes()); break;
      case 1:
        DrawDb_Append(&d, RB(6, 1, 1, a_line).I16(0).F64(x).F64(y).F64(x + 10).F64(y).F64(x + 10).F64(y + 10)
                              .F64(x + 20).F64(y + 5).Bytes());
        break;
      case 2: DrawDb_Append(&d, RB(3, 1, 1, a_line).F64(x).F64(y).F64(x + 5).F64(y + 5).F64(x + 10).F64(y).Bytes()); break;
      case 3: DrawDb_Append(&d, RB(4, 1, 1, a_line).F64(x).F64(y).F64(4).Bytes()); break;
      case 4: DrawDb_Append(&d, RB(1, 1, 1, a_point).F64(x).F64(y).Bytes()); break;
      default:
        DrawDb_Append(&d, RB(7, 1, 1, a_text).F64(x).F64(y).F64(x + 12).F64(y).F64(0).Text("A12").Bytes());
        break;
    }
  }
  std::string error;
  return DrawDb_Save(path, d, &error);
}
