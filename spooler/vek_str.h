// CP932 string helpers of the spooler: classes, searching, in-place editing,
// field splitting and size texts. Every walker is double-byte aware: no
// double-byte character is split, no trail byte (0x5C included) is taken
// for a backslash, and a lead byte directly before the terminating zero
// ends the text (it is never paired with the zero).
#pragma once

#include <cstddef>

constexpr int kVekStrSingle = 100;  // single-byte character
constexpr int kVekStrLead = 101;    // lead byte of a double-byte character
constexpr int kVekStrTrail = 102;   // trail byte of a double-byte character

// The kind of the byte at `index`: 100, 101 or 102; -9208 for a null text,
// -9209 for an index at or beyond the end (or negative). A lead byte that
// the terminating zero follows is reported as a lead byte.
int VekStr_CharKind(const char* text, int index);

// 1 when both texts are non-empty and `part` occurs in `text` on a character
// boundary, else 0. ContainsEx with ignore_case compares upper-cased copies
// (single-byte letters only; double-byte characters stay as they are).
int VekStr_Contains(const char* text, const char* part);
int VekStr_ContainsEx(const char* text, const char* part, int ignore_case);

// The first occurrence of a character (one byte, or lead << 8 | trail), or
// null; null for a null text or the character 0.
char* VekStr_Chr(const char* text, unsigned character);

// Upper-cases single-byte letters in place; double-byte characters are kept.
void VekStr_Upper(char* text);

// Byte length of the leading run of characters in (Spn) or not in (Cspn)
// the set; 0 for a null text or set.
int VekStr_Spn(const char* text, const char* set);
int VekStr_Cspn(const char* text, const char* set);

// Removes the first occurrence of `part`: the deletion's result; 0 when
// either is missing or the part does not occur.
int VekStr_DeleteSub(char* text, const char* part);

// Ends the text at its first line feed. 0.
int VekStr_CutAtNewline(char* text);

// Appends "\" unless the path already ends with a single-byte "\" (a trail
// byte 0x5C does not count) or with a dangling lead byte. The buffer must
// have room for one more byte. 0 or the insert's result; -9223 null path,
// -9224 empty path.
int VekStr_AddBackslash(char* path);
// Removes a final single-byte "\". 0 or the deletion's result; -9225 null
// path, -9226 empty path.
int VekStr_DelBackslash(char* path);

// Removes leading and trailing blanks, tabs and full-width spaces. 0.
int VekStr_Trim(char* text);

// Field n (from 1) of the text split at a separator character (one byte, or
// lead << 8 | trail); runs of separators count as one and leading ones are
// skipped. out may be null (only the check). 0; -9287 null text, n below 1,
// or a field that does not fit `size` bytes (out then empty); -9288 fewer
// than n fields (out then empty).
int VekStr_GetField(const char* text, int n, char* out, unsigned separator, size_t size);

// A byte count as a text ("1.00 ﾒｶﾞﾊﾞｲﾄ"). mode must be 1. 0; -9546 for
// another mode or a text that does not fit `size` bytes (out then empty); a
// null out gives 0 and writes nothing.
int VekStr_FormatSize(double bytes, char* out, int mode, size_t size);
