// The renderer beside the real client and manager program: a drawing opened
// without read-only permission is held until closed, and what the client
// does to the monitor drawing "*" shows in the next rendering.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "drawlib/mem_dc.h"
#include "drawlib/render/tests/renderer_fixture.h"
#include "toolframe/displaylist/mdb.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/pdbdb.h"

using namespace rendertest;

namespace {

int32_t ManagerPid() {
  HANDLE pipe = Nmp_Open(kDbManagerPipe);
  if (pipe == INVALID_HANDLE_VALUE) return 0;
  NmpPeer peer{};
  int32_t pid = Nmp_GetPeer(pipe, &peer) ? peer.pid : 0;
  Nmp_Close(pipe);
  return pid;
}

class RendererIntegration : public RendererRoot {
 protected:
  void SetUp() override {
    RendererRoot::SetUp();
    DbServe_SetStartWait(30, 100);
    ASSERT_EQ(MonDraw_Init(), 1);
  }
  void TearDown() override {
    if (dc_) Dib_DeleteMemDC(dc_, bitmap_);
    RendererRoot::TearDown();
    int32_t pid = ManagerPid();
    if (pid > 0) kill(pid, SIGTERM);
    for (int i = 0; i < 100 && ManagerPid() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    DbServe_SetStartWait(-1, 0);
  }
  COLORREF RenderAt(MonDrawHandle h, int x, int y) {
    if (dc_) Dib_DeleteMemDC(dc_, bitmap_);
    dc_ = 0;
    EXPECT_EQ(MonDraw_Render(h, 0, 0, 100, 100, 100, 100, &dc_, &bitmap_), 1);
    return GetPixel(dc_, x, y);
  }
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
};

}  // namespace

TEST_F(RendererIntegration, HeldDrawingFollowsTheMonitorDrawing) {
  SmallDrawing s;
  const std::string path = Save(s.d, "MON.DRW");
  MonDrawHandle h = MonDraw_Open(path.c_str(), 41, 0, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(MonDraw_HoldTaken(), 1);
  EXPECT_EQ(MonDraw_LoadResult(), 0);

  DBCB monitor{};
  ASSERT_EQ(DB_OPEN(&monitor, "*"), 0);
  int32_t circle = 0;
  ASSERT_EQ(VekDb_PutCircle(&monitor, &circle, 3, 50, 50, 20), 0);
  ASSERT_NE(MDB_FindPrm(circle), nullptr);
  // The circle's top at device (50, 29).
  EXPECT_NE(RenderAt(h, 50, 29), RGB(0, 0, 0));
  MDB_HiliteOn();
  MDB_HiliteElement(&monitor, circle);
  EXPECT_EQ(RenderAt(h, 50, 29), RGB(255, 255, 255));
  MDB_HiliteOff();
  MDB_HiliteElement(&monitor, circle);
  ASSERT_EQ(DB_DELETE(&monitor, circle), 0);
  EXPECT_EQ(RenderAt(h, 50, 29), RGB(0, 0, 0));
  EXPECT_EQ(DB_CLOSE(&monitor), 0);

  EXPECT_EQ(MonDraw_Close(h), 1);
  EXPECT_EQ(MonDraw_HoldTaken(), 0);
}
