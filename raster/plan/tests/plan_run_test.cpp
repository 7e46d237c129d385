// The planning run: colour mode and bit count from the sheet's images,
// and the result of planning a pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "drawlib/bmp_files.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/system.h"
#include "raster/plan/colour_mode.h"
#include "raster/plan/plan.h"
#include "raster/plan/tests/plan_fixture.h"
#include "spooler/state/vek_state.h"

using namespace rastplantest;
namespace fs = std::filesystem;

namespace {

// Fixture whose job reads the suite's d.drw, writes its target to a drive-C path that lands in the
// scratch root as Target(), has every pen-use bit set, and sees one processor and 1 TiB of memory
// for the test's lifetime, so pass sizes depend only on the images.
class PlanRun : public PlanFiles {
 protected:
  PlanRun() {
    std::snprintf(job_.record.drawing_path, sizeof job_.record.drawing_path, "%s", Path("d.drw").c_str());
    job_.targetPath = "C:\\Target.BM1";
    job_.record.print.pen_use_bits[0] = job_.record.print.pen_use_bits[1] = 0xFF;
  }
  std::string Target() const { return Path("Target.BM1"); }
  // The drawing with its background image and pasted images.
  void Images(const std::string& background, const std::vector<std::string>& pasted, TestDrawing d = {}) {
    const uint8_t four[4] = {0, 10, 20, 30};
    // The background is added only when a name is given; each pasted file goes at its own origin
    // and is counted in the drawing's header.
    if (!background.empty()) { ASSERT_TRUE(DrawDb_SetBackground(&d.d, true, background, 0, 0, four)); }
    for (const std::string& p : pasted) d.Paste(0, 0, p);
    d.Save(Path("d.drw"));
  }
  Kernel_ScopedProcessorCount cpus_{1};
  Kernel_ScopedPhysicalMemory memory_{1ull << 40};
};

}  // namespace

TEST_F(PlanRun, TheColourMode) {
  Put<uint8_t>(&job_, 1605, 1);  // plain
  // With 1522 at 4 vectors are not printed, so the images alone decide the mode.
  Put<uint8_t>(&job_, 1522, 4);
  struct Case {
    const char* name;
    int ppm;
    bool text;
    int mode;
    const char* trace;
  };
  // 7874 is exactly half of the device's 15748, a whole fraction, so a plain job with that one
  // background becomes CMYK; 11811 would be resampled, so the mode stays plain.
  const Case cases[] = {
      {"a background at half the device", 7874, false, kRastModeCmyk,
       "背景イメージ１枚で解像度変換無しなので、ＣＭＹＫモードで出力します\n"},
      {"a background that is resampled", 11811, false, kRastModePlain,
       "背景イメージ１枚だけど解像度変換が生じるので、モード変更はしません\n"},
      {"outline texts keep plain with images", 7874, true, kRastModePlain, nullptr},
  };
  for (const Case& c : cases) {
    // Each case copies the fixture's job, so one case's background never reaches the next.
    RasterJob job = job_;
    job.background.push_back(Record(Picture("bg.bmp", 24, 4, 4, c.ppm)));
    job.outlineText = c.text;
    RastPlanTrace trace;
    EXPECT_EQ(RastPlan_ColourMode(job, 15748, &trace), c.mode) << c.name;
    // A case leaves exactly its one trace line, or none at all.
    EXPECT_EQ(trace, c.trace ? RastPlanTrace{c.trace} : RastPlanTrace{}) << c.name;
  }
  // Outline texts without any image: RGB, whatever the form.
  RasterJob job = job_;
  job.outlineText = true;
  // Form 3 would be CMYK on 8651; outline texts with no image still give RGB.
  Put<uint8_t>(&job, 1605, 3);
  EXPECT_EQ(RastPlan_ColourMode(job, 15748), kRastModeRgb);
}

TEST_F(PlanRun, TheBitCountGathersThePalette) {
  WriteEmf(Path("m.emf"));
  std::vector<uint32_t> many;
  // 200 distinct entries which, with white and the 100 text colours added later, pass the
  // 256-colour limit.
  for (uint32_t i = 0; i < 200; ++i) many.push_back(i * 0x010101 / 2 + 0x000100);
  struct Case {
    const char* name;
    std::function<void(RasterJob*)> setup;
    int bits;
    std::vector<uint32_t> palette;  // its first entries
  };
  const Case cases[] = {
      {"a one-bit image under vectors, in its ink",
       [&](RasterJob* j) {
         Put<uint8_t>(j, 1522, 5);
         j->pasted.push_back(Record(Picture("a.bmp", 1, 2, 2, 11811)));
         // The pasted record's red of 200 becomes the one-bit image's ink, 0xC80000, after white.
         j->pasted[0].red = 200;
       },
       1,
       {kWhite, 0xC80000}},
      {"the background's ink is the sheet's override",
       [&](RasterJob* j) {
         Put<uint8_t>(j, 1522, 5);
         // Flag 1527 with bytes 1528 to 1530 set to 1, 2, 3 replaces the background's black ink
         // with 0x010203.
         Put<uint8_t>(j, 1527, 1);
         Put<uint8_t>(j, 1528, 1);
         Put<uint8_t>(j, 1529, 2);
         Put<uint8_t>(j, 1530, 3);
         j->background.push_back(Record(Picture("a.bmp", 1, 2, 2, 11811)));
       },
       1,
       {kWhite, 0x010203}},
      {"three colours", [&](RasterJob* j) {
         // Two text colours plus white make three, which needs 8 bits.
         j->textColours = {{1, 2, 3}, {4, 5, 6}};
         Put<uint8_t>(j, 1522, 1);
       },
       8, {kWhite, 0x010203, 0x040506}},
      {"an eight-bit palette of two entries, gamma-corrected",
       [&](RasterJob* j) {
         j->imageSettings.resize(2);
         // At an effective gamma of 2.0 the grey 0x80 becomes 180 (0xB4), as 255 × (128/255)^(1/2)
         // gives; at 1 it stays 0x80.
         j->imageSettings[1].gamma = 0.5f;  // with 8651's RGB factor 2.0: 1
         j->imageSettings[0].gamma = 1.0f;  // 2.0
         j->pasted.push_back(Record(Picture("a.bmp", 8, 2, 2, 11811, {kWhite, 0x808080})));
         j->background.push_back(Record(Picture("b.bmp", 8, 2, 2, 11811, {kWhite, 0x808080})));
       },
       8,
       {kWhite, 0xB4B4B4, 0x808080}},
      {"a many-coloured job with two colours",
       [&](RasterJob* j) { j->pasted.push_back(Record(Picture("a.bmp", 8, 2, 2, 11811, {kWhite, kRed, kRed}))); },
       8,
       {kWhite, kRed}},
      {"a 24-bit image", [&](RasterJob* j) { j->pasted.push_back(Record(Picture("a.bmp", 24, 2, 2, 11811))); }, 24, {}},
      {"a metafile", [&](RasterJob* j) { j->pasted.push_back(Record(Path("m.emf"))); }, 24, {}},
      {"more than 256 colours",
       [&](RasterJob* j) {
         j->pasted.push_back(Record(Picture("a.bmp", 8, 2, 2, 11811, many)));
         for (int i = 0; i < 100; ++i) j->textColours.push_back({static_cast<uint8_t>(i), 0, 255});
       },
       24,
       {}},
      {"one colour: nothing to raster", [&](RasterJob* j) { Put<uint8_t>(j, 1522, 1); }, 0, {kWhite}},
      {"an image outside the target adds nothing",
       [&](RasterJob* j) {
         Put<uint8_t>(j, 1522, 1);
         // The image at 5000, 5000 lies wholly outside a 100 x 100 target, so only white remains
         // and nothing is rastered.
         j->pasted.push_back(Record(Picture("a.bmp", 24, 2, 2, 11811), 5000, 5000));
         j->targetWidth = j->targetHeight = 100;
         j->resolution = 11811;
         j->totalPasses = 1;
       },
       0,
       {kWhite}},
  };
  for (const Case& c : cases) {
    RasterJob job = job_;
    c.setup(&job);
    EXPECT_EQ(RastPlan_BitCount(&job), c.bits) << c.name;
    // Each palette entry is packed as 0xRRGGBB to match the expected values.
    for (size_t i = 0; i < c.palette.size(); ++i) EXPECT_EQ(job.palette[i].rgbRed << 16 | job.palette[i].rgbGreen << 8 | job.palette[i].rgbBlue, c.palette[i]) << c.name << " entry " << i;
  }
}

TEST_F(PlanRun, NothingToRasterEndsWith3WithoutABox) {
  // Vectors only, no outline texts: one colour and an empty extent.
  TestDrawing d;
  d.Line(1);
  d.Save(Path("d.drw"));
  Put<uint8_t>(&job_, 1522, 5);
  for (int pass : {1, 0}) {
    RasterJob job = job_;
    job.pass = pass;
    // With one colour there is nothing to raster: pass 0 ends as the last pass, pass 1 fails, and
    // neither writes a target.
    EXPECT_EQ(RastPlan_Plan(&job), pass == 0 ? kRastPlanLastPass : kRastPlanFailed) << "pass " << pass;
    EXPECT_EQ(job.bitCount, 0);
    EXPECT_FALSE(fs::exists(Target()));
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PlanRun, AMissingDrawingShowsTheDatabaseBox) {
  EXPECT_EQ(RastPlan_Plan(&job_), kRastPlanNoDatabase);
  ASSERT_EQ(Boxes().size(), 1u);
  // A missing drawing is reported as the database not running, in one message box.
  EXPECT_NE(Boxes()[0].find("ﾗｽﾀ印刷\nDBﾏﾈｰｼﾞｬが起動していません"), std::string::npos) << Boxes()[0];
}

TEST_F(PlanRun, PassesOfATarget) {
  // A 24-bit background of 200 x 3000 pixels: 1757 KB, cut into rows of
  // 100 KB passes: memory allows 100 KB for each of one processor.
  Images(Picture("bg.bmp", 24, 200, 3000, 15748), {});
  Put<uint8_t>(&job_, 1522, 4);
  Put<double>(&job_, 1736, M_PI / 2);  // rows
  // Three tenths of 341334 bytes is 102400, the 100 KB pass for the single processor.
  Kernel_ScopedPhysicalMemory memory(341334);
  struct Case {
    int pass, result;
    bool fewer, more;
  };
  // 100 KB of 600-byte rows: 171 rows a pass, 18 passes, counted from the top.
  const Case cases[] = {{1, kRastPlanMorePasses, false, true},
                        {2, kRastPlanMorePasses, true, true},
                        {18, kRastPlanLastPass, true, false},
                        {19, kRastPlanFailed, true, false},
                        {999999, kRastPlanFailed, false, false}};
  for (const Case& c : cases) {
    RasterJob job = job_;
    job.pass = c.pass;
    RastPlanTrace trace;
    EXPECT_EQ(RastPlan_Plan(&job, &trace), c.result) << "pass " << c.pass;
    EXPECT_EQ(job.fewerPassesFit, c.fewer) << "pass " << c.pass;
    EXPECT_EQ(job.morePassesFit, c.more) << "pass " << c.pass;
    // A target is written for every pass that does not fail.
    EXPECT_EQ(fs::exists(Target()), c.result != kRastPlanFailed) << "pass " << c.pass;
    if (c.result == kRastPlanFailed) continue;
    EXPECT_EQ(job.totalPasses, 18);
    EXPECT_FALSE(job.singleImage);
    BITMAPINFOHEADER h{};
    ASSERT_EQ(Bmp_ReadInfoHeader(Target().c_str(), &h), 0);
    EXPECT_EQ(h.biWidth, 200);
    // RGB: two rows more, but the last band cannot grow beyond the target.
    EXPECT_EQ(h.biHeight, c.pass == 18 ? 3000 - 17 * 171 : 173) << "pass " << c.pass;
    EXPECT_EQ(trace.back(), "出力形態は「ＲＧＢ」です\n");
    // Removing the target keeps the next case's existence check meaningful.
    fs::remove(Target());
  }
  // Pass 0: the whole target at once, as a copy of the one image.
  RasterJob job = job_;
  job.pass = 0;
  EXPECT_EQ(RastPlan_Plan(&job), kRastPlanLastPass);
  EXPECT_TRUE(job.singleImage);
  // Pass 0 covers the whole target, so the single image is copied byte for byte.
  EXPECT_EQ(fs::file_size(Target()), fs::file_size(Path("bg.bmp")));
  // A stopped machine gets no target.
  fs::remove(Target());
  ASSERT_EQ(VekState_StopGetInit(), 1);
  ASSERT_LT(VekState_ClaimSlot(8651), VEKSTATE_SLOTS);
  // Marking 8651 as stopped makes planning fail before any target is written; it is cleared and
  // the stop table released so later tests see a running machine.
  VekState_StopSet(8651, 1);
  job = job_;
  EXPECT_EQ(RastPlan_Plan(&job), kRastPlanFailed);
  EXPECT_FALSE(fs::exists(Target()));
  VekState_StopSet(8651, 0);
  VekState_StopGetTerm();
}

TEST_F(PlanRun, AOneBitImageInCmykIsNoCopy) {
  // Form 3 on 8651: CMYK; the one image at the device's resolution.
  Put<uint8_t>(&job_, 1605, 3);
  Put<uint8_t>(&job_, 1522, 4);
  // The image is at the device's 15748 pixels a metre, so only its bit count keeps it from being
  // copied.
  Images(Picture("bg.bmp", 1, 4, 4, 15748), {});
  job_.pass = 0;
  RastPlanTrace trace;
  EXPECT_EQ(RastPlan_Plan(&job_, &trace), kRastPlanLastPass);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "1Bit色の時で、CMYK出力 ･･･ 8Bit色にしました\n"), trace.end());
  EXPECT_FALSE(job_.singleImage);
  BITMAPINFOHEADER h{};
  ASSERT_EQ(Bmp_ReadInfoHeader(Target().c_str(), &h), 0);
  // One bit in CMYK is raised to 8 bits, as the trace line records.
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biWidth, 4 + 2 * 10);  // CMYK margins
}
