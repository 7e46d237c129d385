// The element drawers: one per element kind, each turning an element of the
// display list into primitives of a sink, computed in drawing units.
#pragma once

#include "drawlib/render/prim_sink.h"
#include "drawlib/render/stroke.h"
#include "drawlib/symbols.h"

// Draws one element between beginElement and endElement. Negative kinds,
// groups (13), kinds 14 and 15 and records shorter than their kind's fixed
// fields draw nothing (and are not begun).
void Render_Element(const ElementView& view, PrimitiveSink& sink);

// Glyphs a stroke text may take instead of the stroke fonts' (the plot
// driver's user lettering font). Begin prepares the character whose bytes
// (`length` of them) start at `source` in the element's text; Next then gives
// its pen moves in cell units (0..1), pen as StrFont_NextStroke gives it,
// and false after the last.
class StrokeGlyphs {
 public:
  virtual ~StrokeGlyphs() = default;
  virtual void Begin(const char* source, int length) = 0;
  virtual bool Next(int* pen, double* x, double* y) = 0;
};
// A text element (kind 7, text attribute) laid out for `font` and drawn as
// the stroke fonts draw it, with the caller's glyphs; between the caller's
// own beginElement and endElement.
void Render_StrokeTextGlyphs(const ElementView& view, int font, StrokeGlyphs& glyphs, PrimitiveSink& sink);

// The base line and character height of a text in a circle (kind 8, text
// attribute) as the text drawer fits it into its circle; `mirror`: the
// drawing is stored mirrored. Writers that set the text themselves (the
// plot driver's text records) place it there.
void Render_CircledTextLine(const ElementView& view, int mirror, MathPt* start, MathPt* end, double* size);

// The symbol tables the symbol and line-symbol drawers read (SYMBSEAT and
// LSYMSEAT); null: none (symbols become circles, line symbols plain lines).
void Render_SetSymbolTables(SymbTable* symbols, SymbTable* line_symbols);

// The line p0 -> p1 with the arrowheads of an arrow attribute (null: the
// line alone), the line drawn when `draw_line` is set.
void Render_ArrowedLine(PrimitiveSink& sink, const RenderAttr* arrow, MathPt p0, MathPt p1,
                        int draw_line);

// Keeps a stroke of a line symbol placed on the line start -> end within the
// band across the line's ends: 1 to draw it (a line or arc crossing an end is
// cut there, an arc's middle recomputed at the mean angle), 0 when it lies
// beyond one end. A circle crossing an end becomes the arc of it inside the
// band (the first piece of MonDraw_LSymClipCircle). Any unit.
int MonDraw_LSymClipLine(PlaneStroke* stroke, const MathPt* start, const MathPt* end);
// A line symbol's circle cut by the band across the line's ends: 0 pieces
// when it lies beyond an end, 1 (the circle itself) when it lies inside,
// else its arcs inside the band: 1, or 2 for a circle wider than the line
// that crosses both ends.
int MonDraw_LSymClipCircle(const PlaneStroke* circle, const MathPt* start, const MathPt* end, PlaneStroke out[2]);
