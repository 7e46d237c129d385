// Words for error codes and paths, for the messages programs print.
//
// A program that fails tells the user what failed, why, and on which path as
// they wrote it: "vekdb: cannot write C:\x\KINDS.DRW (/srv/plans/x/KINDS.DRW):
// the folder does not exist". Both functions answer UTF-8, the charset of the
// terminal and of a log a person reads; Kernel_PrintError (program_usage.h)
// writes such a message to the standard error stream whatever its charset.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/win_types.h"

// Words for an error code: lower-case start, no full stop, so that they end a
// sentence ("...: access is denied"). Codes without words give "error N".
std::string Kernel_ErrorText(DWORD code);

// A suite path (CP932) as the user wrote it, in UTF-8, followed by its native
// form in brackets when that differs: "C:\x\KINDS.DRW (/srv/plans/x/KINDS.DRW)".
// The native form is the one the file calls would use; where a folder on the
// way is missing it is the path as written, below the drive's folder. Keeps
// the last error, so a caller may build its message before reading it.
std::string Kernel_UserPath(const char* suitePath);

// UTF-8 of a CP932 text for a message; a byte with no UTF-8 form is shown as
// "\xNN" rather than dropping the whole text.
std::string Kernel_MessageText(std::string_view cp932);
