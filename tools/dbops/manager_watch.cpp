#include "tools/dbops/manager_watch.h"

#include "toolframe/dbcal.h"
#include "toolframe/nmp/nmp.h"

namespace {

constexpr DWORD kAnswerMs = 2000;

}  // namespace

int32_t DbManager_Pid() {
  HANDLE pipe = Nmp_OpenTimeout(kDbManagerPipe, kAnswerMs);
  if (pipe == INVALID_HANDLE_VALUE) return 0;
  NmpPeer peer{};
  const int32_t pid = Nmp_GetPeer(pipe, &peer) && !peer.remote ? peer.pid : 0;
  Nmp_Close(pipe);
  return pid;
}

bool DbManager_Lost(int32_t began) { return began > 0 && DbManager_Pid() != began; }
