#include "toolframe/temp_names.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "maker/settings/settings.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "toolframe/dos_files.h"

namespace {

constexpr int kNumberedTries = 51;
// Time-stamp names move on once a second; a minute of names that all exist
// means something else is wrong, so give up rather than wait for ever.
constexpr int kStampTries = 60;

std::atomic<unsigned long> g_counter{0};

// The next name number of this process. Unique across live processes by
// construction: a small process id (below 2^15) takes bits 16..30 with a
// 16-bit counter, a large one (below 2^22, the kernel's limit) sets bit 31
// and takes bits 9..30 with a 9-bit counter. The counter wraps; the
// existence check then skips this process's names still in use.
unsigned long NextNumber() {
  unsigned long pid = GetCurrentProcessId();
  unsigned long n = g_counter.fetch_add(1, std::memory_order_relaxed);
  if (pid < (1ul << 15)) return (pid << 16) | (n & 0xFFFF);
  return 0x80000000ul | ((pid & 0x3FFFFF) << 9) | (n & 0x1FF);
}

// Formats into out (MAX_PATH bytes); false when the name would pass 259 bytes.
template <class... Args>
bool FormatName(char* out, const char* format, Args... args) {
  int n = std::snprintf(out, MAX_PATH, format, args...);
  return n > 0 && n < MAX_PATH;
}

}  // namespace

int TmpFile_UniqueNameExt(int machine_id, char* out_path, const char* ext) {
  if (!out_path) return 0;
  out_path[0] = 0;
  if (!ext) ext = "";
  char folder[MAX_PATH];
  if (!VekIni_GetTmpDir(machine_id, folder)) return 0;
  for (int i = 0; i < kNumberedTries; ++i) {
    if (!FormatName(out_path, "%s\\%lX%s", folder, NextNumber(), ext)) break;
    if (!VekDos_FileExistQuiet(out_path)) return 1;
  }
  for (int i = 0; i < kStampTries; ++i) {
    if (!FormatName(out_path, "%s\\%ld%s", folder, VekDos_TimeStampSec(), ext)) break;
    if (!VekDos_FileExistQuiet(out_path)) return 1;
    Sleep(1000);
  }
  out_path[0] = 0;
  return 0;
}

int TmpFile_UniqueName(int machine_id, char* out_path) {
  return TmpFile_UniqueNameExt(machine_id, out_path, ".WF");
}

int TmpFile_GetTempFileName(int machine_id, char* out_path) {
  if (!out_path) return 0;
  out_path[0] = 0;
  char folder[MAX_PATH];
  if (!VekIni_GetTmpDir(machine_id, folder)) return 0;
  if (GetTempFileName(folder, "", 0, out_path) == 0) {
    out_path[0] = 0;
    return 0;
  }
  return 1;
}
