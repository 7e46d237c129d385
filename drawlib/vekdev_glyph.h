// `vekdev glyph KIND TEXT`: the stroke-font glyphs of a text (UTF-8) from the
// root's font folder, one character after another: its code, glyph index,
// KANJI. record or key entry, and its strokes or "box". Output UTF-8.
#pragma once

#include <cstdio>

// args: KIND and TEXT (the words after "glyph"). Exit code: 0, 1 when the
// fonts cannot be loaded, 2 for bad arguments.
int VekDev_GlyphCommand(int argc, const char* const* args, FILE* out, FILE* err);
