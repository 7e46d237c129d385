// What the runs of vekexprn as a program share: waiting for what the
// program shows, and finding a control of its windows by id.
#pragma once

#include <functional>

#include "platform/kernel/tests/wait_until.h"
#include "platform/user/window.h"

namespace exprnrun {

// Polls every 20 ms until done or ms have passed by the clock; the last
// answer.
inline bool WaitFor(const std::function<bool()>& done, int ms = 15000) { return testwait::Until(done, ms, 20); }

// A control of the window or of its child dialogs, by id.
inline HWND Control(HWND top, int id) {
  struct Find {
    int id;
    HWND found;
  } find{id, 0};
  EnumChildWindows(
      top,
      [](HWND child, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<Find*>(lp);
        if (GetDlgCtrlID(child) != f->id) return TRUE;
        f->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

}  // namespace exprnrun
