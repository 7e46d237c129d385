// Basic types, constants and records of the platform layer.
//
// The suite was written against a 32-bit Windows API. We keep its names and
// sizes so the suite's records and calls stay as they are, but every
// declaration here is our own. Handles are 32-bit values from the kernel's
// handle table (see handles.h); no native pointer is ever a handle.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using BOOL = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;

using HANDLE = uint32_t;   // kernel object: file, process, thread, event, ...
using HKEY = uint32_t;     // registry key (predefined roots below)
using HMODULE = uint32_t;
using HINSTANCE = uint32_t;
using HWND = uint32_t;
using HGLOBAL = void*;     // a fixed block's address, as on Windows

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr HANDLE INVALID_HANDLE_VALUE = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr int MAX_PATH = 260;

// Error codes (GetLastError).
enum : DWORD {
  ERROR_SUCCESS = 0,
  ERROR_INVALID_FUNCTION = 1,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_PATH_NOT_FOUND = 3,
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_ACCESS_DENIED = 5,
  ERROR_INVALID_HANDLE = 6,
  ERROR_NOT_ENOUGH_MEMORY = 8,
  ERROR_NO_MORE_FILES = 18,
  ERROR_WRITE_PROTECT = 19,
  ERROR_NOT_SAME_DEVICE = 17,
  ERROR_SHARING_VIOLATION = 32,
  ERROR_HANDLE_EOF = 38,
  ERROR_NOT_SUPPORTED = 50,
  ERROR_BAD_NETPATH = 53,
  ERROR_FILE_EXISTS = 80,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_BROKEN_PIPE = 109,
  ERROR_DISK_FULL = 112,
  ERROR_INSUFFICIENT_BUFFER = 122,
  ERROR_INVALID_NAME = 123,
  ERROR_NEGATIVE_SEEK = 131,
  ERROR_DIR_NOT_EMPTY = 145,
  ERROR_ALREADY_EXISTS = 183,
  ERROR_FILENAME_EXCED_RANGE = 206,
  ERROR_FILE_TOO_LARGE = 223,
  ERROR_PIPE_BUSY = 231,
  ERROR_NO_DATA = 232,
  ERROR_PIPE_NOT_CONNECTED = 233,
  ERROR_MORE_DATA = 234,
  WAIT_TIMEOUT = 258,
  ERROR_NO_MORE_ITEMS = 259,
  ERROR_NOT_OWNER = 288,
  ERROR_INVALID_ADDRESS = 487,
  ERROR_FILE_INVALID = 1006,
  ERROR_IO_DEVICE = 1117,
  ERROR_SEM_TIMEOUT = 121,
  ERROR_PIPE_LISTENING = 536,
  ERROR_RESOURCE_TYPE_NOT_FOUND = 1813,
};

constexpr DWORD STILL_ACTIVE = 259;

// The access right to wait on an object (named objects, OpenProcess).
constexpr DWORD SYNCHRONIZE = 0x00100000;

// Wait results.
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Times.
#pragma pack(push, 1)
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// Find data: our own 320-byte layout, the name at offset 44 as the suite
// reads it.
struct WIN32_FIND_DATA {
  DWORD dwFileAttributes;     // 0
  FILETIME ftCreationTime;    // 4
  FILETIME ftLastAccessTime;  // 12
  FILETIME ftLastWriteTime;   // 20
  DWORD nFileSizeHigh;        // 28
  DWORD nFileSizeLow;         // 32
  DWORD dwReserved0;          // 36
  DWORD dwReserved1;          // 40
  CHAR cFileName[MAX_PATH];   // 44
  CHAR cAlternateFileName[14];  // 304
  BYTE reserved[2];           // 318
};
static_assert(offsetof(WIN32_FIND_DATA, cFileName) == 44);
static_assert(sizeof(WIN32_FIND_DATA) == 320);
#pragma pack(pop)
using WIN32_FIND_DATAA = WIN32_FIND_DATA;

struct LARGE_INTEGER_PARTS {
  DWORD LowPart;
  LONG HighPart;
};
union LARGE_INTEGER {
  LARGE_INTEGER_PARTS u;
  LONGLONG QuadPart;
};
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};
