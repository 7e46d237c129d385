// Edits one setting of a Distiller job-options file in place.
#pragma once

#include <string>

// In every line holding `key` (without case), the text from the key on
// gets `value`: its second blank-separated field is replaced by it, or,
// with the key alone, a blank and the value are appended. The text before
// the key stays. Without a target (or with the source as target) the
// source is rewritten through a temporary file (prefix "TMP", extension
// "JobOptions") that replaces it whole.
// 0; -19084 no source; -19086 source not opened; -19087 target not opened;
// -19083 no key or value; -19089 the key was not found (nothing changed);
// -19088 the result could not be put in place.
int VekPdf_SetJobOption(const char* source, const char* target, const char* key, const char* value);

// One line's edit (without its line end); false when the key is not in it.
bool VekPdf_SetOptionInLine(const std::string& line, const char* key, const char* value, std::string* out);
