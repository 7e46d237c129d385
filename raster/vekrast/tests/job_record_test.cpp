// The sheet record of `vekrast job` and the sample sheet, in a suite root
// made by vekroot.
#include "raster/vekrast/job_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "drawlib/images/image_type.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/tests/fresh_root.h"
#include "raster/vekrast/compare.h"
#include "raster/vekrast/raster_sample.h"
#include "toolframe/placement/layout.h"

namespace {

class VekRastRoot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new progrun::FreshRoot("vekrast-test");
    dir_ = root_->dir();
    ASSERT_TRUE(root_->made());
    std::string error;
    ASSERT_TRUE(VekRast_WriteSample(dir_ + "/sample", &error)) << error;
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  static std::string Drawing() { return dir_ + "/sample/RASTER.DRW"; }
  static progrun::FreshRoot* root_;
  static std::string dir_;
};
progrun::FreshRoot* VekRastRoot::root_ = nullptr;
std::string VekRastRoot::dir_;

template <typename T>
T At(const VekSheetRecord& record, size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(&record) + offset, sizeof value);
  return value;
}

}  // namespace

// Every quarter turn and scale puts the turned frame 10 mm from the paper's
// origin, and the controller's second layout of the sheet keeps it.
TEST_F(VekRastRoot, ThePlacedFrameStartsAtTheMarginAndSurvivesTheLayout) {
  const struct {
    double degrees, scale;
    double angle;  // radians as the record holds them
  } cases[] = {{0, 1, 0}, {90, 1, M_PI / 2}, {180, 0.5, M_PI}, {270, 2, 3 * M_PI / 2}, {-90, 0.5, 3 * M_PI / 2}};
  for (const auto& c : cases) {
    VekRastJobOptions options;
    options.machine_id = 8651;
    options.drawing = Drawing();
    options.rotate_deg = c.degrees;
    options.scale = c.scale;
    VekSheetRecord record;
    std::string why;
    ASSERT_TRUE(VekRast_MakeRecord(options, &record, &why)) << why;
    EXPECT_NEAR(At<double>(record, 1736), c.angle, 1e-9) << c.degrees;
    EXPECT_EQ(At<double>(record, 1744), c.scale);
    EXPECT_EQ(At<double>(record, 1752), c.scale);
    // At 1000 pixels a metre a paper pixel is a millimetre.
    long min_x = 1L << 30, min_y = 1L << 30, max_x = -min_x, max_y = -min_y;
    const std::pair<double, double> corners[] = {{0, 0}, {420, 0}, {0, 297}, {420, 297}};
    for (const auto& [x, y] : corners) {
      long px = 0, py = 0;
      VekRastPaperMap(record, 1000).Pixel(x, y, &px, &py);
      min_x = std::min(min_x, px), min_y = std::min(min_y, py), max_x = std::max(max_x, px), max_y = std::max(max_y, py);
    }
    EXPECT_EQ(min_x, 10) << c.degrees;
    EXPECT_EQ(min_y, 10) << c.degrees;
    const bool turned = std::fmod(std::fabs(c.degrees), 180) == 90;
    EXPECT_EQ(max_x - min_x, std::lround((turned ? 297 : 420) * c.scale)) << c.degrees;
    VekPrintCondition again = record.print;
    ASSERT_EQ(VekPrn_Layout(&again), 1);
    EXPECT_EQ(std::memcmp(&again, &record.print, sizeof again), 0) << c.degrees;
  }
}

TEST_F(VekRastRoot, TheRecordCarriesTheMachineTheItemsAndTheOptions) {
  VekRastJobOptions options;
  options.machine_id = 8651;
  options.drawing = Drawing();
  options.form = 3;
  options.gamma = 0.5;
  VekSheetRecord record;
  std::string why;
  ASSERT_TRUE(VekRast_MakeRecord(options, &record, &why)) << why;
  EXPECT_EQ(At<int32_t>(record, 1694), 8651);
  EXPECT_EQ(At<uint16_t>(record, 1158), 300);
  EXPECT_EQ(At<uint16_t>(record, 1918), 1);         // a drawing
  EXPECT_EQ(At<uint8_t>(record, 1522) & 0x05, 5);   // vectors and images
  EXPECT_EQ(At<uint8_t>(record, 1605), 3);
  EXPECT_EQ(At<double>(record, 118), 420);
  EXPECT_EQ(At<double>(record, 126), 297);
  // The device record of 8651: its plotter step, 0.0423 mm.
  EXPECT_NEAR(At<float>(record, 486), 0.0423f, 1e-6);
  for (int slot = 0; slot < 11; ++slot) EXPECT_EQ(At<float>(record, 1158 + 1897 + 10 * slot + 5), 0.5f) << slot;
  EXPECT_EQ(std::string(record.drawing_path).find("RASTER.DRW") != std::string::npos, true);
  // No form given leaves the byte of the defaults.
  options.form = -1;
  ASSERT_TRUE(VekRast_MakeRecord(options, &record, &why)) << why;
  EXPECT_EQ(At<uint8_t>(record, 1605), 0);
}

TEST_F(VekRastRoot, ARecordIsRefusedWithItsReason) {
  const struct {
    int machine;
    std::string drawing;
    const char* named;
  } cases[] = {
      {9999, Drawing(), "machine 9999"},
      {8651, dir_ + "/sample/NONE.DRW", "NONE.DRW"},
      {8651, dir_ + "/sample/RBACK.BMP", "RBACK.BMP"},
      {8651, dir_ + "/" + std::string(90, 'x') + ".DRW", "80 bytes"},
  };
  for (const auto& c : cases) {
    VekRastJobOptions options;
    options.machine_id = c.machine;
    options.drawing = c.drawing;
    VekSheetRecord record;
    std::string why;
    EXPECT_FALSE(VekRast_MakeRecord(options, &record, &why)) << c.named;
    EXPECT_NE(why.find(c.named), std::string::npos) << why;
  }
}

// The sample sends every content a raster job knows through the road: the
// kinds of vectors, both texts, three pasted images and the background,
// and no filled area (the raster carries no paint).
TEST_F(VekRastRoot, TheSampleHoldsEveryKindOfContent) {
  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(Drawing(), &d, &error)) << error;
  std::set<int> kinds, fonts;
  for (int32_t n = 1; n <= DrawDb_ElementCount(d); ++n) {
    const DrawDbBytes* r = DrawDb_Record(d, n);
    int16_t kind = 0, attr = 0;
    ASSERT_TRUE(r && DrawDb_RecI16(*r, 0, &kind) && DrawDb_RecI16(*r, 6, &attr));
    kinds.insert(kind);
    if (kind == 7) fonts.insert(DrawDb_FindAttr(d, attr)->v2);
  }
  EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 20}));
  EXPECT_EQ(fonts, (std::set<int>{1, 100}));  // a stroke text and a TrueType text
  EXPECT_EQ(DrawDb_HeaderI16(d, drawdb_hdr::kPasteCount), 5);
  EXPECT_EQ(d.header[drawdb_hdr::kBackgroundFlag], 1);
  const struct {
    const char* file;
    int bits;
    int32_t ppm;
  } images[] = {{"RBACK.BMP", 24, 15748}, {"RINK.BMP", 1, 11811}, {"RGREY.BMP", 8, 7874}};
  for (const auto& image : images) {
    std::ifstream in(dir_ + "/sample/" + image.file, std::ios::binary);
    char header[54] = {};
    ASSERT_TRUE(in.read(header, sizeof header)) << image.file;
    uint16_t bits = 0;
    int32_t ppm = 0;
    std::memcpy(&bits, header + 28, 2);
    std::memcpy(&ppm, header + 38, 4);
    EXPECT_EQ(bits, image.bits) << image.file;
    EXPECT_EQ(ppm, image.ppm) << image.file;
  }
  EXPECT_EQ(Img_QueryType((dir_ + "/sample/RMETA.EMF").c_str()), IMG_TYPE_META);
}
