// Text as a page-script line holds it: whole CP932 characters, no line
// break inside. Shared by the writer (which makes texts so) and the checker
// (which insists on it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A trail byte of a double-byte character: 0x40..0x7E, 0x80..0xFC.
inline bool Pmp_IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Appends at most limit bytes of text, cut at a character boundary, with CR,
// LF and zero bytes as blanks and a lead byte without its trail byte as a
// blank, so the line ends where the writer ends it.
void Pmp_AppendLineSafe(std::string& line, std::string_view text, size_t limit);

// As Pmp_AppendLineSafe into out, which has room for min(limit, text size)
// bytes; returns the bytes written.
size_t Pmp_CopyLineSafe(char* out, std::string_view text, size_t limit);

// Whether a text holds a CR or LF.
bool Pmp_HasLineBreak(std::string_view text);

// Offset of the first byte in text that does not start or continue a whole
// CP932 character (a lead byte whose trail byte is missing or invalid), or
// npos when the text is whole.
size_t Pmp_FirstBrokenChar(std::string_view text);
