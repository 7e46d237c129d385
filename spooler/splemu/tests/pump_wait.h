// Waiting in a test for what the window's threads do, pumping the test
// thread's messages meanwhile (the window may send to windows it owns).
#pragma once

#include "platform/kernel/tests/wait_until.h"
#include "platform/user/message.h"

namespace splemutest {

// True as soon as the condition holds, false when it still fails after `ms`.
template <typename F>
bool WaitFor(F condition, int ms = 5000) {
  return testwait::Until(
      [&] {
        if (condition()) return true;
        Ui_Pump();
        return false;
      },
      ms);
}

}  // namespace splemutest
