// The renderer beside the real client and manager program: a drawing opened
// without read-only permission is held until closed, what the client does
// to the monitor drawing "*" shows in the next rendering, and a pasted-image
// list saved through the manager shows in monrender.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "drawlib/images/paste_list.h"
#include "drawlib/mem_dc.h"
#include "drawlib/render/tests/renderer_fixture.h"
#include "platform/gdi/tests/png_read.h"
#include "platform/kernel/tests/program_run.h"
#include "toolframe/displaylist/mdb.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/pdbdb.h"

extern char** environ;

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

namespace {

// A solid 10 x 10 24-bit BMP at 1000 pixels per metre (a pixel is a
// millimetre) in colour (r, g, b).
void WriteSolidBmp(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
  const uint32_t row = 32, offset = 54;  // 10 pixels of 3 bytes, padded to 4
  std::vector<uint8_t> bmp(offset + row * 10, 0);
  auto put = [&](size_t at, uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
  bmp[0] = 'B', bmp[1] = 'M';
  put(2, uint32_t(bmp.size())), put(10, offset), put(14, 40), put(18, 10), put(22, 10);
  bmp[26] = 1, bmp[28] = 24;
  put(34, row * 10), put(38, 1000), put(42, 1000);
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 10; ++x) {
      uint8_t* p = &bmp[offset + y * row + x * 3];
      p[0] = b, p[1] = g, p[2] = r;
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
}

// The colour of pixel (x, y) of an RGB PNG.
COLORREF PngAt(const TestPng& png, int x, int y) {
  const uint8_t* p = &png.rows[size_t(y)][size_t(x) * 3];
  return RGB(p[0], p[1], p[2]);
}

}  // namespace

// An image appended to the paste list and saved through the manager is
// drawn by monrender at its place: 10 x 10 mm from (30, 40) mm of a
// 100 x 100 drawing rendered at a pixel to the millimetre.
TEST_F(RendererIntegration, SavedPasteListShowsItsNewImageInMonrender) {
  SmallDrawing s;
  s.Line(1, 0, 0, 100, 0);
  const std::string drawing = Save(s.d, "PASTE.DRW"), image = root_.dir() + "/GREEN.BMP";
  WriteSolidBmp(image, 0, 200, 0);
  const std::string png = root_.dir() + "/paste.png";
  auto render = [&](TestPng* out) {
    progrun::Outcome run = progrun::Run("monrender",
                                        {drawing, "--window", "0,0,100,100", "--size", "100x100", "--images", "-o", png},
                                        root_.dir(), environ);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_TRUE(ReadTestPng(png, out, TestPngRows::Rgb));
  };
  // The image's middle, rows counted down from the top.
  const int mid_x = 35, mid_y = 100 - 45;
  TestPng before;
  render(&before);
  EXPECT_EQ(PngAt(before, mid_x, mid_y), RGB(0, 0, 0));

  VekPasteList* list = VekDb_PasteList_Open(drawing.c_str());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(VekDb_PasteList_Add(list), 1);
  PasteRecord r{};
  ASSERT_EQ(VekDb_PasteList_Get(list, &r, 1), 1);
  r.x = 30, r.y = 40;
  r.crop_flag = -1;  // the whole image
  r.x_factor = r.y_factor = 1;
  std::snprintf(r.path, sizeof r.path, "%s", image.c_str());
  ASSERT_EQ(VekDb_PasteList_Set(list, &r, 1), 1);
  ASSERT_EQ(VekDb_PasteList_Save(list), 1);
  EXPECT_EQ(VekDb_PasteList_Free(list), 1);

  TestPng after;
  render(&after);
  const COLORREF green = RGB(0, 200, 0);
  EXPECT_EQ(PngAt(after, mid_x, mid_y), green);
  int lit = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      if (PngAt(after, x, y) != green) continue;
      ++lit;
      // Within a pixel of its rectangle: x 30..40, y 40..50 mm.
      EXPECT_TRUE(x >= 29 && x <= 41 && y >= 100 - 51 && y <= 100 - 39) << x << "," << y;
    }
  EXPECT_GE(lit, 81);
  EXPECT_LE(lit, 121);
}
