// What a width field takes: digits and the decimal point.
#pragma once

#include <cstddef>

// 1 when the text holds only "0".."9" and "."; otherwise 0, and the text
// without the other bytes goes to `cleaned` (of `size` bytes, cut there).
int Str_KeepDigitsDot(const char* text, char* cleaned, size_t size);
