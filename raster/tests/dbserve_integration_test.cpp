// A client with no manager running: DB_OPEN starts the real dbserve program
// and the drawing it writes is on disk after the close.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "spooler/drawing_head.h"
#include "toolframe/db_display.h"
#include "toolframe/dbcal.h"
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

TEST(DbClientIntegration, OpenStartsTheManager) {
  DbTestRoot root;
  DbServe_SetStartWait(30, 100);
  ASSERT_EQ(ManagerPid(), 0);
  std::string path = root.dir() + "/started.drw";
  DBCB dbcb{};
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  int32_t number = 0;
  EXPECT_EQ(VekDb_PutCircle(&dbcb, &number, 1, 1, 2, 3), 0);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);
  int32_t pid = ManagerPid();
  ASSERT_GT(pid, 0);

  // A second open is served by the same manager and sees the element.
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  EXPECT_EQ(DB_SEEK(&dbcb, 1), 0);
  uint8_t header[kDbHeadSize];
  ASSERT_EQ(DB_HEAD(&dbcb, header, nullptr), 0);
  int16_t type;
  std::memcpy(&type, header, 2);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);
  EXPECT_EQ(ManagerPid(), pid);

  std::vector<uint8_t> block(kDrawingHeadSize);
  EXPECT_EQ(VekDb_Head_DirectReadCount(path.c_str(), block.data()), kDrawingHeadSize);
  kill(pid, SIGTERM);
  for (int i = 0; i < 100 && ManagerPid() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  DbServe_SetStartWait(-1, 0);
}

}  // namespace
