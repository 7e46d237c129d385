// WaitForInputIdle: a started program is ready for the messages of its
// caller once its first top-level window exists in the shared table.
#include <thread>

#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"
#include "platform/user/msg_queue.h"
#include "platform/user/window.h"

namespace {

struct Search {
  DWORD pid;
  bool found;
};

BOOL FindOwned(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner != s->pid) return TRUE;
  s->found = true;
  return FALSE;
}

}  // namespace

DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds) {
  DWORD pid = GetProcessId(process);
  if (!pid) return WAIT_FAILED;
  const uint64_t deadline = milliseconds == INFINITE ? 0 : user::msg::NowMs() + milliseconds;
  for (;;) {
    Search s{pid, false};
    EnumWindows(FindOwned, reinterpret_cast<LPARAM>(&s));
    if (s.found) return 0;
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return WAIT_FAILED;
    if (deadline && user::msg::NowMs() >= deadline) return WAIT_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
