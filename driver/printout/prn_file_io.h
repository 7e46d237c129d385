// Reads and writes at a position of an open file.
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"

// Exactly `count` bytes from `offset`. -9081 the file cannot be positioned
// (or an argument is missing), -9082 it ends before `count` bytes, -9083
// the read fails.
int VekFile_ReadAt(HANDLE file, int64_t offset, DWORD count, void* buffer);
// -9911 the file cannot be positioned (or an argument is missing), -9912
// the write fails or writes fewer bytes.
int VekFile_WriteAt(HANDLE file, int64_t offset, DWORD count, const void* buffer);
