// Names of the drawing element kinds, as the suite shows them.
#pragma once

#include <cstdint>

// Room for every name: the longest is "未定義[-2147483648](不可能)".
constexpr int kElementKindNameSize = 48;

// A kind is named by its absolute value with bit 0x8000 masked off, then
// "(不可能)" when that bit was set: -3 is "円弧", 0x8002 and -0x8002 are
// "線分(不可能)". A value outside the table is "未定義[kind]" with the kind
// as given. `out` holds kElementKindNameSize bytes. Returns `out`.
char* VekDb_ElementKindName(int32_t kind, char* out);
