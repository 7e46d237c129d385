// Fixed CP932 text fields: zero-terminated texts inside byte arrays of a
// known capacity, as records carry them.
#pragma once

#include <cstddef>

// Length of the longest prefix of `text` (at most `limit` bytes) that ends on
// a character boundary: a lead byte whose trail byte would lie at or beyond
// `limit` is left out. The walk stops at a zero byte.
size_t FixedText_CutLength(const char* text, size_t limit);

// Stores `text` in a field of `capacity` bytes, cut to capacity - 1 bytes on a
// character boundary, with its terminating zero; the bytes after the zero
// are left as they were. Returns the bytes stored (without the zero). A null
// text stores the empty text; nothing happens for capacity 0.
size_t FixedText_Put(char* field, size_t capacity, const char* text);

// Copies the field's text (up to its zero, never past the field) into `out`
// of `out_size` bytes, cut on a character boundary when `out` is smaller.
// `out` is always terminated when out_size > 0. Returns the bytes copied.
size_t FixedText_Get(const char* field, size_t capacity, char* out, size_t out_size);
