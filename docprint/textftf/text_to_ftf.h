// A text file turned into an FTF file for the sheet it prints on: the
// sheet's paper, font, page numbers, date and titles as FTF commands, then
// the text's lines with every "#" doubled, so that no text line reads as a
// command. The page counter and the text engine both go through here, so a
// text's count and its printed pages agree.
#pragma once

#include <string>
#include <vector>

#include "toolframe/printsheet/print_condition.h"

// An FTF line holds at most this many bytes.
constexpr size_t kMkPdfFtfLineMax = 255;

// The command lines for the sheet, each ending in a line feed.
std::string MkPdf_FtfHeader(const VekPrintCondition* sheet);

// One line of text (without its line end) as FTF text lines: "#" doubled,
// cut into pieces whose doubled form fits kMkPdfFtfLineMax bytes, never
// between the bytes of a double-byte character, so that nothing is lost.
// An empty line gives one empty line.
std::vector<std::string> MkPdf_FtfTextLines(const std::string& line);

// Writes the FTF of the text file (suite paths). 1, or 0 when the text
// cannot be read or the FTF file not written (a part written is removed).
int MkPdf_TextToFtf(const char* text_path, const VekPrintCondition* sheet, const char* ftf_path);
