// thumbmk run as outside programs run it, in a fresh suite root with the
// sample drawings: images scaled into the box, drawings rendered centred,
// and the codes of what it cannot make.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "maker/drawdb/records.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_ext.h"
#include "platform/kernel/tests/fresh_root.h"
#include "raster/rastimg/tests/rast_image_fixture.h"
#include "raster/thumbmk/tests/bmp_shape.h"

namespace {

namespace fs = std::filesystem;
using rastimgtest::ReadBmp;
using rastimgtest::WriteBmp;
using Rows = std::vector<std::vector<uint32_t>>;

// Each test gets its own fresh suite root, which SetUp fills with the sample files the tests below
// open (KINDS.DRW, STEP.DRW, PASTE1.BMP). A thumbnail goes to dir_/o.bmp unless a test names
// another output.
class ThumbMkIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.made());
    ASSERT_EQ(Run("vekdb", {"sample", dir_}).code, 0);
  }
  // Thumb_FromDrawing copies each drawing into session folder 12001 with extension .001, and its
  // DrawingRun deletes the copy on every return. A .001 file still here means that cleanup was
  // skipped.
  void TearDown() override {
    // No copy of a drawing is left in the document session's folder.
    const fs::path tmp = dir_ + "/root/tmp/12001";
    if (fs::exists(tmp)) {
      for (const auto& e : fs::directory_iterator(tmp)) EXPECT_NE(e.path().extension(), ".001") << e.path();
    }
  }
  progrun::Outcome Run(const char* program, const std::vector<std::string>& args) { return root_.Run(program, args); }
  // Box sides are passed as decimal text, as an outside program would pass them. An empty output
  // means dir_/o.bmp, the file Shape and the existence checks read.
  progrun::Outcome Thumb(const std::string& input, int w, int h, const std::string& output = "") {
    return Run("thumbmk", {input, std::to_string(w), std::to_string(h), output.empty() ? dir_ + "/o.bmp" : output});
  }
  // Empty when o.bmp is missing or shorter than a BMP's headers, so comparing with a case's
  // expected shape fails instead of reading past the file.
  static std::vector<int> Shape(const std::string& path) { return ThumbTest_BmpShape(path); }
  // A PNG copy of a thumbnail kept for looking at: in VEK_TEST_OUTPUT when
  // it names a folder, else in the folder the test runs in (the test's
  // folder of the build tree under ctest).
  void Keep(const std::string& bmp, const std::string& name) {
    const char* out = getenv("VEK_TEST_OUTPUT");
    const std::string folder = out ? std::string(out) : fs::current_path().string();
    void* pixels = nullptr;
    BITMAPINFO* info = nullptr;
    ASSERT_EQ(Bmp_Load(bmp.c_str(), &pixels, &info), 0);
    void* bits = nullptr;
    // The loaded rows are copied into a DIB section with the same header because gdi::WritePng
    // takes a bitmap handle. The byte count is the padded row size times biHeight.
    HBITMAP section = CreateDIBSection(0, info, DIB_RGB_COLORS, &bits, 0, 0);
    std::memcpy(bits, pixels, size_t(Bmp_RowBytes64(info->bmiHeader.biWidth, info->bmiHeader.biBitCount)) *
                                  size_t(info->bmiHeader.biHeight));
    EXPECT_TRUE(gdi::WritePng(section, folder + "/thumbmk-" + name + ".png"));
    DeleteObject(section);
    Mem_Free(pixels);
    Mem_Free(info);
  }
  progrun::FreshRoot root_{"vek-thumbmk"};
  const std::string& dir_ = root_.dir();
};

// Fitting uses the smaller ratio. 100 x 50 into 40 x 40 scales by min(0.4, 0.8) = 0.4, giving 40 x
// 20, and 20 x 10 into 60 x 60 scales by 3. Reductions keep 8 and 1 bits, while an enlarged 8-bit
// image comes out at 24 bits.
TEST_F(ThumbMkIntegration, ImagesKeepTheirAspectInTheBox) {
  struct Case {
    int bits;
    int w, h, box_w, box_h;
    std::vector<int> want;
  };
  const Case cases[] = {
      {24, 100, 50, 40, 40, {40, 20, 24}},
      {8, 100, 50, 40, 40, {40, 20, 8}},
      {1, 100, 50, 40, 40, {40, 20, 1}},
      {24, 20, 10, 60, 60, {60, 30, 24}},   // enlarged bilinearly
      {8, 20, 10, 60, 60, {60, 30, 24}},    // expanded to 24 bits first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits " + std::to_string(c.w) + " x " + std::to_string(c.h));
    const std::vector<uint32_t> palette = c.bits == 24 ? std::vector<uint32_t>{}
                                                       : std::vector<uint32_t>{0, 0xFFFFFF};
    WriteBmp(dir_ + "/i.bmp", c.bits, palette, Rows(c.h, std::vector<uint32_t>(c.w, c.bits == 24 ? 0xFF0000 : 1)));
    const auto run = Thumb(dir_ + "/i.bmp", c.box_w, c.box_h);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Shape(dir_ + "/o.bmp"), c.want);
  }
}

// 4000 x 3000 into 100 x 100 scales by min(0.025, 0.0333) = 0.025, giving 100 x 75. A 24-bit image
// made smaller takes the reduced read, and a pixel inside the result must keep the source's green.
TEST_F(ThumbMkIntegration, ALargeImageIsReadReduced) {
  WriteBmp(dir_ + "/big.bmp", 24, {}, Rows(3000, std::vector<uint32_t>(4000, 0x00FF00)));
  const auto run = Thumb(dir_ + "/big.bmp", 100, 100);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Shape(dir_ + "/o.bmp"), (std::vector<int>{100, 75, 24}));
  EXPECT_EQ(ReadBmp(dir_ + "/o.bmp")[40][50], 0x00FF00u);
}

// Exit codes are the low byte of the negative results: -104 ends as 152, -102 as 154 and -1 as
// 255. A width of 0 is refused by the image road too, so KINDS.DRW reaches the drawing road, whose
// first check gives -102.
TEST_F(ThumbMkIntegration, WhatItCannotMake) {
  std::ofstream(dir_ + "/t.txt") << "not a drawing\n";
  EXPECT_EQ(Thumb(dir_ + "/t.txt", 40, 40).code, 152);  // -104
  EXPECT_FALSE(fs::exists(dir_ + "/o.bmp"));
  EXPECT_EQ(Thumb(dir_ + "/KINDS.DRW", 0, 100).code, 154);  // -102, before any arithmetic
  EXPECT_FALSE(fs::exists(dir_ + "/o.bmp"));
  // A bitmap whose header says 7 planes is no bitmap it reads (its one
  // plane of rows is never taken for seven).
  WriteBmp(dir_ + "/planes.bmp", 1, {0, 0xFFFFFF}, Rows(40, std::vector<uint32_t>(80, 1)));
  {
    // Byte 26 of a BMP file is the info header's plane count. The stream closes at the end of this
    // block, so the edit is on disk before thumbmk reads the file.
    std::fstream f(dir_ + "/planes.bmp", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(26);
    f.put(7);
  }
  const auto planes = Thumb(dir_ + "/planes.bmp", 80, 40);
  // The image road's result is never reported, so -104 and this message mean the drawing road did
  // not take the file as a drawing either.
  EXPECT_EQ(planes.code, 152) << planes.err;  // -104
  EXPECT_NE(planes.err.find("cannot read it as a BMP image"), std::string::npos) << planes.err;
  EXPECT_FALSE(fs::exists(dir_ + "/o.bmp"));
  // Two arguments make argc 3 rather than 5, so ThumbMk_Run returns kThumbArguments. --help alone
  // gives the usage text and 0.
  EXPECT_EQ(Run("thumbmk", {"a", "b"}).code, 255);  // -1
  const auto help = Run("thumbmk", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: thumbmk"), std::string::npos);
}

TEST_F(ThumbMkIntegration, ADrawingFillsTheBoxAtTwentyFourBits) {
  const auto run = Thumb(dir_ + "/KINDS.DRW", 200, 100);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Shape(dir_ + "/o.bmp"), (std::vector<int>{200, 100, 24}));
  Keep(dir_ + "/o.bmp", "KINDS");
  // Its pasted image is drawn: the sample image's colour shows.
  bool image = false;
  for (const auto& row : ReadBmp(dir_ + "/o.bmp"))
    for (uint32_t v : row) image = image || v == 0x00A050;
  EXPECT_TRUE(image);
}

// If the drawing's size is its 100 x 100 frame, the margin is 10 and the padded side 121. Then t =
// min(trunc(100/121*1000), trunc(200/121*1000)) = 826, so the square spans about 83 pixels from
// near pixel 58, leaving about 58 pixels of band on each side.
TEST_F(ThumbMkIntegration, ASquareDrawingSitsCentredBetweenEqualBands) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 100, 100);
  const int16_t a = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, nullptr);
  const double square[5][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  for (int i = 0; i < 4; ++i)
    DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 0, a)
                          .F64(square[i][0]).F64(square[i][1]).F64(square[i + 1][0]).F64(square[i + 1][1])
                          .Bytes());
  std::string error;
  ASSERT_TRUE(DrawDb_Save(dir_ + "/SQUARE.DRW", d, &error)) << error;
  const auto run = Thumb(dir_ + "/SQUARE.DRW", 200, 100);
  ASSERT_EQ(run.code, 0) << run.err;
  Keep(dir_ + "/o.bmp", "SQUARE");
  const Rows rows = ReadBmp(dir_ + "/o.bmp");
  ASSERT_EQ(rows.size(), 100u);
  const uint32_t background = rows[50][0];
  // The square's sides on the middle row: as far from each edge.
  const std::vector<uint32_t>& middle = rows[50];
  int left = 0, right = 199;
  while (left < 200 && middle[left] == background) ++left;
  while (right >= 0 && middle[right] == background) --right;
  ASSERT_LT(left, right);
  EXPECT_NEAR(left, 199 - right, 1);
  // A left band over 40 pixels shows the square was not stretched to the 200-pixel width.
  EXPECT_GT(left, 40);
}

TEST_F(ThumbMkIntegration, AStepDrawingIsConvertedDown) {
  const auto run = Thumb(dir_ + "/STEP.DRW", 64, 64);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Shape(dir_ + "/o.bmp"), (std::vector<int>{64, 64, 24}));
}

TEST_F(ThumbMkIntegration, ADrawingElsewhereShowsItsImageByARelativePathAndStaysAsItWas) {
  // A drawing in another folder whose pasted image is named relative to it:
  // the copy in the temporary folder must still find it.
  fs::create_directories(dir_ + "/away");
  // The image sits beside the drawing in away, not in dir_, so the temporary copy finds it only
  // through a path resolved against the drawing's own folder.
  fs::copy_file(dir_ + "/PASTE1.BMP", dir_ + "/away/PASTE1.BMP");
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 100, 100);
  DrawDbRecordBuilder paste(20, 1, 0, 0);
  const uint8_t red[3] = {255, 0, 0};
  paste.I32(0).I32(0).I16(-1).Zeros(24).Raw("\0", 1).Raw(red, 3).F64(1.0).F64(1.0).F64(0.0);
  paste.Field("PASTE1.BMP", 257);
  DrawDbBytes record = paste.Bytes();
  record[326] = 0;
  DrawDb_Append(&d, record);
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 1);
  std::string error;
  ASSERT_TRUE(DrawDb_Save(dir_ + "/away/REL.DRW", d, &error)) << error;
  // The drawing's bytes before the run, compared afterwards: the road works on its copy and must
  // leave the input unchanged.
  const auto before = progrun::ReadFile(dir_ + "/away/REL.DRW");
  const auto run = Thumb(dir_ + "/away/REL.DRW", 100, 100);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(progrun::ReadFile(dir_ + "/away/REL.DRW"), before);
  Keep(dir_ + "/o.bmp", "RELATIVE");
  long reds = 0;
  for (const auto& row : ReadBmp(dir_ + "/o.bmp"))
    for (uint32_t v : row) reds += v == 0xFF0000;
  EXPECT_GT(reds, 100) << "the pasted image does not show";
}

TEST_F(ThumbMkIntegration, ATinyBoxOfALargeDrawing) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 20000, 20000);
  const int16_t a = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, nullptr);
  DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 0, a).F64(0).F64(0).F64(20000).F64(20000).Bytes());
  std::string error;
  ASSERT_TRUE(DrawDb_Save(dir_ + "/BIG.DRW", d, &error)) << error;
  const auto run = Thumb(dir_ + "/BIG.DRW", 16, 16);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Shape(dir_ + "/o.bmp"), (std::vector<int>{16, 16, 24}));
}

}  // namespace
