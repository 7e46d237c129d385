// Text edits of the output stage on CP932 texts: replacing every
// occurrence of a text, and blank-separated fields.
#pragma once

#include <cstddef>
#include <string>

// Replaces every occurrence of `old_text` by `new_text`, searching on after
// each inserted text (so a replacement that holds the old text ends), on
// character boundaries only. In place within `size` bytes. 0; -9286 for a
// missing text, an empty old text, or a result that would not fit (the text
// is then left as it was).
int VekStr_ReplaceAll(char* text, size_t size, const char* old_text, const char* new_text);
// The same on a string that grows as it needs.
int VekStr_ReplaceAll(std::string* text, const char* old_text, const char* new_text);

// Field n (from 1) of the text split at blanks (spaces and tabs; runs count
// as one). The codes of VekStr_GetField: -9287 null text, n below 1 or a
// field that does not fit `size`; -9288 fewer than n fields.
int VekStr_GetBlankField(const char* text, int n, char* out, size_t size);
