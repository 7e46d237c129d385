// The per-kind drawers behind Render_Element.
#pragma once

#include "drawlib/render/drawers.h"
#include "drawlib/render/record_fields.h"

void Render_Text(const ElementView& view, const RecordFields& rec, PrimitiveSink& sink);
void Render_Fill(const ElementView& view, const RecordFields& rec, PrimitiveSink& sink);
void Render_Spline(const RecordFields& rec, PrimitiveSink& sink);
void Render_Clothoid(const RecordFields& rec, PrimitiveSink& sink);
void Render_Mark(const ElementView& view, const RecordFields& rec, PrimitiveSink& sink);
void Render_Symbol(const ElementView& view, const RecordFields& rec, PrimitiveSink& sink);
// A line drawn with line symbol `number`; false when the symbol is missing
// or its band too narrow (the caller draws a plain line).
bool Render_LineSymbol(int number, MathPt start, MathPt end, PrimitiveSink& sink);
