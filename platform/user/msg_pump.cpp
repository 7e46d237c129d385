// Pumping for tests and modal loops, and the setting-change broadcast.
#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msg_queue.h"
#include "platform/user/window.h"

using namespace user::msg;

namespace {

// A pump stops after this many messages, so a window that never validates
// itself cannot hold it forever.
constexpr int kPumpLimit = 100000;
// A broadcast does not wait longer than this for one window.
constexpr unsigned kBroadcastWaitMs = 5000;

}  // namespace

int Ui_Pump() {
  Queue* q = CurrentQueue();
  if (!q) return 0;
  int handled = ServeSent(*q);
  MSG msg;
  while (handled < kPumpLimit && PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the caller's loop still sees it
      break;
    }
    ++handled;
    // Inside a modal dialog (a test's dialog hook), keys go through the
    // dialog's navigation first, as in the modal loop itself.
    if (Ui_DialogPreTranslate(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return handled;
}

bool Ui_PumpUntil(bool (*predicate)(void*), void* context, unsigned timeoutMs) {
  Queue* q = CurrentQueue();
  uint64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    if (predicate(context)) return true;
    Ui_Pump();
    if (predicate(context)) return true;
    uint64_t now = NowMs();
    if (now >= deadline) return false;
    // The predicate may hang on things outside the queue (another process's
    // files): look again at least every 10 ms.
    uint64_t until = now + 10 < deadline ? now + 10 : deadline;
    if (q) {
      uint64_t seen;
      {
        std::lock_guard<std::mutex> lock(q->mutex);
        seen = q->seenByPeek;
      }
      WaitChange(*q, seen, until);
    } else {
      Sleep(static_cast<DWORD>(until - now));
    }
  }
}

void Ui_BroadcastSettingChange(LPCSTR section) {
  for (HWND w : TopLevelWindows()) {
    LRESULT ignored;
    SendCore(w, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(section), NowMs() + kBroadcastWaitMs, true,
             false, &ignored);
  }
}
