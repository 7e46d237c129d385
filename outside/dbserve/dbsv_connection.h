// One client connection of the manager: its blocks read one after another
// and handed to the request handler under the caller's lock (one request at
// a time across connections), the packets and the answer written back,
// until the client leaves. The manager program runs one per connection on
// a thread of its own; tests that need several sessions at once do the
// same in-process.
#pragma once

#include <mutex>

#include "outside/dbserve/dbsv_server.h"
#include "platform/kernel/win_types.h"

// Serves until the client closes or a read or write fails, then closes
// the connection.
void Dbsv_ServeConnection(DbsvServer* server, std::mutex* lock, HANDLE conn);
