// The folder of a Windows path pattern (CP932) for the spooler's file calls;
// the split itself is the platform's (platform/kernel/path_split.h).
#pragma once

#include <string>
#include <string_view>

// The full Windows form of the pattern's folder with a final separator
// ("C:\spool\101\" of "C:\spool\101\*.WF"; the current folder for a bare
// name). The name part is left out because it may hold wildcards, which
// are no part of any path. false when the folder cannot be made full.
bool PathText_FullFolder(std::string_view pattern, std::string& folder);
