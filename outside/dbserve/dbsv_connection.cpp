/*
 * Serves one client connection: it reads whole request blocks, hands each to Dbsv_Handle under the
 * shared lock, then writes the answer back. The connection is counted in with
 * Dbsv_ConnectionBegins and out with Dbsv_ConnectionEnds, both under that lock.
 */
#include "outside/dbserve/dbsv_connection.h"

#include <vector>

#include "toolframe/nmp/nmp.h"

namespace {

// Writes in a fixed order: the lead bytes if there are any, then each packet as a whole block,
// then the answered block itself. It returns false at the first failed write.
bool writeAnswer(HANDLE conn, const std::vector<uint8_t>& lead, const std::vector<DbsvBlock>& packets,
                 const DbsvBlock& block) {
  DWORD put = 0;
  if (!lead.empty() && !Nmp_Write(conn, lead.data(), static_cast<DWORD>(lead.size()), &put)) return false;
  for (const auto& p : packets)
    if (!Nmp_Write(conn, p.data(), kDbsvBlockSize, &put)) return false;
  return Nmp_Write(conn, block.data(), kDbsvBlockSize, &put);
}

}  // namespace

void Dbsv_ServeConnection(DbsvServer* server, std::mutex* lock, HANDLE conn) {
  NmpPeer peer{};
  Nmp_GetPeer(conn, &peer);
  const DbsvPeer who{peer.uid, peer.pid};
  {
    std::lock_guard<std::mutex> guard(*lock);
    Dbsv_ConnectionBegins(server);
  }
  DbsvBlock block{};
  for (;;) {
    DWORD got = 0;
    // A short or failed read ends the connection, so a partial block is never handled.
    if (!Nmp_Read(conn, block.data(), kDbsvBlockSize, &got) || got != kDbsvBlockSize) break;
    std::vector<DbsvBlock> packets;
    std::vector<uint8_t> lead;
    bool answered = false;
    {
      std::lock_guard<std::mutex> guard(*lock);
      Dbsv_Handle(server, who, block, &packets, &lead);
      // An agreed end: the answer goes out and the program leaves with the
      // lock still held, so no request is taken after the drawings were
      // written.
      if (Dbsv_Leaving(server)) {
        answered = writeAnswer(conn, lead, packets, block);
        Dbsv_Leave(server);
        if (!answered) break;
      }
    }
    // Outside the lock, so other connections' requests can be handled while this answer is
    // written.
    if (!answered && !writeAnswer(conn, lead, packets, block)) break;
  }
  {
    std::lock_guard<std::mutex> guard(*lock);
    Dbsv_ConnectionEnds(server);
  }
  Nmp_Close(conn);
}
