// The drawing kind id of a drawing header's kind text.
#pragma once

// `name`: the 16 bytes of a drawing header at offset 54 (not necessarily
// zero-terminated). The id the drawing image library gives for it, or 9
// (the general drawing) when the library does not know the name.
int VekImg_DrawIdOfName(const char* name);

// The general drawing: the id of a kind the library does not know.
constexpr int kVekDrawKindGeneral = 9;
