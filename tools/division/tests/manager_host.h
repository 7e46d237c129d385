// The real manager's request handler served in-process to any number of
// connections at once, as the manager program serves them: the element
// copy holds two drawings in sessions of their own, each on its own
// connection, while the single-connection stand-in serves one at a time.
#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "outside/dbserve/dbsv_connection.h"
#include "outside/dbserve/dbsv_server.h"
#include "platform/kernel/pipes.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal.h"
#include "toolframe/nmp/nmp.h"

class DivManagerHost {
 public:
  DivManagerHost() : server_(Dbsv_Create()) {
    DbServe_SetStartWait(-1, 0);  // never start a real manager from a test
    pipe_ = Nmp_MakePipe("\\PIPE\\DBMAN", PIPE_ACCESS_DUPLEX, 0, 4096);
    if (pipe_ != INVALID_HANDLE_VALUE) accept_ = std::thread([this] { Accept(); });
  }
  ~DivManagerHost() {
    if (pipe_ != INVALID_HANDLE_VALUE) Nmp_Close(pipe_);
    if (accept_.joinable()) accept_.join();
    for (std::thread& t : connections_) t.join();
    Dbsv_Destroy(server_);
  }
  DivManagerHost(const DivManagerHost&) = delete;
  DivManagerHost& operator=(const DivManagerHost&) = delete;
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
