// dbserve: the drawing-database manager on "\PIPE\DBMAN", one per run
// directory. Clients start it on demand (DbServe_Start); a second one finds
// the pipe served, says so and leaves with 0.
//
// Our pipes have one server instance per name, so the listener takes each
// client over into a handle of its own and a thread per connection reads
// its blocks. Handles give no descriptor to poll, and a blocking read per
// connection is the simplest way to keep several session connections open
// at once; one lock around the handler still serves one request at a time.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "base/dbgprt/dbgprt.h"
#include "outside/dbserve/dbsv_connection.h"
#include "outside/dbserve/dbsv_server.h"
#include "platform/kernel/config.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/pipes.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "toolframe/nmp/nmp.h"

namespace {

const KernelProgram kDbserve{
    "dbserve",
    "usage: dbserve\n"
    "  the drawing-database manager: serves \\PIPE\\DBMAN in the run folder ($VEK_RUNDIR,\n"
    "  else $XDG_RUNTIME_DIR/vek, else /tmp/vek-<uid>) until SIGTERM or SIGINT, then writes\n"
    "  every drawing still changed. Clients start it when they find no manager; a second\n"
    "  dbserve finds the pipe served and leaves with exit 0. A pipe still held by a manager\n"
    "  that is ending is waited for, 5 seconds at most; held longer, it leaves with exit 3.\n"
    "       dbserve --help\n"};

std::mutex g_lock;
DbsvServer* g_server = nullptr;

void waitForTerm() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  int sig = 0;
  sigwait(&set, &sig);
  std::lock_guard<std::mutex> guard(g_lock);
  int failed = Dbsv_CommitAll(g_server);
  std::_Exit(failed ? 1 : 0);
}

// A manager outlives no run folder: when its folder goes (a session's
// runtime folder removed at logout, a test's scratch root deleted) no client
// can reach it any more, so it writes what is still changed and leaves
// instead of lingering for ever.
void leaveWithTheRunFolder(std::string run_folder) {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (GetFileAttributes(run_folder.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    std::lock_guard<std::mutex> guard(g_lock);
    DbgPrt_Printf("dbserve: the run folder is gone; leaving\n");
    int failed = Dbsv_CommitAll(g_server);
    std::_Exit(failed ? 1 : 0);
  }
}

constexpr const char* kManagerPipe = "\\PIPE\\DBMAN";
// How long a pipe held by no server may take to come free, and how often
// it is looked at meanwhile.
constexpr DWORD kHeldPipeMs = 5000;
constexpr DWORD kHeldPipeLookMs = 20;
// The exit code after that wait: the pipe was held all along.
constexpr int kHeldPipeExit = 3;

// The manager's pipe, or INVALID_HANDLE_VALUE with the last error:
// ERROR_PIPE_BUSY when another manager serves it. A manager that was killed
// holds its pipe a moment longer than its clients see it serve (its files
// close as it ends), and a client that found it gone starts this one in
// that moment: leaving then would leave the client with no manager at all,
// so a pipe held but not served is waited for, a few seconds at most.
HANDLE takePipe(bool* held_unserved) {
  *held_unserved = false;
  const DWORD start = GetTickCount();
  for (;;) {
    HANDLE server = Nmp_MakePipe(kManagerPipe, PIPE_ACCESS_DUPLEX, 0, 4096);
    if (server != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY) return server;
    if (Nmp_WaitPipeTimeout(kManagerPipe, kHeldPipeLookMs)) {
      SetLastError(ERROR_PIPE_BUSY);
      return INVALID_HANDLE_VALUE;
    }
    if (GetTickCount() - start >= kHeldPipeMs) {
      *held_unserved = true;
      SetLastError(ERROR_PIPE_BUSY);
      return INVALID_HANDLE_VALUE;
    }
    // A missing server answers the look at once: the pause keeps the wait
    // from spinning.
    Sleep(kHeldPipeLookMs);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kDbserve);
  if (argc > 1) return Kernel_BadArgument(kDbserve, argv[1]);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);

  if (std::string problem = Kernel_RunDirProblem(); !problem.empty())
    return Kernel_PrintError(kDbserve.name, problem);
  const std::string run = Kernel_RunDir();
  bool held_unserved = false;
  HANDLE server = takePipe(&held_unserved);
  if (server == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (held_unserved) {
      // A code of its own: the client that started it may start another
      // once the holder (a manager still ending) has let go.
      Kernel_PrintError(kDbserve.name, "\\PIPE\\DBMAN in the run folder " + run +
                                           " is held by a process that does not serve it");
      return kHeldPipeExit;
    }
    if (code == ERROR_PIPE_BUSY) {
      // Standard output holds CP932 inside the process, as every text does.
      std::string line = "dbserve: a manager already serves the run folder " + run + "\n";
      std::fputs(Kernel_Utf8ToCp932(line).value_or(line).c_str(), stdout);
      return 0;
    }
    return Kernel_PrintError(kDbserve.name, "cannot serve \\PIPE\\DBMAN in the run folder " + run + ": " +
                                                Kernel_ErrorText(code));
  }
  DbsvOptions options;
  if (const char* limit = std::getenv(kDbsvMaxElementsEnv)) options.max_elements = std::max(0, std::atoi(limit));
  // An end a front end asked for leaves as SIGTERM does, the drawings
  // already written.
  options.leave = [](int failed) { std::_Exit(failed ? 1 : 0); };
  g_server = Dbsv_Create(options);
  std::thread(waitForTerm).detach();
  if (auto folder = Kernel_NativeToWindows(run)) std::thread(leaveWithTheRunFolder, *folder).detach();
  for (;;) {
    if (!Nmp_Connect(server)) continue;
    HANDLE conn = Kernel_PipeTakeClient(server);
    if (conn == INVALID_HANDLE_VALUE) continue;
    std::thread(Dbsv_ServeConnection, g_server, &g_lock, conn).detach();
  }
}
