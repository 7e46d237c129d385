// The real manager's request handler served in-process to any number of
// connections at once, as the manager program serves them: a client that
// holds one drawing in a session while it opens another (an element copy
// between two drawings, a check that moves figures into a temporary
// drawing, a point converted while the monitor drawing is open) needs a
// second connection, which the one-at-a-time stand-in (dbsv_pipe_host.h)
// never accepts while the first is open.
#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "outside/dbserve/dbsv_connection.h"
#include "outside/dbserve/dbsv_server.h"
#include "platform/kernel/pipes.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal.h"
#include "toolframe/nmp/nmp.h"

class DbsvConnectionsHost {
 public:
  DbsvConnectionsHost() : server_(Dbsv_Create()) {
    DbServe_SetStartWait(-1, 0);  // never start a real manager from a test
    pipe_ = Nmp_MakePipe(kDbManagerPipe, PIPE_ACCESS_DUPLEX, 0, 4096);
    if (pipe_ != INVALID_HANDLE_VALUE) accept_ = std::thread([this] { Accept(); });
  }
  // Ends the manager: every changed drawing is written. The clients must
  // have closed their connections.
  ~DbsvConnectionsHost() {
    if (pipe_ != INVALID_HANDLE_VALUE) Nmp_Close(pipe_);
    if (accept_.joinable()) accept_.join();
    for (std::thread& t : connections_) t.join();
    Dbsv_Destroy(server_);
  }
  DbsvConnectionsHost(const DbsvConnectionsHost&) = delete;
  DbsvConnectionsHost& operator=(const DbsvConnectionsHost&) = delete;
  bool ok() const { return pipe_ != INVALID_HANDLE_VALUE; }

 private:
  void Accept() {
    while (Nmp_Connect(pipe_)) {
      HANDLE conn = Kernel_PipeTakeClient(pipe_);
      if (conn == INVALID_HANDLE_VALUE) continue;
      connections_.emplace_back(Dbsv_ServeConnection, server_, &lock_, conn);
    }
  }

  DbsvServer* server_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  std::thread accept_;
  std::vector<std::thread> connections_;
  std::mutex lock_;
};
