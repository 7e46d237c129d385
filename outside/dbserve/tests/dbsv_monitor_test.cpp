// The monitor drawing: holds by client tag, their end with the open or the
// process, and the parameter packets of finished elements.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "outside/dbserve/tests/dbsv_test_util.h"

using namespace dbsv;

namespace {

struct Monitor {
  DbsvTestDir dir;
  std::set<int32_t> alive{100, 200};
  DbsvServer* s;
  Monitor() {
    DbsvOptions options;
    options.alive = [this](int32_t pid) { return alive.count(pid) > 0; };
    s = Dbsv_Create(options);
  }
  ~Monitor() { Dbsv_Destroy(s); }
  DbsvBlock send(int32_t pid, DbsvBlock b, std::vector<DbsvBlock>* packets = nullptr) {
    std::vector<DbsvBlock> local;
    Dbsv_Handle(s, DbsvPeer{0, pid}, b, packets ? packets : &local);
    return b;
  }
  DbsvBlock open(int32_t pid, const std::string& name, int32_t tag) {
    DbsvBlock b = DbsvRequest(-109);
    putPascal(b, 290, 256, name);
    put<int32_t>(b, 546, tag);
    return send(pid, b);
  }
  int32_t close(int32_t pid, const DbsvBlock& db) { return i32(send(pid, DbsvRequest(2, &db)), 294); }
};

DbsvBlock withDbcb(int16_t code, const DbsvBlock& db) { return DbsvRequest(code, &db); }

void keep(DbsvBlock& db, const DbsvBlock& reply) {
  std::memcpy(db.data() + kDbcb, reply.data() + kDbcb, kDbcbSize);
}

// Writes `record` raw on `db` and finishes it with `finish` (14 or 15); the
// packets sent before the answer.
std::vector<DbsvBlock> writeAndFinish(Monitor& m, int32_t pid, DbsvBlock& db, const std::vector<uint8_t>& record,
                                      int16_t finish) {
  for (size_t at = 0; at < record.size(); at += 256) {
    DbsvBlock w = withDbcb(18, db);
    uint16_t n = static_cast<uint16_t>(std::min<size_t>(256, record.size() - at));
    put<uint16_t>(w, 290, n);
    std::memcpy(w.data() + 292, record.data() + at, n);
    keep(db, m.send(pid, w));
  }
  std::vector<DbsvBlock> packets;
  keep(db, m.send(pid, withDbcb(finish, db), &packets));
  return packets;
}

std::vector<uint8_t> polyline(size_t points, double base) {
  std::vector<uint8_t> r(10, 0);
  r[0] = 6;
  for (size_t i = 0; i < 2 * points; ++i) {
    double v = base + static_cast<double>(i);
    r.insert(r.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 8);
  }
  return r;
}

TEST(DbsvMonitor, FinishedElementsReachTheMonitorAsParameterPackets) {
  Monitor m;
  DbsvBlock owner = m.open(100, m.dir.path("MON.DRW"), 5);
  ASSERT_EQ(i32(owner, 550), 0);
  EXPECT_EQ(owner[kMonitorFlag], 0);
  DbsvBlock mon = m.open(200, "***", 5);
  ASSERT_EQ(i32(mon, 550), 0);
  EXPECT_EQ(mon[kMonitorFlag], 1);

  // A new element of 10 + 20 x 16 = 330 bytes: two packets, then the answer.
  keep(mon, m.send(200, withDbcb(13, mon)));
  const std::vector<uint8_t> first = polyline(20, 1);
  std::vector<DbsvBlock> packets = writeAndFinish(m, 200, mon, first, 14);
  ASSERT_EQ(packets.size(), 2u);
  std::vector<uint8_t> gathered;
  for (const DbsvBlock& p : packets) {
    EXPECT_EQ(i16(p, 0), 0);
    EXPECT_EQ(u16(p, kDataEnd), first.size());
    gathered.insert(gathered.end(), p.begin() + 290, p.begin() + 290 + 256);
  }
  gathered.resize(first.size());
  EXPECT_EQ(gathered, first);

  // A rewrite in place sends the new record too.
  DbsvBlock seek = withDbcb(11, mon);
  put<int32_t>(seek, 290, 1);
  keep(mon, m.send(200, seek));
  const std::vector<uint8_t> second = polyline(2, 50);
  packets = writeAndFinish(m, 200, mon, second, 15);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(u16(packets[0], kDataEnd), second.size());
  EXPECT_EQ(std::vector<uint8_t>(packets[0].begin() + 290, packets[0].begin() + 290 + second.size()), second);

  // The holder's own open is no monitor open: no packets.
  keep(owner, m.send(100, withDbcb(13, owner)));
  EXPECT_TRUE(writeAndFinish(m, 100, owner, second, 14).empty());
  // Nor is anything sent for a refused element (a record of one byte).
  keep(mon, m.send(200, withDbcb(13, mon)));
  EXPECT_TRUE(writeAndFinish(m, 200, mon, {6}, 14).empty());
}

TEST(DbsvMonitor, HoldEndsWithItsOpenOrItsProcess) {
  Monitor m;
  const std::string path = m.dir.path("HOLD.DRW");
  DbsvBlock owner = m.open(100, path, 5);
  ASSERT_EQ(i32(owner, 550), 0);
  // A second open under the same tag does not take the hold over.
  DbsvBlock other = m.open(200, m.dir.path("OTHER.DRW"), 5);
  ASSERT_EQ(i32(other, 550), 0);
  ASSERT_EQ(i32(m.open(200, "*", 5), 550), 0);
  EXPECT_NE(i32(m.open(200, "*", 6), 550), 0);  // nothing held under 6

  // Closed: "*" fails until a new open under the tag holds again.
  ASSERT_EQ(m.close(100, owner), 0);
  EXPECT_NE(i32(m.open(200, "*", 5), 550), 0);
  ASSERT_EQ(m.close(200, other), 0);
  owner = m.open(100, path, 5);
  ASSERT_EQ(i32(owner, 550), 0);
  ASSERT_EQ(i32(m.open(200, "********", 5), 550), 0);

  // The holder's process is gone: its opens are closed and the hold ends.
  size_t before = Dbsv_OpenCount(m.s);
  m.alive.erase(100);
  EXPECT_NE(i32(m.open(200, "*", 5), 550), 0);
  EXPECT_EQ(Dbsv_OpenCount(m.s), before - 1);
  EXPECT_NE(m.close(100, owner), 0);  // its DBCB names nothing now
}

// A holder that died but is not reaped yet (a zombie) holds nothing: the
// manager's own liveness probe, not a test hook, must see it gone.
TEST(DbsvMonitor, ZombieHolderHoldsNothing) {
  DbsvTestDir dir;
  DbsvServer* s = Dbsv_Create();
  auto send = [&](int32_t pid, DbsvBlock b) {
    std::vector<DbsvBlock> packets;
    Dbsv_Handle(s, DbsvPeer{0, pid}, b, &packets);
    return b;
  };
  auto open = [&](int32_t pid, const std::string& name) {
    DbsvBlock b = DbsvRequest(-109);
    putPascal(b, 290, 256, name);
    put<int32_t>(b, 546, 9);
    return i32(send(pid, b), 550);
  };
  pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // The child has exited once its state says so; it stays unreaped.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, child, &info, WEXITED | WNOWAIT), 0);
  ASSERT_EQ(open(child, dir.path("Z.DRW")), 0);
  EXPECT_NE(open(getpid(), "*"), 0);
  EXPECT_EQ(Dbsv_OpenCount(s), 0u);
  waitpid(child, nullptr, 0);

  // A live holder still holds.
  ASSERT_EQ(open(getpid(), dir.path("L.DRW")), 0);
  EXPECT_EQ(open(getpid(), "*"), 0);
  Dbsv_Destroy(s);
}

}  // namespace
