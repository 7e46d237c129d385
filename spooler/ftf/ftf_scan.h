// The line scanner shared by the finder, the enumerator and the rewriter.
#pragma once

#include <cstdio>
#include <string>

// Reads the next line with its line end (LF, any CR before it kept) into
// line; false at the end of the file. Lines are as long as the file makes
// them.
bool Ftf_ReadLine(FILE* file, std::string* line);

// From `from` in line: the next command's "#" position and its end (one past
// "}"). "##" is a literal "#"; a "#" with no "}" after it on the line starts
// no command (the rest of the line holds none). Double-byte characters are
// never taken for "#" or "}". False when no command remains.
bool Ftf_NextCommand(const std::string& line, size_t from, size_t* start, size_t* end);
