// Deleting files by wildcard and whole folders with their contents.
#pragma once

// Flags of the folder and file deletes.
constexpr int kVekDelTrace = 2;       // trace each step on the standard output
constexpr int kVekDelSubFolders = 4;  // go into sub-folders
constexpr int kVekDelStopOnError = 8; // stop at the first failure of any kind

// Deletes every file matching the wildcard path (read-only ones too). Works
// on the pattern's full path; the current folder never changes, so other
// threads' relative paths stay valid. 1; 0 when the pattern's folder does
// not exist or the pattern cannot be made full.
int VekDos_DeleteWild(const char* pattern);

// Deletes a folder with its files and sub-folders. 0 or a Windows error:
// 87 without a path; the folder missing: 3 (or the search's error); a
// failed removal gives its error when it is 19, 53 or 3, or any error with
// kVekDelStopOnError, else 0.
int VekDos_DeleteDir(const char* path, int flags);

// Deletes the files matching a pattern ending in "\*.*" and, with
// kVekDelSubFolders, every sub-folder of its folder. 0 or a Windows error.
int VekDos_DeleteTree(const char* pattern, int flags);

// Deletes the files (not folders) matching a pattern; an empty name part
// means "*". Each file's attributes are set to archive first, so read-only
// files go too. 0, or the error 19, 53 or 3 (any error with
// kVekDelStopOnError).
int VekDos_DeleteFiles(const char* pattern, int flags);
