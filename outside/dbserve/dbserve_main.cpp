// dbserve: the drawing-database manager on "\PIPE\DBMAN", one per run
// directory.
//
// Our pipes have one server instance per name, so the listener takes each
// client over into a handle of its own and a thread per connection reads
// its blocks. Handles give no descriptor to poll, and a blocking read per
// connection is the simplest way to keep several session connections open
// at once; one lock around the handler still serves one request at a time.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "drawlib/dbgprt/dbgprt.h"
#include "outside/dbserve/dbsv_server.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/pipes.h"
#include "toolframe/nmp/nmp.h"

namespace {

std::mutex g_lock;
DbsvServer* g_server = nullptr;

void serveConnection(HANDLE conn) {
  NmpPeer peer{};
  Nmp_GetPeer(conn, &peer);
  DbsvPeer who{peer.uid, peer.pid};
  DbsvBlock block{};
  for (;;) {
    DWORD got = 0;
    if (!Nmp_Read(conn, block.data(), kDbsvBlockSize, &got) || got != kDbsvBlockSize) break;
    std::vector<DbsvBlock> packets;
    {
      std::lock_guard<std::mutex> guard(g_lock);
      Dbsv_Handle(g_server, who, block, &packets);
    }
    bool ok = true;
    DWORD put = 0;
    for (const auto& p : packets)
      if (!(ok = Nmp_Write(conn, p.data(), kDbsvBlockSize, &put))) break;
    if (!ok || !Nmp_Write(conn, block.data(), kDbsvBlockSize, &put)) break;
  }
  Nmp_Close(conn);
}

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

}  // namespace

int main() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);

  HANDLE server = Nmp_MakePipe("\\PIPE\\DBMAN", PIPE_ACCESS_DUPLEX, 0, 4096);
  if (server == INVALID_HANDLE_VALUE) {
    // Another manager serves this run directory already.
    if (GetLastError() == ERROR_PIPE_BUSY) return 0;
    std::fprintf(stderr, "dbserve: cannot serve \\PIPE\\DBMAN (error %lu)\n",
                 static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  g_server = Dbsv_Create();
  std::thread(waitForTerm).detach();
  for (;;) {
    if (!Nmp_Connect(server)) continue;
    HANDLE conn = Kernel_PipeTakeClient(server);
    if (conn == INVALID_HANDLE_VALUE) continue;
    std::thread(serveConnection, conn).detach();
  }
}
