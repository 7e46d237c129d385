/*
 * Wraps Kernel_StartThread in the C run-time's thread starters. crt_beginthread runs a function
 * that returns nothing and always ends with code 0. crt_beginthreadex passes its function's result
 * on as the exit code, may start the thread suspended and reports the thread id. crt_endthreadex
 * ends the calling thread with a code.
 */
#include <cerrno>

#include "platform/kernel/crt.h"
#include "platform/kernel/threads.h"
#include "platform/kernel/threads_internal.h"

uintptr_t crt_beginthread(void (*start)(void*), unsigned, void* arg) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    errno = EINVAL;
    // A failure gives -1 here but 0 from the ex form, matching the two Windows calls.
    return static_cast<uintptr_t>(-1);
  }
  HANDLE handle = Kernel_StartThread(
      [start, arg]() -> DWORD {
        start(arg);
        return 0;
      },
      false, true, nullptr);
  if (!handle) {
    errno = EAGAIN;
    return static_cast<uintptr_t>(-1);
  }
  return handle;
}

uintptr_t crt_beginthreadex(void*, unsigned, unsigned (*start)(void*), void* arg, unsigned init_flag,
                            unsigned* thread_id) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    errno = EINVAL;
    return 0;
  }
  DWORD id = 0;
  HANDLE handle = Kernel_StartThread([start, arg]() -> DWORD { return start(arg); },
                                     (init_flag & CREATE_SUSPENDED) != 0, false, &id);
  if (!handle) {
    errno = EAGAIN;
    return 0;
  }
  if (thread_id) *thread_id = id;
  return handle;
}

void crt_endthreadex(unsigned code) { Kernel_EndThread(code); }
