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

// The file name with its extension ("表.pdf" of "C:\docs\表.pdf"), "" when
// the path ends in a separator.
std::string Path_FileName(std::string_view path);

// Where the file name starts: the byte after the last separator (or after
// the drive), 0 for a bare name. path.substr(0, Path_NameStart(path)) is the
// folder with its separator.
size_t Path_NameStart(std::string_view path);

// Whether the path ends in a separator ("\" or "/") of its own, not in the
// trail byte 0x5C of a character ("C:\ソ" does not): whether a name may be
// appended as it stands.
bool Path_EndsInSeparator(std::string_view path);
