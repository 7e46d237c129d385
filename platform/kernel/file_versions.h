// Version resources of the suite's programs. We ship no resource sections:
// the build generates a table (file_versions.inc, from the kernel's
// CMakeLists) of each program's version, and these calls answer from it
// for any path that names a program of the program folder (found as
// Kernel_FindProgram finds programs). Every string is in one translation,
// 0411 (Japanese) / 04B0 (Unicode code page, as the suite's programs were
// built). Other files fail with ERROR_RESOURCE_TYPE_NOT_FOUND.
#pragma once

#include "platform/kernel/win_types.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The size of the program's version block; 0 with the last error set.
// *handle (optional) is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR file, DWORD* handle);
// Copies the block (FALSE with ERROR_INSUFFICIENT_BUFFER when `size` is
// below GetFileVersionInfoSizeA's answer).
BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, void* data);
// "\\" gives the VS_FIXEDFILEINFO, "\\VarFileInfo\\Translation" the DWORD
// 0x04B00411, "\\StringFileInfo\\041104B0\\<key>" a zero-terminated text
// (FileVersion, ProductVersion, ProductName, InternalName,
// OriginalFilename); *length is its size in bytes with the zero. Pointers
// point into the block.
BOOL VerQueryValueA(const void* block, LPCSTR sub_block, void** buffer, UINT* length);
