// What one DRAWRAST run writes the drawing with: the writer, the print
// sheet, the pallet, the pen property file and the switches of the run.
#pragma once

#include <cstdint>
#include <vector>

#include "drawlib/render/prim_sink.h"
#include "driver/common/draft_fonts.h"
#include "raster/drawrast/prim_writer.h"
#include "raster/drawrast/rast_sink.h"
#include "toolframe/printsheet/print_condition.h"

struct DrawRastRun {
  DrawRastWriter* w = nullptr;
  const VekPrintCondition* sheet = nullptr;
  DraftRgb pallet[15] = {};
  std::vector<uint8_t> pens;  // the pen property file: 8 bytes per element, from element 1
  int plain = 0;              // parameter line 10
  long text_mode = 0;         // bit 0: no head information, bit 1: a STEP drawing
};

// Loads the stroke fonts (at least one set), reads the pen property file of
// parameter line 3 (only when the sheet's byte 367 allows it) and loads the
// drawing: 0, or 1 after the failed step's diagnostic. TrueTypeOnly loads
// the drawing's texts alone and no stroke fonts, for a run that writes
// TrueType pieces only.
struct DrawRastParam;
enum class DrawRastTexts { Strokes, TrueTypeOnly };
int DrawRast_MemDBInit(const DrawRastParam& block, const VekPrintCondition* sheet, DrawRastRun* run,
                       DrawRastTexts texts = DrawRastTexts::Strokes);

// The drawers' switches for this stage: no pixel thresholds, curves and
// clothoids in the stage's steps, texts as the text writer asks.
SinkDetail DrawRast_Detail(const DrawRastRun& run);

// The pen record of an element: its entry in the pen property file, else
// the rank's colour (the sheet's colour list for ranks 1..10 when byte 277
// is 1, else the pallet by the rank's colour number) and the rank's width.
void DraftRast_PenRecord(DrawRastRun* run, int32_t element, int rank);

// A text element (kinds 7 and 8) after its pen: box mode (box set) draws
// its frame; otherwise the TrueType pieces (plain mode) and the strokes of
// the other characters.
void DrawRast_Text(DrawRastRun* run, RastSink& sink, const ElementView& view, bool box);

// A text element's TrueType pieces alone, in every colour mode (the
// outline-font stage draws them into the target itself).
void DrawRast_TrueTypeText(DrawRastRun* run, const ElementView& view);

// The outline-font stage's walk of the loaded drawing: each text (kinds 7
// and 8, either sign, layers 1..999) to which rank_of (print sheet, layer,
// pen, font class) gives a rank above 0 writes its pen record and its
// TrueType pieces; nothing else is written. The texts taken.
using DrawRastOutlineRank = int (*)(const VekPrintCondition* sheet, int layer, int pen, int font);
long DraftRast_EmitOutlineTexts(DrawRastRun* run, DrawRastOutlineRank rank_of);

// Every drawn element of the loaded drawing, once (a call while it runs does
// nothing).
void DraftRast_EmitDrawing(DrawRastRun* run);
