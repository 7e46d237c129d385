// Files and folders with Windows semantics over Linux files. Every path
// argument is a Windows text in CP932 (see paths.h).
#pragma once

#include "platform/kernel/handles.h"
#include "platform/kernel/scoped_fact.h"
#include "platform/kernel/win_types.h"

// CreateFile access, share, disposition and attribute values.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 1;
constexpr DWORD FILE_SHARE_WRITE = 2;
constexpr DWORD FILE_SHARE_DELETE = 4;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 2;
// MoveFileEx returns only after the rename reached the disk (the target's
// folder is flushed).
constexpr DWORD MOVEFILE_WRITE_THROUGH = 8;

HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, void* security, DWORD disposition,
                  DWORD attributes, HANDLE template_file);
BOOL ReadFile(HANDLE file, void* buffer, DWORD to_read, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD to_write, DWORD* written, void* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* new_position, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* size_high);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* access, FILETIME* write);

BOOL DeleteFile(LPCSTR name);
BOOL CopyFile(LPCSTR existing, LPCSTR target, BOOL fail_if_exists);
// A second name for an existing file (not a folder) in the same file
// system; the new name must not exist (ERROR_ALREADY_EXISTS).
BOOL CreateHardLink(LPCSTR new_name, LPCSTR existing, void* security);
BOOL MoveFile(LPCSTR existing, LPCSTR target);
BOOL MoveFileEx(LPCSTR existing, LPCSTR target, DWORD flags);
BOOL CreateDirectory(LPCSTR name, void* security);
BOOL RemoveDirectory(LPCSTR name);
DWORD GetFileAttributes(LPCSTR name);
// Flushes a folder's entries to the disk (fsync of the folder), so that a
// delete or rename in it survives a crash. FALSE with the last error set.
BOOL Kernel_SyncFolder(LPCSTR folder);
// A file made in a folder without a name, written and flushed through its
// handle like any other and then given its name: a kill before that leaves
// nothing behind and no reader sees it half written, without a temporary
// name made, looked up and renamed in the folder (costly in a folder of
// thousands of files). INVALID_HANDLE_VALUE with ERROR_NOT_SUPPORTED where
// the file system or kernel has no such files.
HANDLE Kernel_CreateUnnamedFile(LPCSTR folder);
// Gives it its name, never replacing (ERROR_ALREADY_EXISTS when the name or
// one equal to it without case is there). The handle stays open. FALSE with
// the last error set; the file stays unnamed.
BOOL Kernel_NameUnnamedFile(HANDLE file, LPCSTR name);
BOOL SetFileAttributes(LPCSTR name, DWORD attributes);

// Full Windows form of a path: the count without the zero, or the size
// needed (with the zero) when the buffer is too small; 0 on failure.
DWORD GetFullPathName(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* file_part);
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectory(LPCSTR name);
// GetModuleFileName(0, ...): the running program's Windows path.
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
// Linux has no short names: the path itself.
DWORD GetShortPathName(LPCSTR name, LPSTR buffer, DWORD size);
BOOL GetDiskFreeSpace(LPCSTR root, DWORD* sectors_per_cluster, DWORD* bytes_per_sector,
                      DWORD* free_clusters, DWORD* total_clusters);
BOOL GetDiskFreeSpaceEx(LPCSTR folder, ULARGE_INTEGER* free_to_caller, ULARGE_INTEGER* total,
                        ULARGE_INTEGER* total_free);
// Chosen free space in bytes of every file system, for in-process tests of
// disk checks, restored when it ends (both calls report it; the total never
// falls below it). VEK_TEST_DISKFREE_MB does the same for real programs; the
// scoped value wins over it.
class Kernel_ScopedDiskFree : public Kernel_ScopedFact<ULONGLONG> {
 public:
  explicit Kernel_ScopedDiskFree(ULONGLONG bytes);
};

// Searches: "*" and "?" without case, "*.*" matches all; "." and ".." are
// listed except in a drive's own folder; entries come in upper-cased byte
// order.
HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE search, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE search);

// "<prefix ≤3><4 hex>.TMP" created exclusively in the folder; the number
// (unique != 0: that number, nothing created). Returns the number used, 0 on
// failure (ERROR_FILE_EXISTS when every name is taken).
UINT GetTempFileName(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR out_name);
// The root's tmp\system\ (no root: $TMPDIR, else /tmp), with a trailing "\".
DWORD GetTempPath(DWORD size, LPSTR buffer);

// The native descriptor behind a file handle (-1 for anything else); for the
// kernel's own layers (crt, ini) only.
int Kernel_FileDescriptor(HANDLE file);

// Copies count bytes at offset from of one open file to offset to of
// another: inside the kernel, or for spans of megabytes between regular
// files in parts on a few threads (file_copy_range.cpp says why). FALSE with
// ERROR_NOT_SUPPORTED when the two files cannot be copied between that way
// and nothing moved (the caller copies through a buffer instead), else with
// the error of the failed copy, the target then written in part.
BOOL Kernel_CopyFileRange(HANDLE in, uint64_t from, HANDLE out, uint64_t to, uint64_t count);

// Which file a name holds now: its device and inode numbers, so a program
// that loaded a file can tell later whether it was replaced or removed.
// FALSE with the last error set when the name holds nothing.
BOOL Kernel_FileIdentity(LPCSTR name, uint64_t* device, uint64_t* inode);
