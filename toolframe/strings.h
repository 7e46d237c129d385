// In-place string editing and searching on CP932 texts. Every walker is
// double-byte aware: a match never starts on a trail byte, and a lead byte
// directly before the terminating zero ends the text (it is never paired
// with the zero).
//
// Positions are 0-based byte offsets. The editing calls work in the caller's
// buffer, which must have room for the result (as the callers have always
// sized it); the results are 0 or a negative code.
#pragma once

#include <cstddef>

// Inserts `insert` at byte `position` (0..length). -9206 when the position
// lies beyond the end or an argument is missing.
int Str_Insert(char* text, int position, const char* insert);

// Deletes `count` bytes from byte `position`. -9207 for a missing or empty
// text, a negative position or count, or a range beyond the end.
int Str_Delete(char* text, int position, int count);

// Removes every occurrence of `part` (searched as Str_FindMb does). Returns
// the number of occurrences removed; 0 when either is missing or empty.
int Str_RemoveAll(char* text, const char* part);

// First occurrence of `part` in `text` that starts on a character boundary,
// or null. Null for a missing argument; an empty part matches at the start.
const char* Str_FindMb(const char* text, const char* part);
char* Str_FindMb(char* text, const char* part);

// Formats with "%.<decimals>lf" (decimals 0..10; more are taken as 10,
// fewer as 0) into `out` of `size` bytes. -9638 without a buffer, or when
// the text does not fit (then `out` is empty).
int Str_FormatDouble(double value, char* out, int decimals, size_t size);

// Characters of the text (a lead byte and its trail count once); -9210 for
// a missing text.
int Str_CharCount(const char* text);

// Removes every character of the text that occurs in `set` (single- and
// double-byte characters alike, never half of one). Returns the number of
// bytes removed; 0 when either is missing.
int Str_RemoveChars(char* text, const char* set);
