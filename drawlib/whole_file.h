// Whole-file reads and writes for the library's small data files (fonts,
// symbol tables, patterns). Paths are Windows texts in CP932.
#pragma once

#include <string>
#include <vector>

// The file's bytes; false when it cannot be opened or read.
bool WholeFile_Read(const std::string& path, std::vector<unsigned char>* out);
// Replaces the file with `bytes`; false on any failure.
bool WholeFile_Write(const std::string& path, const std::vector<unsigned char>& bytes);
bool WholeFile_Write(const std::string& path, const std::string& bytes);
