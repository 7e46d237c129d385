// Ini files (private profiles) and the win.ini profile.
//
// Files hold CP932 and keep every byte a write does not touch, line ends
// included. A file named without a folder lies in the root's "windows"
// folder, as win.ini does. Writes go to a temporary name in the same folder
// and are renamed over the old file, serialised per file by a lock file in
// the run directory; readers take no lock.
#pragma once

#include "platform/kernel/win_types.h"

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                              DWORD size, LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file);
DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file);
// value null deletes the key, key null the section.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, INT default_value);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
