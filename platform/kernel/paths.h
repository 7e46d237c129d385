// Windows path texts ↔ native paths.
//
// The suite builds paths as Windows texts in CP932 ("C:\spool\101\A.WF").
// Every call of this layer that takes a path maps it here first:
//  1. More than 259 bytes: ERROR_FILENAME_EXCED_RANGE; a lead byte without a
//     trail: ERROR_INVALID_NAME. Nothing is ever cut.
//  2. Single-byte "\" and "/" separate; a trail byte 0x5C stays inside its
//     character.
//  3. "X:" starts at the folder vek.conf's [drives] gives X (unknown letter:
//     ERROR_PATH_NOT_FOUND). "/..." is native. "\\host\..." gives
//     ERROR_BAD_NETPATH. A single leading "\" starts at C's folder; other
//     texts are relative to the current folder.
//  4. Trailing dots and blanks of a component are dropped; ".." never
//     climbs above the drive's folder.
//  5. Each component: the exact name, else the names equal without case
//     (several: the first in byte order). A missing middle folder gives
//     ERROR_PATH_NOT_FOUND; a missing last name ERROR_FILE_NOT_FOUND where it
//     must exist, else it is created as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/win_types.h"

enum class PathMust {
  Exist,      // the last name must exist (open, delete, attributes)
  MayCreate,  // the last name may be missing (create, rename target)
};

// Windows text (CP932) → native path (UTF-8). nullopt with the last error
// set as described above.
std::optional<std::string> Kernel_MapPath(std::string_view windows_path, PathMust must);

// Native path → Windows text: "X:\..." from the drive with the longest
// matching folder, else the native text itself. nullopt (ERROR_INVALID_NAME)
// when a name has no CP932 form.
std::optional<std::string> Kernel_NativeToWindows(std::string_view native_path);

// A path as records and files that other programs read keep it: its full
// Windows text, "X:\..." wherever it lies in a drive's folder however it
// was given (native "/...", with a letter, relative to the current folder),
// else its full native text. A native path inside the suite root so takes
// its short drive form. nullopt with the last error set when it cannot be
// made full (ERROR_FILENAME_EXCED_RANGE: MAX_PATH bytes or more).
std::optional<std::string> Kernel_SuitePath(std::string_view path);

// The running executable's native folder (the program folder), no trailing
// slash.
std::string Kernel_ProgramFolder();
