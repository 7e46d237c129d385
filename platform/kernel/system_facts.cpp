// Processors and memory for planning work that must fit the computer.
#include <sched.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/system.h"
#include "platform/kernel/test_facts.h"

namespace {

// A nonzero value, stored through Kernel_ScopedProcessorCount, overrides both VEK_TEST_CPUS and
// the system count; 0 means no override.
std::atomic<DWORD> g_processors{0};
std::atomic<ULONGLONG> g_physical{0};

// Counts the processors this process may run on, which can be fewer than those online. If the
// affinity query fails or reports none, it falls back to the online count, and then to 1, so the
// result is never 0.
DWORD affinityProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<DWORD>(count);
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<DWORD>(online) : 1;
}

// Precedence is the scoped override, then VEK_TEST_CPUS when it is 1 to 4096, then affinity. For
// example, VEK_TEST_CPUS=8 gives 8, while VEK_TEST_CPUS=5000 is ignored.
DWORD processors() {
  if (DWORD chosen = g_processors.load()) return chosen;
  if (uint64_t chosen = Kernel_TestFact("VEK_TEST_CPUS", 1); chosen && chosen <= 4096)
    return static_cast<DWORD>(chosen);
  return affinityProcessors();
}

}  // namespace

void GetSystemInfo(SYSTEM_INFO* info) {
  if (!info) return;
  // Zeroing first leaves every field not set below at 0, including the processor type on builds
  // other than x86-64.
  std::memset(info, 0, sizeof *info);
#if defined(__x86_64__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  info->dwProcessorType = 8664;
#else
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
  const long page = sysconf(_SC_PAGESIZE);
  info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
  info->dwAllocationGranularity = 65536;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x10000));
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x7FFFFFFEFFFFull));
  info->dwNumberOfProcessors = processors();
  const DWORD bits = info->dwNumberOfProcessors;
  // Sets one bit per processor, so 4 processors give 15. At 64 or more, a shift by the full width
  // is avoided by setting every bit.
  info->dwActiveProcessorMask = bits >= 64 ? ~uintptr_t{0} : (uintptr_t{1} << bits) - 1;
}

Kernel_ScopedProcessorCount::Kernel_ScopedProcessorCount(DWORD count) : Kernel_ScopedFact(g_processors, count) {}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
  // The caller must set dwLength to the structure's size before the call.
  if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct sysinfo si {};
  if (::sysinfo(&si) != 0) {
    Kernel_SetLastErrno(errno, true);
    return FALSE;
  }
  // sysinfo counts in mem_unit-byte units, and 0 is taken as 1.
  const ULONGLONG unit = si.mem_unit ? si.mem_unit : 1;
  ULONGLONG total = static_cast<ULONGLONG>(si.totalram) * unit;
  ULONGLONG avail = (static_cast<ULONGLONG>(si.freeram) + si.bufferram) * unit;
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  // A page count from sysconf replaces the sysinfo total.
  if (pages > 0 && page > 0) total = static_cast<ULONGLONG>(pages) * static_cast<ULONGLONG>(page);
  // VEK_TEST_PHYSMEM_KB counts kibibytes, so 2048 gives 2097152 bytes. Only the total is replaced.
  if (ULONGLONG chosen = g_physical.load())
    total = chosen;
  else if (uint64_t env = Kernel_TestFact("VEK_TEST_PHYSMEM_KB", 1024))
    total = env;
  // The clamp keeps total - avail from wrapping when a small test total is set.
  if (avail > total) avail = total;
  // Total 1000 with 250 available gives 75.
  status->dwMemoryLoad = total ? static_cast<DWORD>((total - avail) * 100 / total) : 0;
  status->ullTotalPhys = total;
  status->ullAvailPhys = avail;
  status->ullTotalPageFile = total + static_cast<ULONGLONG>(si.totalswap) * unit;
  status->ullAvailPageFile = avail + static_cast<ULONGLONG>(si.freeswap) * unit;
  status->ullTotalVirtual = 0x7FFFFFFE0000ull;
  status->ullAvailVirtual = status->ullTotalVirtual;
  status->ullAvailExtendedVirtual = 0;
  return TRUE;
}

Kernel_ScopedPhysicalMemory::Kernel_ScopedPhysicalMemory(ULONGLONG bytes) : Kernel_ScopedFact(g_physical, bytes) {}
