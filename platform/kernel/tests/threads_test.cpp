/*
 * Tests the kernel's Win32-style threads, events, waits and critical sections. It covers threads
 * started suspended or running and their exit codes, CRT-style starters and who closes their
 * handles, and auto- and manual-reset events under single, any-of and all-of waits. It also covers
 * pulses, closed and stale handles, and critical-section recursion. Each test closes what it
 * creates; the crt_beginthread part checks that Kernel_HandleCount returns to its starting value.
 */
#include "platform/kernel/crt.h"  // first: its stat-like field names meet <sys/stat.h> macros

#include <gtest/gtest.h>

#include <atomic>

#include "platform/kernel/handles.h"
#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"

namespace {

// The thread's parameter carries an integer in the pointer value, and the thread returns it as its
// exit code.
DWORD returnParameter(void* parameter) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter)); }

struct IdProbe {
  // The value is atomic because the new thread writes it while the test thread reads it.
  std::atomic<DWORD> seen{0};
};
DWORD recordId(void* probe) {
  static_cast<IdProbe*>(probe)->seen = GetCurrentThreadId();
  return 0;
}

}  // namespace

TEST(Threads, ExitCodeSuspendAndIds) {
  IdProbe probe;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, recordId, &probe, CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, 0u);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  DWORD code = 0;
  // Since the thread is suspended, a 30 ms wait must time out. The exit code reads STILL_ACTIVE,
  // and the probe is still 0.
  EXPECT_EQ(WaitForSingleObject(thread, 30), WAIT_TIMEOUT);  // suspended: never ran
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(probe.seen.load(), 0u);
  // ResumeThread returns the previous suspend count, which is 1 after CREATE_SUSPENDED.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  // The id the thread saw for itself must equal the one CreateThread reported.
  EXPECT_EQ(probe.seen.load(), id);
  EXPECT_TRUE(CloseHandle(thread));

  // The stack size is 4096, and a null id pointer is accepted.
  thread = CreateThread(nullptr, 4096, returnParameter, reinterpret_cast<void*>(uintptr_t{77}), 0, nullptr);
  EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST));
  // The test expects the priority request to succeed, yet the priority still reads back as normal.
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL));
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 77u);
  EXPECT_TRUE(CloseHandle(thread));
}

TEST(Threads, CrtThreads) {
  // _beginthreadex with _endthreadex from deep inside.
  unsigned id = 0;
  auto ender = [](void*) -> unsigned {
    // Ends the thread with code 9 from inside its function. An exit code of 9 rather than 1 shows
    // the return was skipped.
    crt_endthreadex(9);
    return 1;  // never reached
  };
  uintptr_t thread = crt_beginthreadex(nullptr, 0, ender, nullptr, 0, &id);
  ASSERT_NE(thread, 0u);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(WaitForSingleObject(static_cast<HANDLE>(thread), INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(static_cast<HANDLE>(thread), &code));
  EXPECT_EQ(code, 9u);
  CloseHandle(static_cast<HANDLE>(thread));

  // _beginthread: the handle closes itself when the thread ends.
  size_t before = Kernel_HandleCount();
  HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  // The thread is passed a pointer to go. go stays alive until it is closed below, after the
  // thread has ended.
  uintptr_t self_closing = crt_beginthread([](void* event) { WaitForSingleObject(*static_cast<HANDLE*>(event), INFINITE); },
                                           0, &go);
  ASSERT_NE(self_closing, static_cast<uintptr_t>(-1));
  // The thread is still blocked on go, so its handle is not yet signalled.
  EXPECT_EQ(WaitForSingleObject(static_cast<HANDLE>(self_closing), 20), WAIT_TIMEOUT);
  SetEvent(go);
  // Polls for up to 500 × 10 ms = 5 s until the handle table drops the thread's entry.
  for (int i = 0; i < 500 && Kernel_HandleGet(static_cast<HANDLE>(self_closing)); ++i) Sleep(10);
  EXPECT_FALSE(Kernel_HandleGet(static_cast<HANDLE>(self_closing)));
  CloseHandle(go);
  // Both go and the self-closing thread handle are gone, so the count is back where it started.
  EXPECT_EQ(Kernel_HandleCount(), before);
}

TEST(Events, AutoAndManualResetWithMultipleWaits) {
  HANDLE manual = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE automatic = CreateEvent(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(manual, 0u);
  ASSERT_NE(automatic, 0u);
  HANDLE both[] = {manual, automatic};
  // Only automatic is set, so index 1 is returned, and the wait resets it.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);  // auto reset took it
  EXPECT_TRUE(SetEvent(manual));
  EXPECT_TRUE(SetEvent(automatic));
  // With both set, the lowest index wins. automatic stays set because only the returned object is
  // taken, which the next two waits confirm.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);  // first signalled wins
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);  // manual stays set
  EXPECT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);

  // Wait-all takes both at once or nothing.
  EXPECT_TRUE(SetEvent(automatic));
  // manual is reset, so the wait-all times out. It must not take automatic while waiting.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
  // This single wait takes automatic, so it is set again below.
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);  // not consumed by the failed wait
  SetEvent(automatic);
  SetEvent(manual);
  // The wait-all succeeds only once both are set, and then it consumes the auto-reset event.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  HANDLE twice[] = {manual, manual};
  // The same handle twice in a wait-all makes the wait fail.
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);

  // A wait wakes when another thread sets the event.
  ResetEvent(manual);
  // The setter sleeps 20 ms, then sets automatic. Its own handle is also in the wait list below.
  HANDLE setter = CreateThread(
      nullptr, 0,
      [](void* event) -> DWORD {
        Sleep(20);
        return SetEvent(*static_cast<HANDLE*>(event)) ? 0 : 1;
      },
      &automatic, 0, nullptr);
  HANDLE with_thread[] = {manual, automatic, setter};
  // Even if the setter has already ended by the time the wait looks, automatic at index 1 outranks
  // the thread at index 2.
  EXPECT_EQ(WaitForMultipleObjects(3, with_thread, FALSE, 10000), WAIT_OBJECT_0 + 1);
  WaitForSingleObject(setter, INFINITE);
  CloseHandle(setter);

  CloseHandle(manual);
  CloseHandle(automatic);
}

TEST(Events, PulseReleasesWaitersAndLeavesTheEventReset) {
  for (BOOL manual : {TRUE, FALSE}) {
    HANDLE event = CreateEvent(nullptr, manual, FALSE, nullptr);
    auto waiter = [](void* e) -> DWORD { return WaitForSingleObject(*static_cast<HANDLE*>(e), 10000); };
    HANDLE threads[] = {CreateThread(nullptr, 0, waiter, &event, 0, nullptr),
                        CreateThread(nullptr, 0, waiter, &event, 0, nullptr)};
    // The waiters may not be waiting yet: pulse until both are released.
    int pulses = 0;
    // Loops until both waiters have ended (a 5 ms wait-all) or 1000 pulses have been sent.
    while (WaitForMultipleObjects(2, threads, TRUE, 5) == WAIT_TIMEOUT && pulses < 1000) {
      EXPECT_TRUE(PulseEvent(event));
      // After a pulse, the event is reset for both kinds.
      EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
      ++pulses;
    }
    for (HANDLE t : threads) {
      DWORD code = 1;
      GetExitCodeThread(t, &code);
      // WAIT_OBJECT_0 means the waiter was woken by the event, not by its 10 s timeout.
      EXPECT_EQ(code, WAIT_OBJECT_0) << manual;
      CloseHandle(t);
    }
    CloseHandle(event);
  }
}

TEST(Waits, ClosedHandlesAndTimeouts) {
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  DWORD start = GetTickCount();
  EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
  // The 49 leaves 1 ms for tick rounding.
  EXPECT_GE(GetTickCount() - start, 49u);
  EXPECT_TRUE(CloseHandle(event));
  SetLastError(0);
  // SetLastError(0) beforehand shows that ERROR_INVALID_HANDLE comes from this wait.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(SetEvent(event));
  // Closing an already closed handle fails.
  EXPECT_FALSE(CloseHandle(event));

  // The slot is reused, the handle value never.
  HANDLE newer = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  // The new event may reuse the freed slot but gets a different value, so the old handle stays
  // invalid.
  EXPECT_NE(newer, event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  HANDLE mixed[] = {newer, event};
  // One stale handle fails the whole wait, even though newer is signalled.
  EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_FAILED);
  // A count of 0 fails with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(WaitForMultipleObjects(0, mixed, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WaitForSingleObject(0, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
  CloseHandle(newer);
}

TEST(CriticalSections, AreRecursiveAndExclusive) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  // The owner may enter again, so two leaves are needed below.
  EXPECT_TRUE(TryEnterCriticalSection(&cs));  // the owner enters again
  auto other = [](void* p) -> DWORD { return TryEnterCriticalSection(static_cast<CRITICAL_SECTION*>(p)) ? 1 : 0; };
  HANDLE t = CreateThread(nullptr, 0, other, &cs, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  DWORD code = 2;
  GetExitCodeThread(t, &code);
  // The other thread's try fails while this thread owns the section.
  EXPECT_EQ(code, 0u);
  CloseHandle(t);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);

  auto enter_leave = [](void* p) -> DWORD {
    auto* section = static_cast<CRITICAL_SECTION*>(p);
    if (!TryEnterCriticalSection(section)) return 0;
    LeaveCriticalSection(section);
    return 1;
  };
  // After both leaves, the section is free, so another thread can enter it and leave.
  t = CreateThread(nullptr, 0, enter_leave, &cs, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 1u);
  CloseHandle(t);
  DeleteCriticalSection(&cs);
}
