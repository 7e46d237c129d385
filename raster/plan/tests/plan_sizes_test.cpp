// The target's resolution and extent from the sheet's images and texts.
#include <gtest/gtest.h>

#include <functional>

#include "raster/job/plan_values.h"
#include "raster/plan/colour_mode.h"
#include "raster/plan/plan.h"
#include "raster/plan/tests/plan_fixture.h"

using namespace rastplantest;

namespace {

// Adds nothing to PlanFiles; each case below copies the fixture's job_, so no case sees another's
// setup.
class PlanSizes : public PlanFiles {};

}  // namespace

// Each picture is named by its resolution in dots an inch and made at the matching pixels a metre:
// 11811 for 300, 5906 for 150, 19685 for 500.
TEST_F(PlanSizes, ResolutionAndTheSingleImage) {
  const std::string bmp300 = Picture("a.bmp", 24, 4, 4, 11811);
  const std::string bmp150 = Picture("b.bmp", 8, 4, 4, 5906);
  const std::string bmp500 = Picture("c.bmp", 24, 4, 4, 19685);
  WriteEmf(Path("m.emf"));
  // A case states the target resolution expected, whether the job becomes a single-image job, the
  // device resolution after planning (15748 unless the case changes it) and whether the CMYK raise
  // is traced.
  struct Case {
    const char* name;
    std::function<void(RasterJob*)> setup;
    long resolution;
    bool single;
    long device_after = 15748;
    bool traced = false;
  };
  const Case cases[] = {
      {"outline texts alone", [](RasterJob* j) { j->outlineText = true; }, 11811, false},
      {"outline texts, device divided by 2",
       [](RasterJob* j) {
         j->outlineText = true;
         // The int16 at 1565 divides the device: 15748 / 2 = 7874 becomes both the resolution and
         // the device, 10 gives 1575 from 1574.8, and 11 leaves the outline texts at 11811 and the
         // device at 15748.
         Put<int16_t>(j, 1565, 2);
       },
       7874, false, 7874},
      {"divisor 10", [](RasterJob* j) { j->outlineText = true, Put<int16_t>(j, 1565, 10); }, 1575, false, 1575},
      {"divisor 11 is not one", [](RasterJob* j) { j->outlineText = true, Put<int16_t>(j, 1565, 11); }, 11811, false},
      {"a metafile", [&](RasterJob* j) { j->pasted.push_back(Record(Path("m.emf"))); }, 14173, false},
      {"one background image", [&](RasterJob* j) { j->background.push_back(Record(bmp300)); }, 11811, true},
      {"one pasted image", [&](RasterJob* j) { j->pasted.push_back(Record(bmp150)); }, 5906, true},
      {"the highest of two images",
       [&](RasterJob* j) {
         // The higher of the two images, 11811, wins, and the job is no longer single even though
         // either image alone would be.
         j->background.push_back(Record(bmp150));
         j->pasted.push_back(Record(bmp300));
       },
       11811, false},
      {"a scaled image",
       [&](RasterJob* j) {
         j->pasted.push_back(Record(bmp300));
         // A scale factor on the only image ends the single image but keeps its resolution.
         j->pasted[0].y_factor = 2;
       },
       11811, false},
      {"a clipped image",
       [&](RasterJob* j) {
         j->pasted.push_back(Record(bmp300));
         // With crop flag 0 a corner at (2,3) cuts part of the 4 by 4 picture, so the picture must
         // be pasted instead of copied.
         j->pasted[0].crop_flag = 0;
         j->pasted[0].crop[2] = 2;
         j->pasted[0].crop[3] = 3;
       },
       11811, false},
      {"a clip of the whole image",
       [&](RasterJob* j) {
         j->pasted.push_back(Record(bmp300));
         // A clip spanning the whole 4 by 4 picture counts as no clip, so the image stays single.
         j->pasted[0].crop_flag = 2;
         j->pasted[0].crop[0] = 3;  // corners in any order
         j->pasted[0].crop[1] = 3;
       },
       11811, true},
      {"a background clipped by the print sheet",
       [&](RasterJob* j) {
         j->background.push_back(Record(bmp300));
         // A print sheet clip on the background also ends the single image, and the resolution is
         // still the picture's.
         Put<int16_t>(j, 1158, 300);
         Put<int16_t>(j, 1158 + 235, 0);
       },
       11811, false},
      {"finer than the device", [&](RasterJob* j) { j->background.push_back(Record(bmp500)); }, 15748, false},
      {"an unreadable picture and outline texts",
       [&](RasterJob* j) {
         j->outlineText = true;
         // An unreadable picture adds neither a resolution nor a single image, so the outline
         // texts' 11811 stands.
         j->pasted.push_back(Record(Path("none.bmp")));
       },
       11811, false},
      {"nothing: the device's", [](RasterJob*) {}, 15748, false},
      // CMYK: a whole fraction of the device's resolution.
      {"CMYK raised to the device",
       [&](RasterJob* j) {
         // In CMYK mode 11811 is no whole fraction of 15748 (a ratio of about 1.33), so the
         // resolution is raised to the device's and the raise is traced.
         j->colourMode = kRastModeCmyk;
         j->background.push_back(Record(bmp300));
       },
       15748, false, 15748, true},
      {"CMYK at a whole fraction",
       [&](RasterJob* j) {
         j->colourMode = kRastModeCmyk;
         Put<float>(j, 486, 0.0423333f);  // 23622: 11811 is a half
         j->background.push_back(Record(bmp300));
       },
       11811, true, 23622},
      {"CMYK at half scale",
       [&](RasterJob* j) {
         j->colourMode = kRastModeCmyk;
         // The double at 1744 scales the device: 15748 × 0.5 = 7874 is taken over the 150-dpi
         // picture, the device itself stays 15748, and the raise is traced.
         Put<double>(j, 1744, 0.5);
         j->pasted.push_back(Record(bmp150));
       },
       7874, false, 15748, true},
      {"plain: the device at the scale",
       [&](RasterJob* j) {
         j->colourMode = kRastModePlain;
         // In plain mode the device times the scale, 15748 × 0.3 = 4724.4, is cut to 4724; it also
         // becomes the device, and nothing is traced.
         Put<double>(j, 1744, 0.3);
         j->background.push_back(Record(bmp150));
       },
       4724, false, 4724},
  };
  // Each case plans from its own copy, taking the device resolution after setup; planning may
  // rewrite that value through the pointer.
  for (const Case& c : cases) {
    RasterJob job = job_;
    c.setup(&job);
    long device = RastPlan_DeviceResolution(job);
    RastPlanTrace trace;
    RastPlan_Resolution(&job, &device, &trace);
    EXPECT_EQ(static_cast<long>(job.resolution), c.resolution) << c.name;
    EXPECT_EQ(job.singleImage, c.single) << c.name;
    EXPECT_EQ(device, c.device_after) << c.name;
    // Only the CMYK raise writes this trace line; every other case must leave the trace empty.
    EXPECT_EQ(trace, c.traced ? RastPlanTrace{"解像度をプロッタ解像度の整数倍に引き上げました(倍率考慮済み)\n"} : RastPlanTrace{})
        << c.name;
    // The single image's path is the background's when there is one, else the first pasted
    // picture's.
    if (c.single) { EXPECT_EQ(job.singlePath, job.background.empty() ? job.pasted[0].path : job.background[0].path); }
  }
}

// The target box is in target pixels from the sheet origin. The image box is the union of the
// images that can be placed, measured from the target origin.
TEST_F(PlanSizes, TheExtentIsTheUnionOfFrameAndImages) {
  // 10 pixels a millimetre.
  Picture("bg.bmp", 24, 20, 10, 10000);
  Picture("p.bmp", 8, 10, 10, 10000);
  WriteEmf(Path("m.emf"));
  Picture("coarse.bmp", 24, 20, 10, 35);  // 35 pixels a metre: 286 times enlarged
  Picture("bg1000.bmp", 24, 20, 10, 1000);  // a coarse background: the target's resolution
  struct Box {
    long x, y, w, h;
    bool operator==(const Box&) const = default;
  };
  struct Case {
    const char* name;
    std::function<void(RasterJob*)> setup;
    Box target, image;
  };
  const Case cases[] = {
      {"nothing", [](RasterJob*) {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"vectors without outline texts reserve nothing",
       [](RasterJob* j) {
         // Without outline texts, neither the frame size (the doubles at 118 and 126) nor the
         // vector byte at 1522 reserves any room.
         Put<double>(j, 118, 100.0);
         Put<uint8_t>(j, 1522, 1);
       },
       {0, 0, 0, 0},
       {0, 0, 0, 0}},
      {"the frame with outline texts",
       [](RasterJob* j) {
         j->outlineText = true;
         // At 10 pixels a millimetre a 100 by 50 frame takes 1001 by 501 pixels, because both
         // edges are pixels.
         Put<double>(j, 118, 100.0);
         Put<double>(j, 126, 50.0);
       },
       {0, 0, 1001, 501},
       {0, 0, 0, 0}},
      {"a background image", [&](RasterJob* j) { j->background.push_back(Record(Path("bg.bmp"), 5, 7)); },
       {5, 7, 20, 10}, {0, 0, 20, 10}},
      {"a background image clipped by the print sheet",
       [&](RasterJob* j) {
         j->background.push_back(Record(Path("bg.bmp"), 5, 7));
         Put<int16_t>(j, 1158, 300);
         Put<int16_t>(j, 1158 + 235, 2);
         Put<double>(j, 1158 + 237, 1.0);  // x 10 .. 20 on the sheet: 5 .. 15 in the image
         Put<double>(j, 1158 + 245, 1.0);  // y 10 .. 15: 3 .. 8
         Put<double>(j, 1158 + 253, 1.0);  // width and height
         Put<double>(j, 1158 + 261, 0.5);
       },
       {10, 10, 11, 6},
       {0, 0, 11, 6}},
      {"a metafile (hundredths of a millimetre, size in millimetres)",
       [&](RasterJob* j) {
         // Metafile positions are in hundredths of a millimetre and its factors give its size in
         // millimetres: 1000 becomes 10 mm or 100 pixels, and 5 by 3 mm becomes 50 by 30.
         PasteRecord m = Record(Path("m.emf"), 1000, 2000);
         m.x_factor = 5;
         m.y_factor = 3;
         j->pasted.push_back(m);
       },
       {100, 200, 50, 30},
       {0, 0, 50, 30}},
      {"a clipped, scaled bitmap",
       [&](RasterJob* j) {
         PasteRecord p = Record(Path("p.bmp"), 300, 400);
         p.crop_flag = 0;
         // The origin moves by the smaller crop corner times the factor, 300 + 2 × 2 = 304 and 400
         // + 1 × 2 = 402; the size spans both ends, (5 − 2) × 2 + 1 = 7 and (8 − 1) × 2 + 1 = 15.
         p.crop[0] = 5, p.crop[1] = 1, p.crop[2] = 2, p.crop[3] = 8;
         p.x_factor = p.y_factor = 2;
         j->pasted.push_back(p);
       },
       {304, 402, 7, 15},
       {0, 0, 7, 15}},
      {"an image enlarged beyond what a device takes is left out",
       [&](RasterJob* j) {
         // The 35-pixels-a-metre picture is dropped both as background and as pasted image, so
         // only p.bmp's 10 by 10 at (300,400) sets both boxes.
         j->background.push_back(Record(Path("coarse.bmp"), 5, 7));
         j->pasted.push_back(Record(Path("coarse.bmp"), 300, 400));
         j->pasted.push_back(Record(Path("p.bmp"), 300, 400));
       },
       {300, 400, 10, 10},
       {0, 0, 10, 10}},
      // The target's resolution comes from a background of 1000 pixels a
      // metre: 35 is only 29 times coarser, but the device (11811) puts the
      // target out at 337 times; the sample sheet so planned 1,466 passes.
      {"an image too coarse for the device, though not for a coarse target, is left out",
       [&](RasterJob* j) {
         // Set after the loop's 10000, so this case plans at the background's 1000.
         j->resolution = 1000;
         j->background.push_back(Record(Path("bg1000.bmp"), 0, 0));
         j->pasted.push_back(Record(Path("coarse.bmp"), 3, 4));
       },
       {0, 0, 20, 10},
       {0, 0, 20, 10}},
      {"frame and images together",
       [&](RasterJob* j) {
         j->outlineText = true;
         Put<double>(j, 118, 10.0);
         Put<double>(j, 126, 10.0);
         j->background.push_back(Record(Path("bg.bmp"), 50, 60));
         // At -500 the picture would widen the target if it counted; being unreadable it adds
         // nothing, so the origin stays 0 and the image box holds only the background.
         j->pasted.push_back(Record(Path("none.bmp"), -500, -500));  // unreadable: nothing
       },
       {0, 0, 101, 101},
       {50, 60, 20, 10}},
  };
  for (const Case& c : cases) {
    RasterJob job = job_;
    // Every case plans at 10 pixels a millimetre unless its setup changes it.
    job.resolution = 10000;
    c.setup(&job);
    RastPlan_Extent(&job);
    EXPECT_EQ((Box{job.originX, job.originY, job.targetWidth, job.targetHeight}), c.target) << c.name;
    EXPECT_EQ((Box{job.imageX, job.imageY, job.imageWidth, job.imageHeight}), c.image) << c.name;
  }
}
