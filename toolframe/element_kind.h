// Names of the drawing element kinds, as the suite shows them.
#pragma once

#include <cstdint>

// Room for every name: the longest is "未定義[-2147483648](不可能)".
constexpr int kElementKindNameSize = 48;

// The kind's name by its absolute value with bit 0x8000 masked off;
// "(不可能)" is appended when that absolute value has bit 0x8000.
// `out` holds kElementKindNameSize bytes. Returns `out`.
char* VekDb_ElementKindName(int32_t kind, char* out);
