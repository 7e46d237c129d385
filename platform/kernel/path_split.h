// Double-byte aware split of a Windows path text into drive ("C:"), folder
// (with its trailing separator), name and extension (with its dot). A trail
// byte 0x5C is part of its character, never a separator; a lead byte before
// the terminating zero ends the text. Native paths (UTF-8) are not Windows
// texts: split them with std::filesystem.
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

// Drive and folder of a path with the folder's separator ("C:\a\" of
// "C:\a\b.txt", "C:" of "C:b.txt", "\" of "\b.txt"), "" for a bare name:
// a name appended to it lands beside the file.
std::string Path_Folder(std::string_view path);

// The path with its extension replaced by `ext` ("PPT" and ".PPT" alike;
// empty: none), drive, folder and name kept. "" for an empty path or a
// result that no Windows call takes (MAX_PATH bytes or more).
std::string Path_WithExt(std::string_view path, std::string_view ext);
