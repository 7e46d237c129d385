// Double-byte aware split of a Windows path text into drive ("C:"), folder
// (with its trailing separator), name and extension (with its dot). A trail
// byte 0x5C is part of its character, never a separator; a lead byte before
// the terminating zero ends the text.
#pragma once

#include <string>
#include <string_view>

struct PathParts {
  std::string drive;
  std::string dir;
  std::string name;
  std::string ext;
};

PathParts Path_Split(std::string_view path);
