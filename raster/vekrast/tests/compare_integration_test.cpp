// vekrast compare on a raster made from the monitor's own render of the
// sample sheet, turned a quarter and scaled as a job would place it: the
// render itself holds, the same raster three pixels off does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawlib/mem_dc.h"
#include "drawlib/render/renderer.h"
#include "platform/gdi/gdi_ext.h"
#include "platform/kernel/tests/fresh_root.h"
#include "raster/vekrast/compare.h"
#include "raster/vekrast/job_record.h"
#include "raster/vekrast/vekrast.h"

namespace {

namespace fs = std::filesystem;

constexpr long kPpm = 15748;  // 400 dpi
constexpr double kScale = 0.25;

// One RGB raster in the subset dib2rtl writes, rows unpacked.
std::string Rtl(long x, long y, int w, int h, const std::function<const uint8_t*(int c, int r)>& pixel) {
  std::string o = "\x1b" "E\x1b*t400R\x1b*r" + std::to_string(w) + "S\x1b*r" + std::to_string(h) + "T\x1b*p" +
                  std::to_string(x) + "X\x1b*p" + std::to_string(y) + "Y";
  o += std::string("\x1b*v6W\x00\x03\x00\x08\x08\x08", 11);
  o += "\x1b*r1A\x1b*b0M";
  for (int r = 0; r < h; ++r) {
    o += "\x1b*b" + std::to_string(w * 3) + "W";
    for (int c = 0; c < w; ++c) o.append(reinterpret_cast<const char*>(pixel(c, r)), 3);
  }
  return o + "\x1b*rC\x1b" "E";
}

class CompareIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.made());
    fs::create_directories(dir_ + "/out");
    ASSERT_EQ(Vek("vekrast", {"sample", dir_}).code, 0);
  }
  progrun::Outcome Vek(const char* program, const std::vector<std::string>& args) { return root_.Run(program, args); }
  progrun::FreshRoot root_{"vekrast-cmp"};
  const std::string dir_ = root_.dir();
};

}  // namespace

TEST_F(CompareIntegration, TheRenderItselfHoldsAndTheSameRasterThreePixelsOffDoesNot) {
  VekRastJobOptions options;
  options.machine_id = 8651;
  options.drawing = dir_ + "/RASTER.DRW";
  options.rotate_deg = 90;
  options.scale = kScale;
  VekSheetRecord record;
  std::string why;
  ASSERT_TRUE(VekRast_MakeRecord(options, &record, &why)) << why;
  std::ofstream(dir_ + "/out/" + kVekRastRecordFile, std::ios::binary)
      .write(reinterpret_cast<const char*>(&record), sizeof record);

  // The render as compare makes it: a raster pixel a render pixel.
  const double s = kPpm * 0.001 * kScale;
  const int w = static_cast<int>(std::ceil(420 * s)) + 1, h = static_cast<int>(std::ceil(297 * s)) + 1;
  ASSERT_EQ(MonDraw_Init(), 1);
  MonDrawHandle handle = MonDraw_Open(options.drawing.c_str(), 0, 0, 1);
  ASSERT_TRUE(handle);
  MonDraw_SetBackground(handle, 1, 0);
  MonDraw_SetDisplay(handle, 1, 1, 1, 1);
  HDC dc = 0;
  HBITMAP bitmap = 0;
  ASSERT_EQ(MonDraw_Render(handle, 0, 0, w / s, h / s, w, h, &dc, &bitmap), 1);
  const gdi::Surface* surface = gdi::BitmapSurface(bitmap);
  ASSERT_TRUE(surface);
  // A quarter turn counter-clockwise: raster column c is render row c, and
  // raster row r (from the top) render column w - 1 - r. Its lower-left
  // pixel is the render's top-left one.
  std::vector<uint8_t> rgb(3);
  auto pixel = [&](int c, int r) -> const uint8_t* {
    const uint8_t* p = surface->Row(c) + 3 * (w - 1 - r);
    rgb = {p[2], p[1], p[0]};
    return rgb.data();
  };
  long x = 0, y = 0;
  VekRastPaperMap(record, kPpm).Pixel(0, (h - 1) / s, &x, &y);
  const struct {
    long dx;
    int code;
  } cases[] = {{0, 0}, {1, 0}, {3, 1}};
  for (const auto& c : cases) {
    std::ofstream(dir_ + "/out/P1.RTL", std::ios::binary) << Rtl(x + c.dx, y, h, w, pixel);
    const auto compared = Vek("vekrast", {"compare", dir_ + "/out"});
    EXPECT_EQ(compared.code, c.code) << "shifted by " << c.dx << "\n" << compared.out << compared.err;
  }
  Dib_DeleteMemDC(dc, bitmap);
  MonDraw_Close(handle);
  MonDraw_End();
}
