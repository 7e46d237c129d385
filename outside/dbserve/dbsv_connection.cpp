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
    {
      std::lock_guard<std::mutex> guard(*lock);
      Dbsv_Handle(server, who, block, &packets);
    }
    bool ok = true;
    DWORD put = 0;
    for (const auto& p : packets)
      if (!(ok = Nmp_Write(conn, p.data(), kDbsvBlockSize, &put))) break;
    if (!ok || !Nmp_Write(conn, block.data(), kDbsvBlockSize, &put)) break;
  }
  Nmp_Close(conn);
}
