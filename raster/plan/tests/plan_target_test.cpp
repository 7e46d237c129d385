// The target bitmap: the disk and rotation boxes, the single image's copy
// and the new white target.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "drawlib/bmp_files.h"
#include "platform/kernel/files.h"
#include "raster/plan/colour_mode.h"
#include "raster/plan/plan.h"
#include "raster/plan/tests/plan_fixture.h"
#include "raster/rastimg/rast_image.h"

using namespace rastplantest;
namespace fs = std::filesystem;

namespace {

// Each case starts from a 30 by 20, 24-bit target at 11811 pixels a metre. Target() gives the file
// that is read back, and Header() reads its info header and fails the test when it cannot.
class PlanTarget : public PlanFiles {
 protected:
  PlanTarget() {
    job_.targetPath = "C:\\Target.BM1";
    job_.resolution = 11811;
    job_.targetWidth = 30;
    job_.targetHeight = 20;
    job_.bitCount = 24;
  }
  std::string Target() const { return Path("Target.BM1"); }
  BITMAPINFOHEADER Header() {
    BITMAPINFOHEADER h{};
    EXPECT_EQ(Bmp_ReadInfoHeader(Target().c_str(), &h), 0);
    return h;
  }
};

}  // namespace

TEST_F(PlanTarget, TheDiskBoxNamesDriveFreeAndNeeded) {
  // 2000 x 1000 pixels of 24 bits: 5.7 MB, so t = 5; 8 MB at device resolution.
  job_.targetWidth = 2000;
  job_.targetHeight = 1000;
  {
    // With 34 MB free against the 35 needed, the target is refused with exactly one box and no
    // file.
    Kernel_ScopedDiskFree disk(34ull << 20);
    RastPlanTrace trace;
    EXPECT_FALSE(RastPlan_CreateTarget(&job_, 8 * 1024, &trace));
    EXPECT_EQ(trace, RastPlanTrace{"必要容量は 35 MBです\n"});
  }
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0],
            "ﾗｽﾀ出力ｴﾗｰ|ｲﾒｰｼﾞ処理容量不足の為、ラスタを出力できません。\n[C] ﾄﾞﾗｲﾌﾞの空き容量を増やしてください。\n"
            "HD残量[34MB] 必要容量[35MB]");
  EXPECT_FALSE(fs::exists(Target()));
  // t + k' / 1024 wins over 3t when the device pass is large.
  Kernel_ScopedDiskFree disk(45ull << 20);
  RastPlanTrace trace;
  EXPECT_TRUE(RastPlan_CreateTarget(&job_, 20 * 1024, &trace));
  EXPECT_EQ(trace, RastPlanTrace{"必要容量は 45 MBです\n"});
}

TEST_F(PlanTarget, OnlyQuarterTurnsGetATarget) {
  // The double at 1736 turns the sheet: an eighth of a turn is refused with a box and no file,
  // while three quarters of a turn off by 0.000005 still counts as a quarter turn.
  Put<double>(&job_, 1736, M_PI / 4);
  EXPECT_FALSE(RastPlan_CreateTarget(&job_, 1));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"ﾗｽﾀ出力ｴﾗｰ|イメージ及びアウトラインフォントを出力する時は、用紙設定の回転角が"
                                               "９０度毎でなければなりません"});
  EXPECT_FALSE(fs::exists(Target()));
  // Clearing the boxes lets the next check see only what the second call shows.
  Boxes().clear();
  Put<double>(&job_, 1736, 3 * M_PI / 2 + 0.000005);
  EXPECT_TRUE(RastPlan_CreateTarget(&job_, 1));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PlanTarget, ANewTargetIsWhite) {
  struct Case {
    int bits, mode;
    uint32_t first;  // palette entry 0
    long margin;
  };
  // CMYK adds a margin of 10 on every side, which moves the origin back by 10 and widens the image
  // box by 20; a palette target starts with one entry, white in plain mode, otherwise the job's
  // first palette colour.
  const Case cases[] = {{24, kRastModeRgb, 0, 0},
                        {24, kRastModeCmyk, 0, 10},
                        {8, kRastModePlain, kWhite, 0},
                        {8, kRastModeRgb, kRed, 0},  // the first gathered colour
                        {1, kRastModeRgb, kRed, 0}};
  for (const Case& c : cases) {
    RasterJob job = job_;
    job.bitCount = static_cast<uint16_t>(c.bits);
    job.colourMode = c.mode;
    job.palette[0] = Quad(kRed);
    job.originX = 100, job.originY = 200;
    job.imageWidth = 5, job.imageHeight = 6;
    ASSERT_TRUE(RastPlan_CreateTarget(&job, 1)) << c.bits << " bits, mode " << c.mode;
    EXPECT_EQ(job.marginX, c.margin);
    EXPECT_EQ(job.originX, 100 - c.margin);
    EXPECT_EQ(job.originY, 200 - c.margin);
    EXPECT_EQ(job.imageWidth, 5 + 2 * c.margin);
    EXPECT_EQ(job.imageHeight, 6 + 2 * c.margin);
    const BITMAPINFOHEADER h = Header();
    EXPECT_EQ(h.biWidth, 30 + 2 * c.margin);
    EXPECT_EQ(h.biHeight, 20 + 2 * c.margin);
    EXPECT_EQ(h.biBitCount, c.bits);
    EXPECT_EQ(h.biXPelsPerMeter, 11811);
    EXPECT_EQ(h.biYPelsPerMeter, 11811);
    std::vector<uint32_t> palette;
    const auto rows = ReadBmp(Target(), &palette);
    if (c.bits == 24) {
      EXPECT_EQ(rows[0][0], kWhite);
      EXPECT_EQ(rows.back().back(), kWhite);
    } else {
      // One colour used, room for the whole palette that pasting merges into.
      EXPECT_EQ(h.biClrUsed, 1u);
      EXPECT_EQ(palette, std::vector<uint32_t>{c.first});
      // The file holds the 54 header bytes, room for a whole palette (1024 bytes at 8 bits, 8 at 1
      // bit) and the pixels, though only one colour is in use.
      EXPECT_EQ(fs::file_size(Target()), 54u + (4u << c.bits) + h.biSizeImage);
      // The first pixel is index 0, the one colour in use.
      EXPECT_EQ(rows[0][0], 0u);
    }
  }
}

TEST_F(PlanTarget, TheSingleImageIsCopied) {
  struct Case {
    const char* name;
    int bits;
    std::vector<uint32_t> palette;
    float gamma;
    int8_t saturation;
    uint32_t expected;  // palette entry 1 of the copy
    bool vectors = false;
  };
  const Case cases[] = {
      {"a one-bit image takes its ink", 1, {kWhite, kBlack}, 0, 0, 0x0A141E},
      // 8651 in RGB mode: its own 1.0 times the 8652's 2.0: 255 x (128 / 255) ^ 0.5.
      {"gamma 2.0 on 8651", 8, {kWhite, 0x808080}, 1.0f, 0, 0xB4B4B4},
      {"the slot's gamma", 8, {kWhite, 0x808080}, 0.5f, 0, 0x808080},
      {"the slot's colour adjustment", 8, {kWhite, kRed}, 0.5f, -100, 0x4D4D4D},  // red without saturation
      // The vectors' pens add their colours to the copy's palette later.
      {"room for the vectors' colours", 8, {kWhite, 0x808080}, 0.5f, 0, 0x808080, true},
  };
  for (const Case& c : cases) {
    // A 3 by 2 picture at 5906 pixels a metre; its copy carries the target's 11811 instead, with
    // its pixels and white entry 0 unchanged.
    WriteBmp(Path("one.bmp"), c.bits, c.palette, {{0, 1, 1}, {1, 0, 0}}, 5906);
    RasterJob job = job_;
    job.singleImage = true;
    job.singleIndex = 0;
    job.singlePath = Path("one.bmp");
    // The ink is stored blue, green, red, so the one-bit copy's ink entry reads 0x0A141E: red 10,
    // green 20, blue 30.
    job.singleInk[0] = 30, job.singleInk[1] = 20, job.singleInk[2] = 10;  // blue, green, red
    job.imageSettings.resize(1);
    job.imageSettings[0].gamma = c.gamma;
    job.imageSettings[0].saturation = c.saturation;
    // The byte at 1522 set to 5 adds vectors, and the copy's palette then has room for 256 colours
    // instead of its own 2.
    if (c.vectors) Put<uint8_t>(&job, 1522, 5);
    RastPlanTrace trace;
    ASSERT_TRUE(RastPlan_CreateTarget(&job, 1, &trace)) << c.name;
    EXPECT_EQ(trace.back(), "イメージ・オンリー・ワン\n") << c.name;
    const BITMAPINFOHEADER h = Header();
    EXPECT_EQ(h.biXPelsPerMeter, 11811) << c.name;
    EXPECT_EQ(h.biWidth, 3) << c.name;
    std::vector<uint32_t> palette;
    const auto rows = ReadBmp(Target(), &palette);
    EXPECT_EQ(rows, (std::vector<std::vector<uint32_t>>{{0, 1, 1}, {1, 0, 0}})) << c.name;
    ASSERT_EQ(palette.size(), 2u) << c.name;
    EXPECT_EQ(palette[0], kWhite) << c.name;
    EXPECT_EQ(palette[1], c.expected) << c.name;
    EXPECT_EQ(RastImg_PaletteRoom(Target().c_str()), c.vectors ? 256 : 2) << c.name;
  }
}

TEST_F(PlanTarget, APictureWithoutWhiteUnderVectorsIsPastedInstead) {
  // The palette is red and black with no white, so under vectors the picture cannot be copied; the
  // job falls back to pasting into a new 30-pixel-wide target.
  WriteBmp(Path("one.bmp"), 8, {kRed, kBlack}, {{0, 1}}, 11811);
  job_.singleImage = true;
  job_.singlePath = Path("one.bmp");
  job_.bitCount = 8;
  Put<uint8_t>(&job_, 1522, 5);  // vectors and images
  ASSERT_TRUE(RastPlan_CreateTarget(&job_, 1));
  EXPECT_FALSE(job_.singleImage);
  EXPECT_EQ(Header().biWidth, 30);
}

TEST_F(PlanTarget, AFailedTargetLeavesNoFile) {
  // A target in a folder that does not exist fails.
  job_.targetPath = "C:\\none\\Target.BM1";
  EXPECT_FALSE(RastPlan_CreateTarget(&job_, 1));
  // A single image that is no picture: nothing copied stays.
  job_.targetPath = "C:\\Target.BM1";
  std::ofstream(Path("bad.bmp")) << "not a picture";
  job_.singleImage = true;
  job_.singlePath = Path("bad.bmp");
  job_.bitCount = 8;
  EXPECT_TRUE(RastPlan_CreateTarget(&job_, 1));  // pasted instead
  EXPECT_FALSE(job_.singleImage);
  // Nothing to make is no failure, and makes nothing.
  fs::remove(Target());
  // A bit count of 0 asks for no target.
  job_.bitCount = 0;
  EXPECT_TRUE(RastPlan_CreateTarget(&job_, 1));
  EXPECT_FALSE(fs::exists(Target()));
}
