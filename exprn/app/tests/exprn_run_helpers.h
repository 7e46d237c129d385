// What the runs of vekexprn as a program share: waiting for what the
// program shows, and finding a control of its windows by id.
#pragma once

#include <functional>
#include <thread>

#include "platform/user/window.h"

namespace exprnrun {

// Polls every 20 ms until done or ms have passed; the last answer.
inline bool WaitFor(const std::function<bool()>& done, int ms = 15000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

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
