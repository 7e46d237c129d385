// printf into a fixed buffer, cut on a character boundary: the texts the
// dialogs and boxes show carry paths and names from files and pipes, so a
// long value must never overrun the buffer nor leave half of a CP932
// character at the end.
#pragma once

#include <cstdarg>
#include <cstddef>

// Formats into `out` of `size` bytes. When the text is longer it is cut to
// at most size - 1 bytes, ending on a whole character. `out` is always
// terminated when size > 0. Returns the bytes stored (without the zero).
size_t Str_FormatBounded(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
size_t Str_FormatBoundedV(char* out, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Length of the longest prefix of the first `limit` bytes of `text` that
// stops at a zero byte or ends on a whole character. Fields of fixed size
// read through it need no terminator.
size_t Str_BoundedLength(const char* text, size_t limit);
