#include "toolframe/dbserve_end.h"

#include <cstddef>
#include <cstring>

#include "maker/drawdb/manager_end.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"
#include "toolframe/dbcal.h"
#include "toolframe/nmp/nmp.h"

namespace {

constexpr DWORD kAnswerMs = 2000;
// Sent in the answer's place: a manager that does not know the request
// leaves it there.
constexpr int32_t kNotUnderstood = -1;
static_assert(offsetof(DbcalRequest, args) == kDbEndAnswer);

int32_t peerPid(HANDLE pipe) {
  NmpPeer peer{};
  return Nmp_GetPeer(pipe, &peer) && !peer.remote ? peer.pid : 0;
}

}  // namespace

int32_t DbServe_ServingPid() {
  HANDLE pipe = Nmp_OpenTimeout(kDbManagerPipe, kAnswerMs);
  if (pipe == INVALID_HANDLE_VALUE) return 0;
  const int32_t pid = peerPid(pipe);
  Nmp_Close(pipe);
  return pid;
}

DbServeEnd DbServe_EndUnused(int32_t spare, DWORD grace_ms) {
  HANDLE pipe = Nmp_OpenTimeout(kDbManagerPipe, kAnswerMs);
  if (pipe == INVALID_HANDLE_VALUE) return DbServeEnd::NoManager;
  const int32_t pid = peerPid(pipe);
  // The process is held before it is asked, so the wait and a kill below
  // can only reach the manager that answered.
  HANDLE process = pid > 0 && pid != spare
                       ? OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))
                       : 0;
  if (!process) {
    Nmp_Close(pipe);
    return pid > 0 && pid == spare ? DbServeEnd::Spared : DbServeEnd::NoManager;
  }
  DbcalRequest request{};
  request.code = kDbEndUnused;
  int32_t answer = kNotUnderstood;
  std::memcpy(request.args, &answer, sizeof answer);
  // A manager busy with another program's long request answers late: it
  // is in use, and stays.
  Nmp_SetTimeout(pipe, grace_ms);
  DWORD count = 0;
  const bool sent = Nmp_Write(pipe, &request, sizeof request, &count) && count == sizeof request;
  const bool answered = sent && Nmp_Read(pipe, &request, sizeof request, &count) && count == sizeof request;
  Nmp_Close(pipe);
  if (answered) std::memcpy(&answer, request.args, sizeof answer);
  if (!answered) {
    // It ended meanwhile (dying as it was asked), or it is busy with
    // another program's long request: in use, so it stays.
    const bool ended = WaitForSingleObject(process, kAnswerMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended ? DbServeEnd::Ended : DbServeEnd::InUse;
  }
  if (answer != kDbEnding && answer != kDbEndingUnsaved) {
    CloseHandle(process);
    return DbServeEnd::InUse;
  }
  DbServeEnd end = answer == kDbEnding ? DbServeEnd::Ended : DbServeEnd::Unsaved;
  // It agreed and wrote its drawings: what is left is its leaving.
  if (WaitForSingleObject(process, grace_ms) != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, grace_ms);
    end = DbServeEnd::Killed;
  }
  CloseHandle(process);
  return end;
}

const char* DbServe_EndText(DbServeEnd end) {
  switch (end) {
    case DbServeEnd::NoManager: return "no manager serves";
    case DbServeEnd::Spared: return "the manager served before the job: kept";
    case DbServeEnd::InUse: return "the manager is in use: kept";
    case DbServeEnd::Ended: return "the manager ended";
    case DbServeEnd::Unsaved: return "the manager ended; a drawing could not be written";
    case DbServeEnd::Killed: return "the manager did not end in time: killed";
  }
  return "";
}
