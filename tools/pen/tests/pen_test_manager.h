// The manager's own request handler served on its pipe in the test
// process, answering as the program does (407's packet first, then the
// parameter packets, then the block), for tools run in-process.
#pragma once

#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "outside/dbserve/dbsv_server.h"
#include "toolframe/tests/fake_dbman.h"

namespace pentest {

// The bytes the manager program writes for one request.
inline std::vector<uint8_t> ServeRequest(DbsvServer* server, const DbcalRequest& in) {
  DbsvBlock block;
  std::memcpy(block.data(), &in, block.size());
  std::vector<DbsvBlock> packets;
  std::vector<uint8_t> out;
  Dbsv_Handle(server, DbsvPeer{static_cast<uint32_t>(getuid()), static_cast<int32_t>(getpid())}, block, &packets,
              &out);
  for (const auto& p : packets) out.insert(out.end(), p.begin(), p.end());
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

struct InProcessManager {
  DbsvServer* server = Dbsv_Create();
  std::unique_ptr<FakeDbMan> pipe = std::make_unique<FakeDbMan>();
  InProcessManager() {
    pipe->SetRawHandler([this](const DbcalRequest& in) { return ServeRequest(server, in); });
  }
  ~InProcessManager() {
    pipe.reset();
    Dbsv_Destroy(server);
  }
};

}  // namespace pentest
