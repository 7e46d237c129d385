// The record interpreter: one primitive record of a PAINT or DRAFT run, its
// attributes kept from record to record and page to page, its figure drawn
// on the open output device in device pixels (nothing while no device is
// open).
#pragma once

#include <cstdint>

#include "driver/pmp/pmp_grammar.h"

struct DrvOutState;

struct DrvRecPaint {
  int r = 0, g = 0, b = 0;
  int kind = 0;
  int16_t density = 0;
  double angle = 0, pitch = 0, width = 0;
};

// The drawing attributes of a run, as the attribute records set them.
struct DrvRecAttributes {
  int r = 0, g = 0, b = 0;
  int penWidth = 0;
  int lineType = 0;
  int pitch1 = 0, pitch2 = 0, pitch3 = 0;
  DrvRecPaint paint;
  DrvRecPaint outlinePaint;
  int charWidth = 0, charHeight = 0;
  int outline = 0;
};

void DrvRec_Interpret(DrvOutState& out, DrvRecAttributes& attr, const PmpRecordFields& record);
// A record line as the script holds it; false (nothing done) when the line
// is a damaged record, true (and nothing done) for one the stage passes over.
bool DrvRec_InterpretLine(DrvOutState& out, DrvRecAttributes& attr, const char* line);
