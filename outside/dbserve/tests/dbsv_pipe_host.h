// The real request handler served in-process on the manager's pipe, for
// tests that drive it through the real client: the stand-in manager's
// thread hands every block to Dbsv_Handle as the program would, with the
// test process as the peer.
#pragma once

#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "outside/dbserve/dbsv_server.h"
#include "toolframe/tests/fake_dbman.h"

// `server`'s handler as the stand-in manager calls it (parameter packets
// first); a test may answer some requests itself and hand it the rest.
inline FakeDbMan::Handler DbsvInProcessHandler(DbsvServer* server) {
  return [server](const DbcalRequest& in) {
    DbsvBlock block;
    std::memcpy(block.data(), &in, block.size());
    std::vector<DbsvBlock> packets;
    Dbsv_Handle(server, DbsvPeer{static_cast<uint32_t>(getuid()), static_cast<int32_t>(getpid())}, block,
                &packets);
    packets.push_back(block);
    std::vector<DbcalRequest> out(packets.size());
    for (size_t i = 0; i < packets.size(); ++i) std::memcpy(&out[i], packets[i].data(), sizeof out[i]);
    return out;
  };
}

// A pipe server answering with `server`'s handler.
inline std::unique_ptr<FakeDbMan> DbsvServeInProcess(DbsvServer* server) {
  return std::make_unique<FakeDbMan>(DbsvInProcessHandler(server));
}
