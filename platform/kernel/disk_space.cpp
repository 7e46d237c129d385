/*
 * Answers the disk-space calls from statvfs on the mapped folder. A test can override the free
 * space through Kernel_ScopedDiskFree or a test fact; the figures are then rewritten before either
 * call converts them. GetDiskFreeSpace reports fixed 512-byte sectors grouped into clusters of one
 * file-system block, clamped to 32 bits. GetDiskFreeSpaceEx reports plain byte counts.
 */
#include <sys/statvfs.h>

#include <atomic>
#include <cerrno>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_internal.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/test_facts.h"

namespace {

// Zero means that no scoped override is active.
std::atomic<ULONGLONG> g_free{0};

// The free bytes a test chose, 0 for the real figure.
uint64_t chosenFree() {
  // A nonzero value set through Kernel_ScopedDiskFree is used before the named test fact is read.
  if (ULONGLONG chosen = g_free.load()) return chosen;
  return Kernel_TestFact("VEK_TEST_DISKFREE_MB", 1024 * 1024);
}

// Rewrites the file system's figures as if it had the chosen free space.
void applyChosenFree(struct statvfs& vfs) {
  const uint64_t chosen = chosenFree();
  if (!chosen) return;
  uint64_t block = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // Setting f_frsize, and not only the local variable, means the callers' own f_frsize-or-f_bsize
  // choice sees 4096 as well.
  if (!block) block = vfs.f_frsize = 4096;
  const uint64_t blocks = chosen / block;
  // For example, 10485760 chosen bytes with 4096-byte blocks give 2560 free blocks, for the caller
  // and in total alike. The total is then raised to at least that count, so free space never
  // exceeds the size of the disk.
  vfs.f_bavail = vfs.f_bfree = static_cast<fsblkcnt_t>(blocks);
  if (vfs.f_blocks < blocks) vfs.f_blocks = static_cast<fsblkcnt_t>(blocks);
}

bool statFolder(LPCSTR folder, struct statvfs& vfs) {
  std::string native;
  // A null or empty folder means the current directory.
  if (!folder || !*folder) {
    native = Kernel_NativeCwd();
  } else {
    auto p = Kernel_MapPath(folder, PathMust::Exist);
    if (!p) return false;
    native = std::move(*p);
  }
  if (::statvfs(native.c_str(), &vfs) != 0) {
    // true makes a missing path ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND.
    Kernel_SetLastErrno(errno, true);
    return false;
  }
  applyChosenFree(vfs);
  return true;
}

// Saturates instead of wrapping: 5000000000 becomes 0xFFFFFFFF.
DWORD clampDword(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(v); }

}  // namespace

BOOL GetDiskFreeSpace(LPCSTR root, DWORD* sectors_per_cluster, DWORD* bytes_per_sector,
                      DWORD* free_clusters, DWORD* total_clusters) {
  struct statvfs vfs {};
  if (!statFolder(root, vfs)) return FALSE;
  constexpr uint64_t kSector = 512;
  uint64_t block = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // With 4096-byte blocks there are 8 sectors per cluster and the clusters are 4096 bytes. A block
  // smaller than 512 still counts as one sector, so blocks of 256 bytes give half as many clusters
  // as blocks.
  uint64_t per_cluster = block >= kSector ? block / kSector : 1;
  uint64_t cluster = per_cluster * kSector;
  if (sectors_per_cluster) *sectors_per_cluster = static_cast<DWORD>(per_cluster);
  if (bytes_per_sector) *bytes_per_sector = static_cast<DWORD>(kSector);
  if (free_clusters) *free_clusters = clampDword(static_cast<uint64_t>(vfs.f_bavail) * block / cluster);
  if (total_clusters) *total_clusters = clampDword(static_cast<uint64_t>(vfs.f_blocks) * block / cluster);
  return TRUE;
}

BOOL GetDiskFreeSpaceEx(LPCSTR folder, ULARGE_INTEGER* free_to_caller, ULARGE_INTEGER* total,
                        ULARGE_INTEGER* total_free) {
  struct statvfs vfs {};
  if (!statFolder(folder, vfs)) return FALSE;
  uint64_t block = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // These byte counts are not clamped. free_to_caller uses f_bavail and total_free uses f_bfree.
  if (free_to_caller) free_to_caller->QuadPart = static_cast<uint64_t>(vfs.f_bavail) * block;
  if (total) total->QuadPart = static_cast<uint64_t>(vfs.f_blocks) * block;
  if (total_free) total_free->QuadPart = static_cast<uint64_t>(vfs.f_bfree) * block;
  return TRUE;
}

// Hands g_free and the chosen bytes to Kernel_ScopedFact.
Kernel_ScopedDiskFree::Kernel_ScopedDiskFree(ULONGLONG bytes) : Kernel_ScopedFact(g_free, bytes) {}
