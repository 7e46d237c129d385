// Splitting Windows path texts (CP932) for the spooler's file calls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Offset of the name part: just after the last single-byte "\" or "/" (a
// trail byte 0x5C does not count) or after a leading drive "X:"; 0 when the
// text has neither.
size_t PathText_NameStart(std::string_view path);

// The folder part with its final separator ("C:\a\" of "C:\a\b.txt").
inline std::string PathText_Folder(std::string_view path) {
  return std::string(path.substr(0, PathText_NameStart(path)));
}
inline std::string PathText_Name(std::string_view path) {
  return std::string(path.substr(PathText_NameStart(path)));
}

// The full Windows form of the pattern's folder with a final separator
// ("C:\spool\101\" of "C:\spool\101\*.WF"; the current folder for a bare
// name). The name part is left out because it may hold wildcards, which
// are no part of any path. false when the folder cannot be made full.
bool PathText_FullFolder(std::string_view pattern, std::string& folder);
