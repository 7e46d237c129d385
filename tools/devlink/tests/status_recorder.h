// A window procedure for tests that keeps a copy of every status message its
// windows receive, read while the message is handled as receivers read it.
#pragma once

#include <vector>

#include "platform/user/window.h"
#include "tools/devlink/status_ring.h"

namespace devlinktest {

inline std::vector<DevStatusMsg>& RecordedStatus() {
  static std::vector<DevStatusMsg> v;
  return v;
}

inline LRESULT StatusRecorderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kDevStatusWindowMessage) {
    RecordedStatus().push_back(*DevStatus_FromLParam(l));
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

}  // namespace devlinktest
