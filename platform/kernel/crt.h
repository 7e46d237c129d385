// The C run-time calls that take paths, under the prefix crt_ so that no
// suite path reaches libc directly. Paths are Windows texts in CP932.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>

#include "platform/kernel/win_types.h"

// fopen modes as on Windows: "t" (default) text mode writes "\n" as CR LF
// and reads CR LF as "\n", with ftell/fseek in file bytes; "b" is untouched.
FILE* crt_fopen(const char* path, const char* mode);
int crt_remove(const char* path);
// Never replaces an existing target (as on Windows); moves across file
// systems by copy and delete.
int crt_rename(const char* from, const char* to);

// Field names avoid st_*: <sys/stat.h> defines st_mtime and friends as macros.
struct crt_stat_t {
  uint32_t mode;   // S_IFDIR / S_IFREG and the permission bits
  int64_t size;
  int64_t mtime;
  int64_t atime;
  int64_t ctime;
};
int crt_stat(const char* path, crt_stat_t* out);
int crt_access(const char* path, int mode);  // 0 exists, 2 write, 4 read, 6 both
int crt_mkdir(const char* path);
int crt_rmdir(const char* path);
int crt_chdir(const char* path);
char* crt_getcwd(char* buffer, int size);
// Full Windows path; buffer null allocates with malloc. Null on failure.
char* crt_fullpath(char* buffer, const char* path, size_t size);

constexpr int CRT_MAX_DRIVE = 3;
constexpr int CRT_MAX_DIR = 256;
constexpr int CRT_MAX_FNAME = 256;
constexpr int CRT_MAX_EXT = 256;
// Double-byte aware; both separators. Any output may be null.
void crt_splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
void crt_makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);

// _findfirst / _findnext / _findclose.
struct crt_finddata_t {
  uint32_t attrib;
  int64_t time_create;
  int64_t time_access;
  int64_t time_write;
  uint32_t size;
  char name[MAX_PATH];
};
constexpr uint32_t CRT_A_RDONLY = 0x01;
constexpr uint32_t CRT_A_SUBDIR = 0x10;
constexpr uint32_t CRT_A_ARCH = 0x20;
intptr_t crt_findfirst(const char* pattern, crt_finddata_t* data);
int crt_findnext(intptr_t search, crt_finddata_t* data);
int crt_findclose(intptr_t search);

// Spawning (see process.h for the rules of finding programs).
constexpr int CRT_P_WAIT = 0;
constexpr int CRT_P_NOWAIT = 1;
// mode 0: the exit code; mode 1: a process handle; -1 when it cannot start.
intptr_t crt_spawnv(int mode, const char* program, const char* const* argv);
// The argument list ends with a null pointer.
intptr_t crt_spawnl(int mode, const char* program, const char* arg0, ...);
// Waits for a process handle from mode 1; stores its exit code. Returns the
// handle, -1 on failure. Closes the handle as _cwait does.
intptr_t crt_cwait(int* exit_code, intptr_t process, int action);

// Threads. crt_beginthread's handle closes itself when the thread ends.
uintptr_t crt_beginthread(void (*start)(void*), unsigned stack_size, void* arg);
uintptr_t crt_beginthreadex(void* security, unsigned stack_size, unsigned (*start)(void*), void* arg,
                            unsigned init_flag, unsigned* thread_id);
void crt_endthreadex(unsigned code);
