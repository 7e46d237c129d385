// drawrast and drw2dib run as the raster controller runs them, in a fresh
// suite root with the sample drawings: the parameter file written through
// raster/params, the primitive file drawn into a white target, and the ink
// compared with the monitor renderer's picture of the same drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "drawlib/bmpimg/bmp_image.h"
#include "drawlib/render/renderer.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/tests/fresh_root.h"
#include "raster/params/stage_params.h"
#include "raster/rastimg/tests/rast_image_fixture.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<uint32_t>>;

// 75 pixels an inch: the A3 frame of KINDS.DRW in 1240 x 877 pixels.
constexpr int kPpm = 2953, kW = 1240, kH = 877;

class DrawRastIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.made());
    fs::create_directories(Data(""));
    ASSERT_EQ(Run("vekdb", {"sample", Data("")}).code, 0);
    const auto sheet = Run("vekprnsheet", {"8651", "C:\\data\\KINDS.DRW", Data("K.PS"), "copies=0", "rip=1"});
    ASSERT_EQ(sheet.code, 0) << sheet.err;
    rastimgtest::WriteBmp(Data("t.bmp"), 24, {}, Rows(kH, std::vector<uint32_t>(kW, rastimgtest::kWhite)), kPpm);
    RastPrmDrawRast p;
    p.drawingPath = "C:\\data\\KINDS.DRW";
    p.sheetPath = "C:\\data\\K.PS";
    p.targetPath = "C:\\data\\t.bmp";
    p.deviceByte = 1;
    p.imageWidth = kW;
    p.imageHeight = kH;
    p.machineId = 8651;
    p.primitivePath = "C:\\data\\K.PRM";
    std::string why;
    ASSERT_TRUE(RastPrm_WriteDrawRast(Data("K.DRP").c_str(), p, &why)) << why;
  }
  std::string Data(const std::string& name) const { return root_.root() + "/data/" + name; }
  progrun::Outcome Run(const char* program, const std::vector<std::string>& args) { return root_.Run(program, args); }
  progrun::FreshRoot root_{"vek-drawrast"};
  const std::string& dir_ = root_.dir();
};

TEST_F(DrawRastIntegration, KindsOnTheRipMachineDrawWithinTheMonitorsPicture) {
  const auto drawn = Run("drawrast", {"C:\\data\\K.DRP"});
  ASSERT_EQ(drawn.code, 0) << drawn.out << drawn.err;
  const auto raster = Run("drw2dib", {"C:\\data\\K.PRM"});
  ASSERT_EQ(raster.code, 0) << raster.err;
  const Rows got = rastimgtest::ReadBmp(Data("t.bmp"));

  // The monitor's picture of the same window: the target's millimetres.
  ASSERT_EQ(MonDraw_Init(), 1);
  MonDrawHandle h = MonDraw_Open(Data("KINDS.DRW").c_str(), 0, 0, 1);
  ASSERT_NE(h, nullptr);
  HDC dc = 0;
  HBITMAP bmp = 0;
  ASSERT_EQ(MonDraw_Render(h, 0, 0, kW * 1000.0 / kPpm, kH * 1000.0 / kPpm, kW, kH, &dc, &bmp), 1);
  const uint32_t background = MonDraw_GetBkColor();
  ASSERT_EQ(BmpImg_SaveHBitmap(dc, bmp, Data("m.bmp").c_str()), 0);
  DeleteDC(dc);
  DeleteObject(bmp);
  MonDraw_Close(h);
  MonDraw_End();
  const Rows monitor = rastimgtest::ReadBmp(Data("m.bmp"));
  const uint32_t back = (background & 0xFF) << 16 | (background & 0xFF00) | (background >> 16 & 0xFF);

  // The monitor's ink grown by 2 pixels holds every inked pixel.
  std::vector<std::vector<char>> grown(kH, std::vector<char>(kW, 0));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (monitor[y][x] != back)
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx)
            if (y + dy >= 0 && y + dy < kH && x + dx >= 0 && x + dx < kW) grown[y + dy][x + dx] = 1;
  long inked = 0, outside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (got[y][x] != rastimgtest::kWhite) {
        ++inked;
        if (!grown[y][x]) {
          if (outside < 5) ADD_FAILURE() << "ink at " << x << ", " << y << " outside the monitor's picture";
          ++outside;
        }
      }
  EXPECT_GT(inked, 1000);
  EXPECT_EQ(outside, 0);
}

TEST_F(DrawRastIntegration, WithoutThePalletItEndsWithSevenAndWritesNothing) {
  fs::remove(dir_ + "/root/sheets/8651.RGB");
  const auto run = Run("drawrast", {"C:\\data\\K.DRP"});
  EXPECT_EQ(run.code, 7) << run.out;
  EXPECT_FALSE(fs::exists(Data("K.PRM")));
}

// The raster stage reads the pallet from the sheet folder, the plot driver
// from cabinet 2: a new root holds both with the same lines.
TEST_F(DrawRastIntegration, ANewRootHoldsTheRipMachinesPalletUnderBothNames) {
  const std::string rgb = progrun::ReadFile(dir_ + "/root/sheets/8651.RGB");
  EXPECT_EQ(std::count(rgb.begin(), rgb.end(), '\n'), 15);
  EXPECT_EQ(rgb, progrun::ReadFile(dir_ + "/root/cabinet/2/8651.CLR"));
}

TEST_F(DrawRastIntegration, ProgramManners) {
  const auto help = Run("drawrast", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: drawrast"), std::string::npos);
  EXPECT_EQ(Run("drawrast", {}).code, 11);
  EXPECT_EQ(Run("drawrast", {"--quick"}).code, 11);
}

}  // namespace
