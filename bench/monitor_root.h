// A suite root with the monitor's fonts and fill patterns and a drawing of
// short random lines in pen 1 on a 1000 x 700 frame, for the benchmarks that
// show a large drawing in the monitor.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "drawlib/paint_writer.h"
#include "drawlib/str_font_writer.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/settings/settings.h"
#include "toolframe/tests/scratch_root.h"

// The steps run in order and the first failure returns false: a kanji font of 400 box records in
// the folder VekIni_GetFontDir gives, a pattern file of density 50, the font list, then the
// drawing.
inline bool BenchMonitor_MakeRoot(const tftest::ScratchRoot& root, const std::string& name, int elements,
                                  std::string* drawing) {
  char fonts[MAX_PATH] = "";
  VekIni_GetFontDir(fonts);
  std::filesystem::create_directories(root.dir() + "/fonts");
  std::filesystem::create_directories(root.dir() + "/patterns");
  if (!StrFontWrite_Kanji(fonts, std::vector<StrFontKanjiRecord>(400, StrFontEncode_KanjiBox()))) return false;
  if (!PPatternWrite_File((root.dir() + "/patterns/PPATTERN.FIL").c_str(), {PPatternWrite_Density(50)})) return false;
  std::ofstream(root.dir() + "/fonts/QUZFONTN.TXT", std::ios::binary) << "100 0 KANJI              ＭＳ ゴシック\r\n";
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 1000, 700);
  DrawDb_SetPen(&d, false, 1, 255, 255, 255, 0.25, 1, 1);
  double pitches[3] = {0, 0, 0};
  const int16_t line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, reinterpret_cast<uint8_t*>(pitches));
  // A fixed seed gives the same drawing each run; each line's end lies within ±10 of its start on
  // both axes, so lines near an edge can leave the frame, for example x1 = 995 with step 8 ends at
  // 1003.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, 1000), y(0, 700), step(-10, 10);
  for (int i = 0; i < elements; ++i) {
    const double x1 = x(random), y1 = y(random);
    DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, line).F64(x1).F64(y1).F64(x1 + step(random)).F64(y1 + step(random)).Bytes());
  }
  *drawing = root.dir() + "/" + name;
  std::string error;
  if (!DrawDb_Save(*drawing, d, &error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return false;
  }
  return true;
}
