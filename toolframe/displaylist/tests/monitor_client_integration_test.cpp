// The monitor list beside the real client and the real manager program:
// what the client stores on the monitor drawing "*" shows in the list with
// its attribute, a deletion takes it out, highlighting colours it.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>
#include <thread>

#include "toolframe/db_display.h"
#include "toolframe/dbcal.h"
#include "toolframe/displaylist/mdb.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/pdbdb.h"
#include "toolframe/tests/db_test_root.h"

namespace {

// The pid of the process serving the manager's pipe, or 0.
int32_t ManagerPid() {
  HANDLE pipe = Nmp_Open(kDbManagerPipe);
  if (pipe == INVALID_HANDLE_VALUE) return 0;
  NmpPeer peer{};
  int32_t pid = Nmp_GetPeer(pipe, &peer) ? peer.pid : 0;
  Nmp_Close(pipe);
  return pid;
}

// Stops the manager that the client started for this test.
struct ManagerStop {
  ~ManagerStop() {
    int32_t pid = ManagerPid();
    if (pid > 0) kill(pid, SIGTERM);
    for (int i = 0; i < 100 && ManagerPid() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    DbServe_SetStartWait(-1, 0);
  }
};

double DoubleAt(const DlNode* node, int at) {
  double v;
  std::memcpy(&v, node->data() + at, 8);
  return v;
}

int16_t WordAt(const DlNode* node, int at) {
  int16_t v;
  std::memcpy(&v, node->data() + at, 2);
  return v;
}

TEST(DisplayListIntegration, MonitorDrawingChangesReachTheList) {
  DbTestRoot root;
  DbServe_SetStartWait(30, 100);
  ManagerStop stop;
  ASSERT_EQ(MDB_Init(), 1);
  MDB_ResetPrmList(0);

  const std::string path = root.dir() + "/MON.DRW";
  DBCB owner{}, monitor{};
  ASSERT_EQ(DB_OPEN_TAGGED(&owner, path.c_str(), 41), 0);
  ASSERT_EQ(DB_OPEN(&monitor, "*"), 0);
  ASSERT_EQ(DB_IsMonitorDb(&monitor), 1);

  int32_t circle = 0, second = 0;
  ASSERT_EQ(VekDb_PutCircle(&monitor, &circle, 3, 10, 20, 5), 0);
  ASSERT_EQ(VekDb_PutCircle(&monitor, &second, 4, 30, 40, 6), 0);
  ASSERT_GT(circle, 0);
  const DlNode* node = MDB_FindPrm(circle);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->kind(), 4);
  ASSERT_GE(node->length(), 32);
  EXPECT_EQ(DoubleAt(node, 8), 10);
  EXPECT_EQ(DoubleAt(node, 16), 20);
  EXPECT_EQ(DoubleAt(node, 24), 5);
  EXPECT_EQ(MDB_GetPrmHead(), node);
  EXPECT_EQ(MDB_GetPrmNext(node), MDB_FindPrm(second));
  // The line attribute the manager numbered, with the pen it was given.
  const DlAttr* attr = MDB_FindAtr(WordAt(node, 6));
  ASSERT_NE(attr, nullptr);
  EXPECT_EQ(attr->kind, kDlAttrLine);
  EXPECT_EQ(attr->a, 3);

  MDB_HiliteOn();
  MDB_HiliteElement(&monitor, second);
  EXPECT_EQ(MDB_FindPrm(second)->colour(), -1);
  MDB_HiliteOff();
  MDB_HiliteElement(&monitor, second);
  EXPECT_EQ(MDB_FindPrm(second)->colour(), 0);

  ASSERT_EQ(DB_DELETE(&monitor, circle), 0);
  EXPECT_EQ(MDB_FindPrm(circle), nullptr);
  EXPECT_EQ(MDB_GetPrmHead(), MDB_FindPrm(second));

  // The holder's own open is not the monitor drawing: the list stays.
  int32_t third = 0;
  ASSERT_EQ(VekDb_PutCircle(&owner, &third, 5, 1, 2, 3), 0);
  EXPECT_EQ(MDB_FindPrm(third), nullptr);

  EXPECT_EQ(DB_CLOSE(&monitor), 0);
  EXPECT_EQ(DB_CLOSE_TAGGED(&owner), 0);
  MDB_Free();
}

}  // namespace
