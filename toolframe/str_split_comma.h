// Layer report texts: a layer name, a comma and a colour number.
#pragma once

#include <cstddef>

// Splits text at its last comma: the bytes before it into name (cut to
// name_size - 1 bytes on a character boundary, zero-terminated) and the number
// after it ("%d") into *number. A text without a comma is the name whole with
// the number 0. 1 when a comma was found, else 0.
int Str_SplitCommaNo(const char* text, char* name, size_t name_size, int* number);
