// Waiting in a test for what the window's threads do, pumping the test
// thread's messages meanwhile (the window may send to windows it owns).
#pragma once

#include <thread>

#include "platform/user/message.h"

namespace splemutest {

// True as soon as the condition holds, false when it still fails after `ms`.
template <typename F>
bool WaitFor(F condition, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (condition()) return true;
    Ui_Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

}  // namespace splemutest
