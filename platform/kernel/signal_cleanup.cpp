#include "platform/kernel/signal_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr int kCleanupSlots = 16;
constexpr size_t kCleanupPathBytes = 4096;
enum : int { kSlotFree = 0, kSlotFilling = 1, kSlotHeld = 2 };

struct CleanupSlot {
  std::atomic<int> state{kSlotFree};
  char path[kCleanupPathBytes];
};

CleanupSlot g_cleanup[kCleanupSlots];
static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

// Only async-signal-safe calls: unlink, sigaction through SA_RESETHAND and
// raise.
void RemoveHeldFiles(int sig) {
  for (CleanupSlot& slot : g_cleanup)
    if (slot.state.load() == kSlotHeld) ::unlink(slot.path);
  // The handler was reset on entry: the signal, raised again, ends the
  // process once the handler returns.
  ::raise(sig);
}

// A process that exits with a file still held never finished it either.
void RemoveHeldAtExit() {
  for (CleanupSlot& slot : g_cleanup)
    if (slot.state.load() == kSlotHeld) ::unlink(slot.path);
}

void InstallHandlers() {
  std::atexit(RemoveHeldAtExit);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveHeldFiles;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(sig, &action, nullptr);
  }
}

}  // namespace

int Kernel_RemoveOnSignal(const char* native_path) {
  if (!native_path || std::strlen(native_path) >= kCleanupPathBytes) return -1;
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  for (int i = 0; i < kCleanupSlots; ++i) {
    int expected = kSlotFree;
    if (!g_cleanup[i].state.compare_exchange_strong(expected, kSlotFilling)) continue;
    std::strcpy(g_cleanup[i].path, native_path);
    g_cleanup[i].state.store(kSlotHeld);
    return i;
  }
  return -1;
}

void Kernel_KeepOnSignal(int slot) {
  if (slot < 0 || slot >= kCleanupSlots) return;
  g_cleanup[slot].state.store(kSlotFree);
}
