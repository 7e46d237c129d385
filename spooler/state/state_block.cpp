#include <cstdio>
#include <mutex>

#include "platform/kernel/named_objects.h"
#include "spooler/state/state_internal.h"

namespace {

std::mutex g_lock;
HANDLE g_mapping = 0;
VekState* g_view = nullptr;

}  // namespace

VekState* VekState_View() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_view;
}

// The kernel zero-fills a new mapping before another process can open it;
// filling here would wipe a slot claimed in between.
VekState* VekState_Alloc() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_view) return g_view;
  if (!g_mapping) {
    g_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(VekState),
                                   "SHAREMEM_VEKSTATE");
    if (!g_mapping) {
      std::fputs("VekState_Alloc  !CreateFileMapping\n", stdout);
      return nullptr;
    }
  }
  g_view = static_cast<VekState*>(MapViewOfFile(g_mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(VekState)));
  if (!g_view) std::fputs("VekState_Alloc  !MapViewOfFile\n", stdout);
  return g_view;
}

void VekState_Free() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_view) UnmapViewOfFile(g_view);
  g_view = nullptr;
  if (g_mapping) CloseHandle(g_mapping);
  g_mapping = 0;
}
