// The end request a front end sends to the manager its job started: the
// manager agrees only when nobody but the asker uses it, and writes every
// changed drawing before it answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "maker/drawdb/drawing.h"
#include "outside/dbserve/tests/dbsv_test_util.h"

using namespace dbsv;

namespace {

constexpr int32_t kAsker = 100, kTool = 200;  // process ids the fake probe knows

struct EndingManager {
  std::set<int32_t> alive{kAsker, kTool};
  DbsvServer* s;
  EndingManager() {
    DbsvOptions options;
    options.alive = [this](int32_t pid) { return alive.count(pid) != 0; };
    s = Dbsv_Create(options);
  }
  ~EndingManager() { Dbsv_Destroy(s); }
  DbsvBlock send(int32_t pid, DbsvBlock b) {
    std::vector<DbsvBlock> packets;
    Dbsv_Handle(s, DbsvPeer{0, pid}, b, &packets);
    return b;
  }
  // Opens a new drawing as `pid` and appends one point to it, unclosed.
  DbsvBlock openChanged(int32_t pid, const std::string& path) {
    DbsvBlock b = DbsvRequest(-109);
    putPascal(b, 290, 256, path);
    DbsvBlock db = send(pid, b);
    EXPECT_EQ(i32(db, 550), 0);
    db = send(pid, DbsvRequest(13, &db));
    DbsvBlock w = DbsvRequest(18, &db);
    // A point: kind 1, layer 1, flags 1, attribute 0, x 10, y 20.
    std::vector<uint8_t> point(24, 0);
    const int16_t words[4] = {1, 1, 1, 0};
    const double xy[2] = {10, 20};
    std::memcpy(point.data(), words, sizeof words);
    std::memcpy(point.data() + 8, xy, sizeof xy);
    put<uint16_t>(w, 290, static_cast<uint16_t>(point.size()));
    std::memcpy(w.data() + 292, point.data(), point.size());
    db = send(pid, w);
    return send(pid, DbsvRequest(14, &db));
  }
  int32_t askEnd(int32_t pid) {
    DbsvBlock b = DbsvRequest(kDbEndUnused);
    put<int32_t>(b, kDbEndAnswer, -1);
    return i32(send(pid, b), kDbEndAnswer);
  }
};

int32_t endTestElementsOnDisk(const std::string& path) {
  if (!std::filesystem::exists(path)) return -1;
  DrawDbDrawing d;
  std::string error;
  EXPECT_TRUE(DrawDb_Load(path, &d, &error)) << error;
  return DrawDb_ElementCount(d);
}

TEST(DbsvEnd, StaysWhileAnotherLiveProgramHoldsADrawingOrAConnection) {
  DbsvTestDir dir;
  EndingManager m;
  const std::string held = dir.path("HELD.DRW");
  m.openChanged(kTool, held);
  EXPECT_EQ(m.askEnd(kAsker), kDbInUse);
  EXPECT_FALSE(Dbsv_Leaving(m.s));
  EXPECT_EQ(endTestElementsOnDisk(held), -1);  // nothing written under the tool

  // The tool gone, its drawing is no one's: only a second connection (a
  // session, or a request waiting for its turn) keeps the manager now.
  m.alive.erase(kTool);
  Dbsv_ConnectionBegins(m.s);
  Dbsv_ConnectionBegins(m.s);
  EXPECT_EQ(m.askEnd(kAsker), kDbInUse);
  Dbsv_ConnectionEnds(m.s);
  EXPECT_EQ(m.askEnd(kAsker), kDbEnding);
  EXPECT_TRUE(Dbsv_Leaving(m.s));
  EXPECT_EQ(endTestElementsOnDisk(held), 1);
}

TEST(DbsvEnd, TheAskersOwnDrawingsAreWrittenBeforeItAgrees) {
  DbsvTestDir dir;
  EndingManager m;
  const std::string own = dir.path("OWN.DRW");
  m.openChanged(kAsker, own);
  EXPECT_EQ(m.askEnd(kAsker), kDbEnding);
  EXPECT_EQ(endTestElementsOnDisk(own), 1);
  // Without a program to leave (in-process), serving goes on.
  Dbsv_Leave(m.s);
  EXPECT_FALSE(Dbsv_Leaving(m.s));
}

}  // namespace
