// Carrying a request block to the manager and its reply back.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "platform/kernel/threads.h"
#include "platform/user/msgbox.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal.h"
#include "toolframe/dbcal_internal.h"
#include "toolframe/msg_box.h"
#include "toolframe/nmp/nmp.h"

namespace dbcal {

std::string PipeOf(const DBCB& dbcb) {
  size_t n = strnlen(dbcb.pipe_name, sizeof dbcb.pipe_name);
  if (n == 0 || n == sizeof dbcb.pipe_name) return kDbManagerPipe;
  return std::string(dbcb.pipe_name, n);
}

}  // namespace dbcal

namespace {

const DbDisplayOps* g_display = nullptr;
// Read once per start: a start under way keeps the wait it began with.
std::atomic<int> g_start_tries{30};
std::atomic<unsigned> g_start_pause_ms{1000};
// The manager is a suite program like any other, found in the program folder.
constexpr const char* kManagerProgram = "DBSERVE.EXE";
const char* g_manager_program = kManagerProgram;
constexpr unsigned kStartLookMs = 20;
// How long a manager that won the race for the pipe against the one we
// started may take to serve: a starting manager holds the pipe before it
// serves it, and the loser leaves after a few seconds (dbserve's wait for
// a held pipe).
constexpr unsigned kRaceGraceMs = 5000;
// A manager that left saying another served (exit 0) lost the race to one
// that already served: the pipe is looked at this long before a manager is
// started again, as many times at most.
constexpr unsigned kRaceLostGraceMs = 500;
constexpr int kRaceRestarts = 3;
// dbserve's exit when the pipe stayed held, unserved, through its wait (a
// manager killed may take that long to let go): no failure either while
// the tries last.
constexpr DWORD kHeldPipeExit = 3;

// Looks at the pipe every few milliseconds until it is served or `ms`
// have passed: a manager not serving yet answers the look at once.
bool WaitForServingPipe(uint64_t ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (Nmp_WaitPipe(kDbManagerPipe)) return true;
    if (GetTickCount() - start >= ms) return false;
    Sleep(kStartLookMs);
  }
}

// Why the manager could not be started, where the user sees it: a box (the
// client is a window program) and the debug trace. `why` is UTF-8.
void ReportStartFailure(const std::string& why) {
  std::string text = "cannot start the drawing-database manager: " + why;
  DbgPrt_Printf("dbcal.lib  Error! %s\n", text.c_str());
  std::string box = Kernel_Utf8ToCp932(text).value_or(text);
  Msg_BoxF(0, MB_OK | MB_ICONERROR, "図面データベース", "%s", box.c_str());
}

// The most parameter bytes one element may bring (records reach 65535 bytes,
// so the total at DBCB 264 is unsigned).
constexpr int kParamLimit = 65535;
constexpr int kParamPiece = 256;

// Gathers the parameter packets of one positioning reply.
struct ParamGather {
  std::vector<uint8_t> bytes;
  int total = -1;
  int32_t element = 0;
  bool broken = false;

  void take(const DbcalRequest& packet) {
    if (broken) return;
    int packet_total = packet.dbcb.data_end;
    if (total < 0) total = packet_total;
    if (packet_total > kParamLimit || packet_total != total || static_cast<int>(bytes.size()) >= total) {
      // A changing total, or a packet beyond it: the stream cannot be
      // trusted, so nothing of it is stored.
      broken = true;
      return;
    }
    int piece = std::min(kParamPiece, total - static_cast<int>(bytes.size()));
    bytes.insert(bytes.end(), packet.args, packet.args + piece);
    element = DB_PositionToElement(packet.dbcb.position);
  }
};

// The transaction with an optional gathering of parameter packets.
int Transact(DbcalRequest* request, int length, ParamGather* gather) {
  bool in_session = request->dbcb.session_flag != 0;
  if (!in_session) {
    std::string pipe = dbcal::PipeOf(request->dbcb);
    int rc = Open_Client_IPC(&request->dbcb, pipe.c_str(), length);
    if (rc != 0) {
      DbgPrt_Printf("dbcal.lib  Error! Open_Client_IPC() rc[%d]\n", rc);
      return -1;
    }
  }
  HANDLE pipe = request->dbcb.pipe_handle;
  request->dbcb.packet_length = length;
  auto finish = [&](bool keep_open) {
    request->dbcb.pipe_handle = pipe;
    if (!keep_open) {
      int rc = Close_Client_IPC(&request->dbcb);
      if (rc != 0) DbgPrt_Printf("dbcal.lib  Error! Close_Client_IPC() rc[%d]\n", rc);
    }
  };
  int rc = Client_Send(&request->dbcb, request, length);
  if (rc != 0) {
    DbgPrt_Printf("dbcal.lib  Error! Client_Send() rc[%d](%d) pipe[%s](%#x)\n", rc,
                  static_cast<int>(GetLastError()), request->dbcb.pipe_name, pipe);
    finish(in_session);
    return -1;
  }
  for (;;) {
    rc = Client_Receive(&request->dbcb, request, length);
    if (rc != 0) {
      DbgPrt_Printf("dbcal.lib  Error! Client_Receive() rc[%d](%d)\n", rc, static_cast<int>(GetLastError()));
      finish(in_session);
      return -1;
    }
    if (!gather || request->code != 0) break;
    gather->take(*request);
  }
  bool keep = request->dbcb.session_flag != 0;
  finish(keep);
  return keep ? 1 : 0;
}

}  // namespace

void DbDisplay_SetOps(const DbDisplayOps* ops) { g_display = ops; }
const DbDisplayOps* DbDisplay_Ops() { return g_display; }

void DbServe_SetStartWait(int tries, unsigned pause_ms) {
  g_start_tries = tries;
  g_start_pause_ms = pause_ms;
}

int Open_Client_IPC(DBCB* dbcb, const char* pipe_name, int length) {
  HANDLE pipe = Nmp_Open(pipe_name);
  if (pipe == INVALID_HANDLE_VALUE) return 230;
  std::memset(dbcb->pipe_name, 0, sizeof dbcb->pipe_name);
  std::strncpy(dbcb->pipe_name, pipe_name, sizeof dbcb->pipe_name - 1);
  dbcb->pipe_handle = pipe;
  dbcb->packet_length = length;
  return 0;
}

int Close_Client_IPC(DBCB* dbcb) {
  Nmp_Close(dbcb->pipe_handle);
  return 0;
}

int Client_Send(DBCB* dbcb, const void* buffer, int length) {
  DWORD count = static_cast<uint16_t>(length);
  DWORD written = 0;
  if (!Nmp_Write(dbcb->pipe_handle, buffer, count, &written) || written != count) return -1;
  return 0;
}

int Client_Receive(DBCB* dbcb, void* buffer, int length) {
  DWORD count = static_cast<uint16_t>(length);
  DWORD read = 0;
  if (!Nmp_Read(dbcb->pipe_handle, buffer, count, &read) || read != count) return -1;
  return 0;
}

void DbServe_SetProgram(const char* program) { g_manager_program = program ? program : kManagerProgram; }

void DbServe_Start() {
  const int tries = g_start_tries;
  if (tries < 0) return;  // tests that must never start a manager
  const std::string name = Kernel_MessageText(g_manager_program);
  const std::string path = Kernel_FindProgram(g_manager_program);
  if (path.empty()) {
    ReportStartFailure(name + " is not in the program folder " + Kernel_ProgramFolder());
    return;
  }
  // argv[0] is the program's own name, as a shell would give it.
  std::string base = path.substr(path.rfind('/') + 1);
  // The wait between looks is a wait on the manager's end: one that ended
  // (killed as it started, or refused) never serves, and waiting out every
  // try for it would hold the tool for half a minute over nothing. The pipe
  // is looked at every few milliseconds: a manager serves moments after its
  // start, and a look once a pause kept every tool that started one waiting
  // most of a second, in which a manager killed left the tool with none.
  const uint64_t budget = tries > 0 ? uint64_t(tries) * g_start_pause_ms : 0;
  uint64_t waited = 0;
  for (int start = 0;; ++start) {
    HANDLE process = Kernel_StartProcess(g_manager_program, {Kernel_Utf8ToCp932(base).value_or(base)}, nullptr, true);
    if (!process) {
      ReportStartFailure(path + ": " + Kernel_ErrorText(GetLastError()));
      return;
    }
    DWORD code = STILL_ACTIVE;
    for (; tries > 0; waited += kStartLookMs) {
      if (Nmp_WaitPipe(kDbManagerPipe)) {
        CloseHandle(process);
        return;
      }
      if (waited >= budget) break;
      const DWORD slice = DWORD(std::min<uint64_t>(kStartLookMs, budget - waited));
      if (WaitForSingleObject(process, slice) == WAIT_OBJECT_0) {
        if (!GetExitCodeProcess(process, &code)) code = DWORD(-1);
        break;
      }
    }
    CloseHandle(process);
    if (code == STILL_ACTIVE) break;  // the tries are out, the manager still there
    // It may have ended because another manager took the pipe first: one
    // that was starting too, which serves moments later. The tool goes on
    // with that one.
    const uint64_t left = budget - std::min(budget, waited);
    const bool lost_race = code == 0 || code == kHeldPipeExit || Kernel_ExitSignal(code) != 0;
    if (WaitForServingPipe(std::min<uint64_t>(left, lost_race ? kRaceLostGraceMs : kRaceGraceMs))) return;
    // One that left saying another served (exit 0) lost the race to a
    // manager that has ended since (killed, as a tool's manager may be);
    // one found the pipe held all through its wait by a manager still
    // ending; one was killed as it started: no failure of the manager, one
    // is started again while the tries last. Only a manager that failed
    // (its own exit code) or none serving after the restarts is told.
    waited += std::min<uint64_t>(left, kRaceLostGraceMs);
    if (lost_race && start < kRaceRestarts && waited < budget) {
      DbgPrt_Printf("dbcal.lib  %s left with %lu, and no manager serves: started again\n", path.c_str(),
                    static_cast<unsigned long>(code));
      continue;
    }
    ReportStartFailure(path + " ended without serving its pipe");
    return;
  }
  ReportStartFailure(path + " was started but does not serve its pipe");
}

int DbServe_Connect(DBCB* dbcb, const char* pipe_name, DbcalRequest* request, int length) {
  if (!dbcb) dbcb = &request->dbcb;
  if (Open_Client_IPC(dbcb, pipe_name, length) != 0) {
    DbServe_Start();
    if (Open_Client_IPC(dbcb, pipe_name, length) != 0) {
      Beep(200, 100);
      Beep(200, 60);
      return 0;
    }
  }
  HANDLE pipe = dbcb->pipe_handle;
  if (dbcb != &request->dbcb) {
    request->dbcb.pipe_handle = pipe;
    std::memcpy(request->dbcb.pipe_name, dbcb->pipe_name, sizeof dbcb->pipe_name);
  }
  request->dbcb.packet_length = length;
  int ok = 0;
  if (Client_Send(dbcb, request, length) != 0) {
    DbgPrt_Printf("dbcal.lib  Error! Client_Send() rc[%d](%d) pipe[%s](%#x)\n", -1,
                  static_cast<int>(GetLastError()), pipe_name, pipe);
  } else if (Client_Receive(dbcb, request, length) != 0) {
    DbgPrt_Printf("dbcal.lib  Error! Client_Receive() rc[%d](%d)\n", -1, static_cast<int>(GetLastError()));
  } else {
    ok = 1;
  }
  Nmp_Close(pipe);
  return ok;
}

int Client_Transact(DbcalRequest* request, int length) { return Transact(request, length, nullptr); }

int Client_TransactPrm(DbcalRequest* request, int length) {
  ParamGather gather;
  int rc = Transact(request, length, &gather);
  if (rc < 0) return rc;
  // A broken stream, or a final reply that came before the announced bytes:
  // an incomplete block is not stored either.
  if (gather.broken || gather.total > static_cast<int>(gather.bytes.size())) {
    DbgPrt_Printf("dbcal.lib  Error! Client_TransactPrm() parameter packets total[%d] got[%d]\n", gather.total,
                  static_cast<int>(gather.bytes.size()));
    return -1;
  }
  if (!gather.bytes.empty() && g_display && g_display->set_prm) {
    g_display->set_prm(gather.element, gather.bytes.data(), static_cast<int>(gather.bytes.size()));
  }
  return rc;
}

int Client_TransactAtr(DbcalRequest* request, int length) {
  // The argument bytes are staged as they went out; the reply overwrites them.
  DbcalRequest sent = *request;
  int rc = Transact(request, length, nullptr);
  if (rc < 0) return rc;
  if (!request->dbcb.monitor_flag || !g_display || !g_display->set_atr) return rc;
  int kind = 0, number_at = 0, size = 0;
  switch (sent.code) {
    case 31: kind = 1; number_at = 292; size = 2; break;
    case 33: kind = 2; number_at = 318; size = 28; break;
    case 35: kind = 3; number_at = 294; size = 4; break;
    case 37: kind = 4; number_at = 302; size = 12; break;
    case 39: kind = 5; number_at = 302; size = 12; break;
    case 41: kind = 6; number_at = 302; size = 12; break;
    default: return rc;
  }
  int16_t number;
  std::memcpy(&number, reinterpret_cast<const uint8_t*>(request) + number_at, sizeof number);
  if (number != 0) g_display->set_atr(number, kind, sent.args, size);
  return rc;
}

int Client_TransactBuf(DBCB* dbcb, int16_t code, DbcalRequest* buffer) {
  buffer->code = code;
  buffer->dbcb = *dbcb;
  int rc = Client_Transact(buffer, kDbcalRequestSize);
  if (rc >= 0) *dbcb = buffer->dbcb;
  return rc;
}
