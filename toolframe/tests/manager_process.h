// The drawing-database manager a test started through the client: its
// process id, and stopping it at the end of the test.
#pragma once

#include <signal.h>

#include <cstdint>
#include <thread>

#include "toolframe/dbcal.h"
#include "toolframe/nmp/nmp.h"

namespace tftest {

// The process serving the manager's pipe, 0 when none does.
inline int32_t ManagerPid() {
  HANDLE pipe = Nmp_Open(kDbManagerPipe);
  if (pipe == INVALID_HANDLE_VALUE) return 0;
  NmpPeer peer{};
  int32_t pid = Nmp_GetPeer(pipe, &peer) ? peer.pid : 0;
  Nmp_Close(pipe);
  return pid;
}

// Ends the manager and waits up to five seconds for its pipe to go.
inline void StopManager() {
  int32_t pid = ManagerPid();
  if (pid > 0) kill(pid, SIGTERM);
  for (int i = 0; i < 100 && ManagerPid() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Kills the serving manager as a crash would (SIGKILL) and waits up to ten
// seconds for its pipe to go. False when none served or it stayed.
inline bool KillManager() {
  const int32_t pid = ManagerPid();
  if (pid <= 0 || kill(pid, SIGKILL) != 0) return false;
  for (int i = 0; i < 200 && ManagerPid() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return ManagerPid() == 0;
}

}  // namespace tftest
