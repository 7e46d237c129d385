// Internals of the path layer shared by the file calls: fast conversions of
// names, the lexical form of a Windows path and the case-insensitive lookup.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/paths.h"
#include "platform/kernel/win_types.h"

// Conversions of names with a converter kept per thread (iconv_open is far
// too slow to pay on every name of a folder listing). Pure ASCII passes
// through unchanged. False when the text has no form on the other side.
bool Kernel_NameToUtf8(std::string_view cp932, std::string& out);
bool Kernel_NameToCp932(std::string_view utf8, std::string& out);

// A Windows path after rules 1-4: the native folder it starts from and its
// components, nothing looked up on disk yet.
struct KernelLexicalPath {
  std::string base;                     // native folder the components start from
  std::vector<std::string> parts;       // components as written (CP932)
  std::vector<std::string> parts_utf8;  // the same in UTF-8; empty when parts are ASCII
  std::string exact;                    // base + components as written
  bool trailing_separator = false;      // the text ended with "\" or "/"

  // Component i in UTF-8. ASCII components (nearly every suite path) are
  // not copied a second time.
  const std::string& partUtf8(size_t i) const { return parts_utf8.empty() ? parts[i] : parts_utf8[i]; }
};

// Rules 1-4. False with the last error set.
bool Kernel_PathLexical(std::string_view windows_path, KernelLexicalPath& out);

// What a mapping learnt of the native path it gave, so that the call using
// the path need not ask the file system again at once: a stat of a path
// taken a moment earlier in the same call answers as well as a new one.
struct KernelPathSeen {
  enum State { Unknown, Exists, Missing };
  State state = Unknown;
  struct stat st {};  // Exists: stat(2) of the path
};

// Rule 5: the native path of a lexical path whose exact spelling is missing
// (exact_missing: the caller already saw that). False with the last error.
// seen (or null) gets what was learnt of the result on the way.
bool Kernel_PathResolve(const KernelLexicalPath& path, PathMust must, std::string& native,
                        bool exact_missing = false, KernelPathSeen* seen = nullptr);

// Kernel_MapPath, also telling what it learnt of the result.
bool Kernel_MapPathSeen(std::string_view windows_path, PathMust must, std::string& native, KernelPathSeen& seen);

// stat(2) of a mapped path, from its mapping when that looked: 0 with st,
// else -1 with errno.
int Kernel_StatSeen(const std::string& native, const KernelPathSeen& seen, struct stat& st);

// Parent folder and last name of a native path.
std::string Kernel_NativeParent(const std::string& native);
std::string Kernel_NativeLastName(const std::string& native);

// Whether a native folder is the folder of a configured drive.
bool Kernel_IsDriveFolder(const std::string& native);

// The current folder, native.
std::string Kernel_NativeCwd();

// Windows file time (100 ns since 1601) of a Unix time.
FILETIME Kernel_UnixToFileTime(const struct timespec& ts);

// READONLY is the missing owner write bit. The suite may run as root, which
// the operating system lets write anything, so the file calls check it
// themselves.
inline bool Kernel_ModeIsReadOnly(mode_t mode) { return (mode & S_IWUSR) == 0; }

// Copies a Windows text into a caller's buffer. Returns the length without
// the zero, or the size needed (with the zero) when it does not fit.
DWORD Kernel_CopyOut(const std::string& text, LPSTR buffer, DWORD size);
