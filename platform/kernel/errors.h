// Last error per thread, and the mapping of errno to the suite's error codes.
#pragma once

#include "platform/kernel/win_types.h"

DWORD GetLastError();
void SetLastError(DWORD code);

// errno → Windows error. is_folder says the call was about a folder: a
// missing one is ERROR_PATH_NOT_FOUND (3) rather than 2, an existing one
// ERROR_ALREADY_EXISTS (183) rather than ERROR_FILE_EXISTS (80).
DWORD Kernel_ErrnoToError(int err, bool is_folder = false);
// Sets the last error from errno (as above) and returns it.
DWORD Kernel_SetLastErrno(int err, bool is_folder = false);
