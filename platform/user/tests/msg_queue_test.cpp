// Queues within one process: order, sends between threads, threads that
// end, timers, key translation, waits.
#include <atomic>
#include <thread>

#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"
#include "platform/user/tests/msg_fixture.h"
#include "platform/user/user_internal.h"

namespace {

using msgtest::journal;
using msgtest::MsgTest;

// The owner thread queues, in roughly the reverse of the expected order, a quit, a timer, an
// invalid region, a post and a send from another thread; the journal must show the send first,
// then the post, the paint and the timer, with the quit ending the loop last.
TEST_F(MsgTest, SentBeforePostedBeforePaintBeforeTimerAndQuitLast) {
  msgtest::handler() = [](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    journal().add("user " + std::to_string(msg - WM_USER));
    return 0;
  };
  WPARAM quitCode = 0;
  std::thread owner([&] {
    // Visible, so that invalidating it later yields a WM_PAINT.
    HWND w = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(w, 0u);
    HDC dc = GetDC(w);  // a surface: from now on invalid parts paint
    ReleaseDC(w, dc);
    // Validating, pumping and emptying the journal drops the paint from creation, so only the
    // messages queued below are recorded.
    ValidateRect(w, nullptr);
    Ui_Pump();
    journal().take();

    // Posted first on purpose: the quit must still come out after everything else.
    PostQuitMessage(3);
    SetTimer(w, 9, 10, nullptr);
    InvalidateRect(w, nullptr, FALSE);
    PostMessageA(w, WM_USER + 1, 0, 0);
    // Sleeping past the 10 ms period makes the timer due before the loop starts, so its place in
    // the journal shows ordering, not timing.
    Sleep(30);  // the timer is due
    // The owner does not enter GetMessage until its queue status reports this send as pending, so
    // the send is waiting before any message is taken.
    std::thread sender([w] { SendMessageA(w, WM_USER + 2, 0, 0); });
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) Sleep(1);
    MSG m;
    while (GetMessageA(&m, 0, 0, 0) > 0) DispatchMessageA(&m);
    // After the loop, m holds WM_QUIT, whose wParam carries the code given to PostQuitMessage.
    quitCode = m.wParam;
    sender.join();
    DestroyWindow(w);
  });
  owner.join();
  // "user 2" comes before "user 1": the send is served ahead of the post even though it arrived
  // last.
  EXPECT_EQ(journal().take(), (std::vector<std::string>{"user 2", "user 1", "paint", "timer 9"}));
  EXPECT_EQ(quitCode, 3u);
}

// If A did not dispatch B's nested send while blocked, both threads would wait for each other
// forever.
TEST_F(MsgTest, WaitingSenderServesANestedSendToItsOwnWindow) {
  // B's window, asked by A, asks A's window back while A waits.
  msgtest::handler() = [](HWND, UINT msg, WPARAM, LPARAM lp) -> LRESULT {
    switch (msg) {
      case WM_USER + 10:
        journal().add(InSendMessage() ? "in send" : "not in send");
        // lp carries A's window; A's answer of 7, plus one, is the 8 that A receives.
        return SendMessageA(static_cast<HWND>(lp), WM_USER + 11, 0, 0) + 1;
      case WM_USER + 11:
        return 7;
      case WM_USER + 12:
        PostQuitMessage(0);
        return 0;
    }
    return 0;
  };
  std::atomic<HWND> wb{0};
  std::thread b([&] {
    HWND w = makeWindow();
    wb = w;
    MSG m;
    while (GetMessageA(&m, 0, 0, 0) > 0) DispatchMessageA(&m);
    DestroyWindow(w);
  });
  while (!wb) Sleep(1);
  LRESULT answer = 0;
  std::thread a([&] {
    HWND wa = makeWindow();
    // A runs no message loop, so the nested WM_USER + 11 can only be served from inside this
    // waiting SendMessage.
    answer = SendMessageA(wb, WM_USER + 10, 0, static_cast<LPARAM>(wa));
    // Posted after the answer, so B stops only once the exchange is done.
    PostMessageA(wb, WM_USER + 12, 0, 0);
    DestroyWindow(wa);
  });
  a.join();
  b.join();
  EXPECT_EQ(answer, 8);
  // A single line: the WM_USER + 10 handler ran once, and it ran inside a send.
  EXPECT_EQ(journal().take(), std::vector<std::string>{"in send"});
}

// ReplyMessage hands the sender 5 and frees it while the handler keeps running; the handler's
// later return of 9 goes nowhere.
TEST_F(MsgTest, ReplyMessageReleasesTheSenderAndTimeoutsEnd) {
  HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  msgtest::handler() = [release](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_USER + 1) {
      EXPECT_TRUE(ReplyMessage(5));
      EXPECT_FALSE(ReplyMessage(6));  // answered once
      // The owner stays inside the first message until the sender sets the event, which keeps the
      // owner busy for the timed send.
      WaitForSingleObject(release, 5000);
      return 9;
    }
    if (msg == WM_USER + 3) PostQuitMessage(0);
    return 0;
  };
  std::atomic<HWND> target{0};
  std::thread owner([&] {
    HWND w = makeWindow();
    target = w;
    MSG m;
    while (GetMessageA(&m, 0, 0, 0) > 0) DispatchMessageA(&m);
    DestroyWindow(w);
  });
  while (!target) Sleep(1);
  std::thread sender([&] {
    EXPECT_EQ(SendMessageA(target, WM_USER + 1, 0, 0), 5);
    // The owner is still inside the first message: a bounded send gives up.
    ULONG_PTR result = 1;
    // The owner is blocked for all 50 ms, so the send fails with 0 and ERROR_TIMEOUT, and result
    // is zeroed from its starting 1.
    EXPECT_EQ(SendMessageTimeoutA(target, WM_USER + 2, 0, 0, SMTO_NORMAL, 50, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(result, 0u);
    // The owner is released first so that it can leave the handler and reach the posted quit
    // request.
    SetEvent(release);
    PostMessageA(target, WM_USER + 3, 0, 0);
  });
  sender.join();
  owner.join();
  CloseHandle(release);
}

// A send whose target thread ends must come back with 0, never hang.
TEST_F(MsgTest, SendToTheWindowOfAnEndedThreadReturnsZero) {
  // A thread's windows go with it, whether or not it ever looked at its
  // queue.
  for (bool pumps : {true, false}) {
    HWND gone = 0;
    std::thread t1([&] {
      gone = makeWindow();
      MSG m;
      // With pumps set, the thread touched its queue; without it, the thread only made a window.
      // In both cases the window must be gone once the thread returns.
      if (pumps) PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE);
    });
    t1.join();
    EXPECT_FALSE(IsWindow(gone)) << pumps;
    EXPECT_EQ(SendMessageA(gone, WM_USER + 1, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(gone, WM_USER + 1, 0, 0));
  }

  // A thread that ends while a send waits for it.
  msgtest::handler() = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 42; };
  {
    // A manual-reset event keeps the owner thread alive, with no message loop, while a send to its
    // window waits.
    HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<HWND> w{0};
    std::thread owner([&] {
      GetQueueStatus(0);
      w = makeWindow();
      WaitForSingleObject(release, 10000);
    });
    while (!w) Sleep(1);
    std::atomic<bool> done{false};
    LRESULT result = -1;
    std::thread sender([&] {
      result = SendMessageA(w, WM_USER + 1, 0, 0);
      done = true;
    });
    // The owner never pumps, so after 50 ms the send must still be waiting.
    Sleep(50);
    EXPECT_FALSE(done);
    SetEvent(release);
    owner.join();
    // Waits up to 500 × 10 ms, that is five seconds, for the send to return after the owner ends.
    for (int i = 0; i < 500 && !done; ++i) Sleep(10);
    ASSERT_TRUE(done) << "the send still waits for a thread that has ended";
    sender.join();
    // The result is 0 rather than the handler's 42, because the message was never dispatched.
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(IsWindow(w));
    CloseHandle(release);
  }
}

// Records the message number and timer id on each call; the 275 in the expectation is WM_TIMER.
void CountingTimerProc(HWND, UINT msg, UINT_PTR id, DWORD) {
  journal().add("proc " + std::to_string(msg) + " " + std::to_string(id));
}

TEST_F(MsgTest, TimersCoalesceCallTheirProcedureAndDieWithTheirWindow) {
  std::thread t([] {
    MSG m;
    // A thread timer with a procedure: dispatching its WM_TIMER calls it.
    UINT_PTR id = SetTimer(0, 0, 10, CountingTimerProc);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(m.wParam, id);
    DispatchMessageA(&m);
    EXPECT_TRUE(KillTimer(0, id));
    // The second kill finds no timer and fails.
    EXPECT_FALSE(KillTimer(0, id));

    // A window timer overdue several times over comes once.
    HWND w = makeWindow();
    SetTimer(w, 4, 10, nullptr);
    // Six periods pass, yet only one WM_TIMER is waiting.
    Sleep(60);
    int timers = 0;
    while (PeekMessageA(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE)) ++timers;
    EXPECT_EQ(timers, 1);

    // A posted WM_TIMER naming a procedure no timer has calls nothing.
    PostMessageA(0, WM_TIMER, 77, reinterpret_cast<LPARAM>(CountingTimerProc));
    ASSERT_TRUE(PeekMessageA(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
    DispatchMessageA(&m);

    // The window's timer goes with the window.
    DestroyWindow(w);
    // Long enough for a surviving timer to come due again.
    Sleep(30);
    EXPECT_FALSE(PeekMessageA(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
  });
  t.join();
  // A single line: only the dispatched thread timer called the procedure.
  EXPECT_EQ(journal().take(), std::vector<std::string>{"proc 275 " + std::to_string(0x7FF0)});
}

// Each key is posted as down, then up. TranslateMessage on the WM_KEYDOWN must queue its
// characters ahead of the WM_KEYUP that is already queued.
TEST_F(MsgTest, TranslateMessageTypesCharactersBeforeTheNextKey) {
  struct Case {
    int vk;
    LPARAM lp;
    bool shift;
    std::vector<WPARAM> chars;
  };
  const Case cases[] = {
      {VK_PACKET, static_cast<LPARAM>(0x82A0u << 16), false, {0x82, 0xA0}},  // "あ": lead, then trail
      {VK_PACKET, static_cast<LPARAM>(0xB1u << 16), false, {0xB1}},          // half-width katakana
      {'A', 0, false, {'a'}},
      {'A', 0, true, {'A'}},
      {'1', 0, true, {'!'}},
      {VK_RETURN, 0, false, {'\r'}},
      {VK_F5, 0, false, {}},
  };
  std::thread t([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.vk);
      // Sets the shift state that TranslateMessage reads, so 'A' gives 'a' or 'A' and '1' gives
      // '!'.
      user::SetKeyDownForInput(VK_SHIFT, c.shift);
      PostMessageA(0, WM_KEYDOWN, static_cast<WPARAM>(c.vk), c.lp);
      PostMessageA(0, WM_KEYUP, static_cast<WPARAM>(c.vk), c.lp);
      std::vector<WPARAM> chars;
      MSG m;
      ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
      EXPECT_LT(GetKeyState(c.vk), 0);  // down while its message is handled
      TranslateMessage(&m);
      while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE) && m.message == WM_CHAR) chars.push_back(m.wParam);
      // The read loop stops at the first message that is not WM_CHAR; that message being the
      // key-up proves the characters came first.
      EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYUP));
      // The key state follows removed messages: the key was down after WM_KEYDOWN and is up after
      // WM_KEYUP.
      EXPECT_GE(GetKeyState(c.vk), 0);
      EXPECT_EQ(chars, c.chars);
    }
    // Cleared so that later tests do not see shift held down.
    user::SetKeyDownForInput(VK_SHIFT, false);
  });
  t.join();
}

TEST_F(MsgTest, FiltersWaitsAndRegisteredMessages) {
  std::thread t([this] {
    HWND w = makeWindow();
    MSG m;
    PostMessageA(0, WM_USER + 1, 0, 0);
    PostMessageA(w, WM_USER + 2, 0, 0);
    PostMessageA(w, WM_APP + 3, 0, 0);
    // By window, by range, thread messages only; the rest stays in order.
    ASSERT_TRUE(PeekMessageA(&m, w, 0, 0, PM_REMOVE));
    // Filtering by w skipped the thread message WM_USER + 1 that was posted before it.
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
    // PM_NOREMOVE leaves WM_APP + 3 queued for the last peek.
    ASSERT_TRUE(PeekMessageA(&m, 0, WM_APP, WM_APP + 10, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 3));
    // The all-ones window filter takes only messages without a window, here the thread message.
    ASSERT_TRUE(PeekMessageA(&m, static_cast<HWND>(0xFFFFFFFFu), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(m.hwnd, 0u);
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 3));
    EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));

    // MsgWaitForMultipleObjects: a signalled object, then input.
    HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    // The event is already signalled, so the wait returns index 0.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 1000, QS_ALLINPUT), WAIT_OBJECT_0);
    ResetEvent(event);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
    DWORD me = GetCurrentThreadId();
    std::thread poster([me] {
      Sleep(20);
      PostThreadMessageA(me, WM_USER + 5, 0, 0);
    });
    // A post that arrives during the wait gives one past the last handle.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    poster.join();
    // The wait reports the message but leaves it queued.
    EXPECT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    CloseHandle(event);
    DestroyWindow(w);
  });
  t.join();
  UINT a = RegisterWindowMessageA("VekMsgTestMessage");
  // Registered numbers start at kRegisteredMessageFirst. Names match regardless of case, different
  // names get different numbers, and an empty name gets 0.
  EXPECT_GE(a, kRegisteredMessageFirst);
  EXPECT_EQ(RegisterWindowMessageA("vekmsgtestmessage"), a);
  EXPECT_NE(RegisterWindowMessageA("VekMsgOtherMessage"), a);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

}  // namespace
