/*
 * Windows critical sections built on a std::recursive_mutex allocated into cs->impl, so the owning
 * thread may enter again. InitializeCriticalSection must run before the other calls, and
 * DeleteCriticalSection frees the mutex.
 */
#include <mutex>

#include "platform/kernel/threads.h"

namespace {
std::recursive_mutex* impl(CRITICAL_SECTION* cs) { return static_cast<std::recursive_mutex*>(cs->impl); }
}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* cs) { cs->impl = new std::recursive_mutex; }
void EnterCriticalSection(CRITICAL_SECTION* cs) { impl(cs)->lock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) { return impl(cs)->try_lock() ? TRUE : FALSE; }
void LeaveCriticalSection(CRITICAL_SECTION* cs) { impl(cs)->unlock(); }
void DeleteCriticalSection(CRITICAL_SECTION* cs) {
  delete impl(cs);
  cs->impl = nullptr;
}
