// Shift-JIS (CP932) text helpers: counting, character kinds, case, trimming
// and the half-width to full-width conversion. Every walker stops at a lead
// byte that stands directly before the terminating zero: that byte ends the
// text, it is never paired with the zero.
#pragma once

#include <cstddef>

// Characters, a byte 0x80..0x9F or 0xE0..0xFD counting with the next byte as
// one (the wider lead set the suite has always counted with). 0 for null.
int Sjis_CountChars(const char* text);
// The same with the lead bytes 0x81..0x9F and 0xE0..0xFC.
int Sjis_CountCharsStrict(const char* text);
// Half- and full-width characters: two-byte codes 0x8140..0x9FFC,
// 0xE040..0xEFFC and 0xF040..0xFCFC are full-width, every other character
// half-width. Either output may be null. Returns half + full.
int Sjis_CountHalfFull(const char* text, int* out_half, int* out_full);

constexpr int kSjisBeyondEnd = 0;
constexpr int kSjisSingle = 1;
constexpr int kSjisTrail = 2;
constexpr int kSjisLead = -2;
// Kind of the byte at `position`: 0 beyond the end (or a negative position),
// 1 a single-byte character, -2 the start (lead byte) and 2 inside (trail
// byte) of a two-byte character.
int Sjis_CharKindAt(const char* text, int position);

// ASCII letters and the full-width letters Ａ..Ｚ / ａ..ｚ to upper case
// (`upper` nonzero) or lower case, in place. Trail bytes are never touched.
void Sjis_CaseConvert(char* text, int upper);

// Case-insensitive search (both upper-cased as Sjis_CaseConvert does); the
// position in `text`, or null (also for a missing argument).
const char* Sjis_StrIStr(const char* text, const char* pattern);
char* Sjis_StrIStr(char* text, const char* pattern);

// Removes trailing ASCII blanks and full-width blanks (0x8140) in place;
// returns the number of bytes removed.
int Sjis_TrimRight(char* text);

// Full-width form of a text into `out` of `size` bytes: two-byte characters
// are copied, every single byte becomes its JIS X 0208 full-width form
// (ASCII, half-width katakana; control bytes and bytes without a form give
// "　"). 0, or -1 when an argument is missing or the result does not fit
// (then `out` is empty when it has room for the zero).
int Sjis_ToFullWidth(const char* text, char* out, size_t size);
