// The registry store: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE live in the
// root's registry.txt, a section per key path and a line per value.
#pragma once

#include "platform/kernel/win_types.h"

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

// Registry calls return Windows error codes (ERROR_SUCCESS = 0), as Win32's do.
LONG RegCreateKeyEx(HKEY key, LPCSTR subkey, DWORD reserved, LPSTR class_name, DWORD options,
                    DWORD access, void* security, HKEY* result, DWORD* disposition);
LONG RegOpenKeyEx(HKEY key, LPCSTR subkey, DWORD options, DWORD access, HKEY* result);
// data null: only the size. Too small: ERROR_MORE_DATA and the size needed.
LONG RegQueryValueEx(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValue(HKEY key, LPCSTR name);
// Deletes a key that has no subkeys, its values with it: ERROR_ACCESS_DENIED
// while it has subkeys, ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegDeleteKey(HKEY key, LPCSTR subkey);
LONG RegCloseKey(HKEY key);
