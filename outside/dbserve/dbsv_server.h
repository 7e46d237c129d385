// The drawing-database manager's request handler, usable in-process: one
// 740-byte block in, the same block answered, plus the code-0 parameter
// packets that go before the answer. One request at a time: callers
// serialise (the program holds one lock around Dbsv_Handle).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maker/drawdb/manager_end.h"
#include "outside/dbserve/dbsv_block.h"

struct DbsvServer;

// Who sent a request: the peer credentials of its connection.
struct DbsvPeer {
  uint32_t uid = 0;
  int32_t pid = 0;
};

struct DbsvOptions {
  // Whether a process still lives (holds end with their process). Default:
  // a signal-0 probe.
  std::function<bool(int32_t pid)> alive;
  // Elements a drawing may hold; a new element past them is refused as a
  // too-long one is. 0: only the format's limit. A test hook, so tests can
  // see a refused append through the real program.
  int32_t max_elements = 0;
  // Called, under the caller's lock, once the answer to an agreed end
  // request has gone out; `failed` drawings could not be written. The
  // program leaves here; without it (in-process) serving goes on.
  std::function<void(int failed)> leave;
};

DbsvServer* Dbsv_Create(const DbsvOptions& options = {});
// Commits what is still changed, then frees everything.
void Dbsv_Destroy(DbsvServer* server);

// Answers one request in place. Parameter packets (code 0, DBCB 264 the
// total, 256 bytes from 290 each) are appended to `packets`. `lead` (may be
// null) gets the bytes that go before everything else of the answer: 407's
// 400-byte layer-and-pen packet.
void Dbsv_Handle(DbsvServer* server, const DbsvPeer& peer, DbsvBlock& block,
                 std::vector<DbsvBlock>* packets, std::vector<uint8_t>* lead = nullptr);

// Request 407's packet: {i16 layer, i16 pen} per element number of the
// block, in order, zero beyond the count.
inline constexpr size_t kDbsvLayerPenPacket = 400;

// Orderly exit: writes every drawing an open has changed. Number of
// drawings that could not be written.
int Dbsv_CommitAll(DbsvServer* server);

// The end request (maker/drawdb/manager_end.h) is answered by Dbsv_Handle.

// Whether an end was agreed to; Dbsv_Leave, once the answer is out, calls
// DbsvOptions::leave (the program does not come back) or, without it,
// serves on.
bool Dbsv_Leaving(const DbsvServer* server);
void Dbsv_Leave(DbsvServer* server);
// A client connection begins or ends (counted for the end request).
void Dbsv_ConnectionBegins(DbsvServer* server);
void Dbsv_ConnectionEnds(DbsvServer* server);

// Number of open drawings (opens) and of working states, for tests.
size_t Dbsv_OpenCount(const DbsvServer* server);
size_t Dbsv_FileCount(const DbsvServer* server);

// The environment variable that stops the manager (SIGSTOP) halfway through
// writing a new version of a drawing, for the crash tests.
inline constexpr const char* kDbsvStopInCommitEnv = "VEK_DBSERVE_STOP_IN_COMMIT";

// The environment variable the program takes DbsvOptions::max_elements from
// (a positive number), for tests of refused appends.
inline constexpr const char* kDbsvMaxElementsEnv = "VEK_DBSERVE_MAX_ELEMENTS";
