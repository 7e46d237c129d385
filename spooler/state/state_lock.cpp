#include <atomic>
#include <cstdio>

#include "platform/kernel/named_objects.h"
#include "spooler/state/vek_state.h"

namespace {

std::atomic<HANDLE> g_mutex{0};

}  // namespace

int VekPipe_CreateSem_VekState() {
  if (g_mutex.load()) return 1;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "SEM32_VEK_VEKSTATE");
  if (!mutex) {
    std::fputs("VekPipe_CreateSem_VekState  !CreateMutex\n", stdout);
    return 0;
  }
  HANDLE expected = 0;
  if (!g_mutex.compare_exchange_strong(expected, mutex)) CloseHandle(mutex);  // another thread was first
  return 1;
}

int VekState_Lock() {
  if (!g_mutex.load() && !VekPipe_CreateSem_VekState()) return 0;
  // An owner that died left the slots as they were: each write is whole
  // fields, so the block stays usable.
  DWORD result = WaitForSingleObject(g_mutex.load(), INFINITE);
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED ? 1 : 0;
}

int VekState_Unlock() {
  HANDLE mutex = g_mutex.load();
  if (!mutex) return 0;
  ReleaseMutex(mutex);
  return 1;
}

void VekState_CloseSem() {
  HANDLE mutex = g_mutex.exchange(0);
  if (mutex) CloseHandle(mutex);
}
