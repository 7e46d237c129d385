// Names of the drawing element kinds, as the suite shows them.
#pragma once

#include <cstdint>

// Room for every name: the longest is "未定義[-2147483648](不可能)".
constexpr int kElementKindNameSize = 48;

// A negative kind whose absolute value is a known kind names that kind;
// otherwise the low 15 bits name it and "(不可能)" is appended when bit
// 0x8000 is set (so a 16-bit kind 0x8002 read as -32766 is "線分(不可能)").
// `out` holds kElementKindNameSize bytes. Returns `out`.
char* VekDb_ElementKindName(int32_t kind, char* out);
