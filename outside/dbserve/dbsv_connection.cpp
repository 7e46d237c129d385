#include "outside/dbserve/dbsv_connection.h"

#include <vector>

#include "toolframe/nmp/nmp.h"

void Dbsv_ServeConnection(DbsvServer* server, std::mutex* lock, HANDLE conn) {
  NmpPeer peer{};
  Nmp_GetPeer(conn, &peer);
  const DbsvPeer who{peer.uid, peer.pid};
  DbsvBlock block{};
  for (;;) {
    DWORD got = 0;
    if (!Nmp_Read(conn, block.data(), kDbsvBlockSize, &got) || got != kDbsvBlockSize) break;
    std::vector<DbsvBlock> packets;
    std::vector<uint8_t> lead;
    {
      std::lock_guard<std::mutex> guard(*lock);
      Dbsv_Handle(server, who, block, &packets, &lead);
    }
    bool ok = true;
    DWORD put = 0;
    if (!lead.empty() && !Nmp_Write(conn, lead.data(), static_cast<DWORD>(lead.size()), &put)) break;
    for (const auto& p : packets)
      if (!(ok = Nmp_Write(conn, p.data(), kDbsvBlockSize, &put))) break;
    if (!ok || !Nmp_Write(conn, block.data(), kDbsvBlockSize, &put)) break;
  }
  Nmp_Close(conn);
}
