#include "raster/rastctl/stage_paste.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_meta.h"
#include "raster/plan/plan.h"
#include "raster/rastimg/rast_image.h"
#include "raster/rastimg/tests/rast_image_fixture.h"
#include "spooler/state/vek_state.h"

namespace {

using namespace rastimgtest;
namespace fs = std::filesystem;

template <class T>
void Put(RasterJob& job, size_t offset, T value) {
  std::memcpy(reinterpret_cast<uint8_t*>(&job.record) + offset, &value, sizeof value);
}

PasteRecord Record(const std::string& path, int x, int y) {
  PasteRecord r{};
  r.x = x;
  r.y = y;
  r.crop_flag = -1;
  r.x_factor = r.y_factor = 1;
  r.red = 10;
  r.green = 20;
  r.blue = 30;
  std::snprintf(r.path, sizeof r.path, "%s", path.c_str());
  return r;
}

// A black and a yellow rectangle with nothing between them.
void WriteEmf(const std::string& path) {
  HDC mdc = CreateEnhMetaFileA(0, path.c_str(), nullptr, nullptr);
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0)), yellow = CreateSolidBrush(RGB(255, 255, 0));
  HPEN black_pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), yellow_pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  SelectObject(mdc, black);
  SelectObject(mdc, black_pen);
  Rectangle(mdc, 0, 0, 20, 40);
  SelectObject(mdc, yellow);
  SelectObject(mdc, yellow_pen);
  Rectangle(mdc, 60, 0, 80, 40);
  DeleteEnhMetaFile(CloseEnhMetaFile(mdc));
  DeleteObject(black);
  DeleteObject(yellow);
  DeleteObject(black_pen);
  DeleteObject(yellow_pen);
}

class StagePaste : public RastImgFiles {
 protected:
  StagePaste() {
    fs::create_directories(Path("vek"));
    fs::create_directories(Path("rec"));
    setenv("RASTCTL_RECORD_DIR", Path("rec").c_str(), 1);
    job_.record.print.machine_id = 8651;
    Put<int16_t>(job_, 1700, 3);
    Put<uint8_t>(job_, 1522, 4);
    job_.targetPath = Path("t.bmp");
    job_.resolution = 11811;
    job_.targetWidth = 100;
    job_.targetHeight = 80;
    job_.totalPasses = 1;
    job_.colourMode = 1;
    WriteBmp(job_.targetPath, 24, {}, std::vector<std::vector<uint32_t>>(80, std::vector<uint32_t>(100, kBlue)), 11811);
  }
  ~StagePaste() override {
    unsetenv("RASTCTL_RECORD_DIR");
    // The stage's own files are gone: parameter files, Material.ini copies, bitmaps of metafiles.
    if (fs::exists(Path("tmp"))) {
      for (const auto& e : fs::recursive_directory_iterator(Path("tmp"))) EXPECT_TRUE(e.is_directory()) << e.path();
    }
  }
  int Stage() { return RastCtl_StagePasteWith(job_, "rastctltest-pasteimg"); }
  std::vector<std::string> Recorded() {
    std::vector<std::string> out;
    for (int n = 1; fs::exists(Path("rec/" + std::to_string(n) + ".prm")); ++n)
      out.push_back(Bytes(Path("rec/" + std::to_string(n) + ".prm")));
    return out;
  }
  // The file without its material line's Material.ini path, which is a new
  // temporary name each time.
  static std::string WithoutCopyPath(const std::string& text) {
    const size_t line13 = text.rfind("\r\n", text.size() - 3) + 2;
    const size_t comma = text.rfind(", ", text.rfind(", ") - 1);
    EXPECT_NE(text.find(".MI1", line13), std::string::npos) << text;
    return text.substr(0, comma) + ", <copy>, 0\r\n";
  }
  RasterJob job_;
};

TEST_F(StagePaste, PastedImagesGetTheirParameterFiles) {
  WriteBmp(Path("a.bmp"), 24, {}, std::vector<std::vector<uint32_t>>(10, std::vector<uint32_t>(10, kRed)), 11811);
  WriteBmp(Path("b.bmp"), 8, {kRed, kWhite}, std::vector<std::vector<uint32_t>>(10, std::vector<uint32_t>(10, 0)), 5906);
  job_.pasted.push_back(Record(Path("a.bmp"), 5, 6));
  PasteRecord clipped = Record(Path("b.bmp"), 20, 10);
  clipped.crop_flag = 0;
  clipped.crop[0] = 7;  // corners in any order
  clipped.crop[1] = 3;
  clipped.crop[2] = 2;
  clipped.crop[3] = 8;
  clipped.x_factor = 1.5;
  job_.pasted.push_back(clipped);
  job_.pasted.push_back(Record(Path("a.bmp"), 500, 500));  // beyond the target
  job_.imageSettings.resize(3);
  job_.imageSettings[2].hue = 30;
  job_.imageSettings[2].gamma = 0.5f;
  ASSERT_EQ(Stage(), 1);
  EXPECT_EQ(job_.pastedCount, 2);
  const auto files = Recorded();
  ASSERT_EQ(files.size(), 2u);
  const std::string material = "0, 8651-300-3, 1, DUMMY, 0, 0, 0, <copy>, 0\r\n";
  EXPECT_EQ(WithoutCopyPath(files[0]), Path("t.bmp") + "\r\n5 6\r\n" + Path("a.bmp") +
                                            "\r\n0 0\r\n9 9\r\n1.0000000000 1.0000000000\r\n10 20 30\r\n0\r\n"
                                            "255 255 255\r\n8651\r\n2.000000\r\n0 0 0 7\r\n" + material);
  // (x0 x scale + position) x 11811 / 5906 - origin: (2 x 1.5 + 20) x 2 = 45.99..., (3 + 10) x 2 = 25.99...
  EXPECT_EQ(WithoutCopyPath(files[1]), Path("t.bmp") + "\r\n45 25\r\n" + Path("b.bmp") +
                                            "\r\n2 3\r\n7 8\r\n2.9997460210 1.9998306807\r\n10 20 30\r\n0\r\n"
                                            "255 255 255\r\n8651\r\n1.000000\r\n30 0 0 7\r\n" + material);
}

TEST_F(StagePaste, ClippedBackgroundLandsAtItsPlacePlusTheClipStart) {
  WriteBmp(Path("bg.bmp"), 24, {}, std::vector<std::vector<uint32_t>>(60, std::vector<uint32_t>(80, kRed)), 11811);
  job_.background.push_back(Record(Path("bg.bmp"), 0, 0));
  Put<int16_t>(job_, 1158, 300);       // print sheet version
  Put<int16_t>(job_, 1158 + 235, 0);   // clip kind
  Put<double>(job_, 1158 + 237, 2.0);  // clip start, mm: 24 pixels
  Put<double>(job_, 1158 + 245, 1.0);  // 12 pixels
  Put<double>(job_, 1158 + 253, 3.0);  // clip width and height, mm
  Put<double>(job_, 1158 + 261, 2.0);
  Put<uint8_t>(job_, 1527, 1);         // the sheet's ink for one-bit backgrounds
  Put<uint8_t>(job_, 1528, 200);
  job_.originX = 4;
  ASSERT_EQ(Stage(), 1);
  const auto files = Recorded();
  ASSERT_EQ(files.size(), 1u);
  // Start round(11811 x 2 x 0.001) = 24, end round(11811 x 5 x 0.001) = 59;
  // at 0 - 4 + 24.
  EXPECT_EQ(WithoutCopyPath(files[0]), Path("t.bmp") + "\r\n20 12\r\n" + Path("bg.bmp") +
                                            "\r\n24 12\r\n59 35\r\n1.0000000000 1.0000000000\r\n200 0 0\r\n0\r\n"
                                            "255 255 255\r\n8651\r\n2.000000\r\n0 0 0 7\r\n"
                                            "0, 8651-300-3, 1, DUMMY, 0, 0, 0, <copy>, 0\r\n");
}

// The sheet's colour override inks the one-bit background alone; a pasted
// one-bit image keeps its record's ink. Planning gathers the same two inks
// into the target's palette that the stage then pastes.
TEST_F(StagePaste, TheSheetsOverrideInksTheBackgroundAndPlanningAgrees) {
  const std::vector<std::vector<uint32_t>> rows(4, std::vector<uint32_t>(4, 1));
  WriteBmp(Path("bg.bmp"), 1, {kWhite, kBlack}, rows, 11811);
  WriteBmp(Path("ink.bmp"), 1, {kWhite, kBlack}, rows, 11811);
  job_.background.push_back(Record(Path("bg.bmp"), 0, 0));
  job_.pasted.push_back(Record(Path("ink.bmp"), 10, 10));
  Put<uint8_t>(job_, 1522, 5);  // vectors and images
  Put<uint8_t>(job_, 1527, 1);
  Put<uint8_t>(job_, 1528, 200);
  Put<uint8_t>(job_, 1529, 100);
  Put<uint8_t>(job_, 1530, 50);
  ASSERT_EQ(RastPlan_BitCount(&job_), 8);
  auto rgb = [](const RGBQUAD& q) { return uint32_t(q.rgbRed) << 16 | q.rgbGreen << 8 | q.rgbBlue; };
  EXPECT_EQ(rgb(job_.palette[0]), kWhite);
  EXPECT_EQ(rgb(job_.palette[1]), 0xC86432u);  // the override, on the background
  EXPECT_EQ(rgb(job_.palette[2]), 0x0A141Eu);  // the pasted image's own ink
  EXPECT_EQ(rgb(job_.palette[3]), kBlack);      // nothing more
  ASSERT_EQ(Stage(), 1);
  const auto files = Recorded();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_NE(files[0].find(Path("bg.bmp") + "\r\n0 0\r\n3 3\r\n1.0000000000 1.0000000000\r\n200 100 50\r\n"),
            std::string::npos)
      << files[0];
  EXPECT_NE(files[1].find(Path("ink.bmp") + "\r\n0 0\r\n3 3\r\n1.0000000000 1.0000000000\r\n10 20 30\r\n"),
            std::string::npos)
      << files[1];
}

TEST_F(StagePaste, StoppedJobRunsNothingAndSucceeds) {
  WriteBmp(Path("a.bmp"), 24, {}, {{kRed}}, 11811);
  job_.pasted.push_back(Record(Path("a.bmp"), 5, 6));
  ASSERT_EQ(VekState_StopGetInit(), 1);
  ASSERT_LT(VekState_ClaimSlot(8651), VEKSTATE_SLOTS);
  ASSERT_EQ(VekState_StopSet(8651, 1), 1);
  EXPECT_EQ(Stage(), 1);
  EXPECT_TRUE(Recorded().empty());
  VekState_StopSet(8651, 0);
  VekState_StopGetTerm();
  // A target that is the one image is pasted already.
  job_.singleImage = true;
  EXPECT_EQ(Stage(), 1);
  EXPECT_EQ(job_.pastedCount, 1);
  EXPECT_TRUE(Recorded().empty());
}

// An image the device would enlarge more than 64 times (35 pixels a metre
// on the 11811 of the device, also when the target itself is as coarse as
// 1000) is refused in words before anything is pasted, as a background and
// as a pasted image, also where it misses the band (placed in its own
// pixels, it lies metres away); 185 pixels a metre (64 times) still goes.
TEST_F(StagePaste, ImagesTooCoarseForTheDeviceAreRefused) {
  WriteBmp(Path("coarse.bmp"), 24, {}, {{kRed}}, 35);
  WriteBmp(Path("edge.bmp"), 24, {}, {{kRed}}, 185);
  struct Case {
    const char* name;
    bool background;
    const char* image;
    int at;
    uint32_t resolution;
    int stage;
  } cases[] = {
      {"pasted", false, "coarse.bmp", 0, 11811, 0},
      {"pasted on a coarse target", false, "coarse.bmp", 0, 1000, 0},
      {"pasted beyond the band", false, "coarse.bmp", 100, 11811, 0},
      {"background", true, "coarse.bmp", 0, 11811, 0},
      {"background beyond the band", true, "coarse.bmp", 100, 11811, 0},
      {"at the limit", false, "edge.bmp", 0, 11811, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job_.background.clear();
    job_.pasted.clear();
    (c.background ? job_.background : job_.pasted).push_back(Record(Path(c.image), c.at, c.at));
    job_.resolution = c.resolution;
    fs::remove_all(Path("rec"));
    fs::create_directories(Path("rec"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Stage(), c.stage);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Recorded().size(), c.stage ? 1u : 0u);
    if (c.stage == 0) { EXPECT_NE(err.find(Path(c.image) + " of 35 pixels a metre"), std::string::npos) << err; }
  }
}

// An image whose bitmap header cannot be read (a PNG or JPEG, which this
// stage does not convert, or a file that is gone) fails the stage in words,
// as a background and as a pasted image after one that pasted: the sheet is
// never put out as if nothing were pasted there.
TEST_F(StagePaste, ImagesWhoseHeaderCannotBeReadFailTheStage) {
  std::ofstream(Path("photo.png"), std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  std::ofstream(Path("photo.jpg"), std::ios::binary) << std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11);
  WriteBmp(Path("fine.bmp"), 24, {}, {{kRed}}, 11811);
  for (const char* image : {"photo.png", "photo.jpg", "gone.bmp"}) {
    for (const bool background : {false, true}) {
      SCOPED_TRACE(std::string(image) + (background ? " as the background" : " pasted"));
      job_.background.clear();
      job_.pasted = {Record(Path("fine.bmp"), 0, 0)};
      (background ? job_.background : job_.pasted).push_back(Record(Path(image), 0, 0));
      fs::remove_all(Path("rec"));
      fs::create_directories(Path("rec"));
      testing::internal::CaptureStderr();
      EXPECT_EQ(Stage(), 0);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_NE(err.find(Path(image) + " is no bitmap this stage reads"), std::string::npos) << err;
      // The background comes first and stops the stage before anything is pasted.
      EXPECT_EQ(Recorded().size(), background ? 0u : 1u);
    }
  }
}

TEST_F(StagePaste, MetafilesAreConvertedOnlyWhereTheyMeetTheTarget) {
  WriteEmf(Path("m.emf"));
  // Outside: 1000 mm to the right.
  PasteRecord far = Record(Path("m.emf"), 100000, 0);
  far.x_factor = 8;  // width and height in millimetres
  far.y_factor = 4;
  job_.pasted.push_back(far);
  ASSERT_EQ(Stage(), 1);
  EXPECT_TRUE(Recorded().empty());
  const int untouched = job_.pasted[0].crop_flag;
  EXPECT_EQ(untouched, -1);
  EXPECT_STREQ(job_.pasted[0].path, Path("m.emf").c_str());

  // Inside: 8 x 4 mm at (1 mm, 1 mm) are 94 x 47 pixels at (12, 12).
  PasteRecord near = far;
  near.x = 100;
  near.y = 100;
  near.crop_flag = 2;
  near.rotation = 1;
  job_.pasted.assign(1, near);
  ASSERT_EQ(Stage(), 1);
  const auto files = Recorded();
  ASSERT_EQ(files.size(), 1u);
  // The record names the bitmap at the target resolution: no clip, scales 1
  // (fields read by value: the record is packed).
  const int clip = job_.pasted[0].crop_flag, x = job_.pasted[0].x;
  const double factor = job_.pasted[0].x_factor, angle = job_.pasted[0].rotation;
  EXPECT_EQ(clip, -1);
  EXPECT_EQ(factor, 1.0);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(x, 12);
  EXPECT_NE(std::string(job_.pasted[0].path).find(".MFB"), std::string::npos);
  EXPECT_NE(files[0].find("\r\n12 12\r\n"), std::string::npos) << files[0];
  EXPECT_NE(files[0].find("1.0000000000 1.0000000000\r\n10 20 30\r\n1\r\n"), std::string::npos) << files[0];
  // Under both shapes the target is white; between them and around it stays.
  const auto rows = ReadBmp(Path("t.bmp"));
  const int bottom = 12, left = 12;
  EXPECT_EQ(rows[bottom + 23][left + 10], kWhite);  // in the black shape
  EXPECT_EQ(rows[bottom + 23][left + 82], kWhite);  // in the yellow shape
  EXPECT_EQ(rows[bottom + 23][left + 47], kBlue);   // between them
  EXPECT_EQ(rows[5][5], kBlue);
}

TEST_F(StagePaste, MetafileMaskIsWhiteUnderEveryShape) {
  WriteEmf(Path("m.emf"));
  const SIZE size{81, 41};
  ASSERT_EQ(RastImg_MetaMask(Path("m.emf").c_str(), Path("mask.bmp").c_str(), &size, nullptr, nullptr), 0);
  std::vector<uint32_t> palette;
  const auto rows = ReadBmp(Path("mask.bmp"), &palette);
  ASSERT_EQ(rows.size(), 41u);
  auto colour = [&](int x, int y_from_top) { return palette[rows[40 - y_from_top][x]]; };
  EXPECT_EQ(colour(10, 20), kWhite);  // black shape
  EXPECT_EQ(colour(70, 20), kWhite);  // yellow shape
  EXPECT_EQ(colour(40, 20), kBlack);  // nothing drawn
  // Failures leave no file.
  EXPECT_EQ(RastImg_MetaMask(Path("none.emf").c_str(), Path("m2.bmp").c_str(), &size, nullptr, nullptr), -2);
  EXPECT_FALSE(fs::exists(Path("m2.bmp")));
  const SIZE empty{0, 5};
  EXPECT_EQ(RastImg_MetaMask(Path("m.emf").c_str(), Path("m2.bmp").c_str(), &empty, nullptr, nullptr), -1);
  EXPECT_EQ(RastImg_MetaMask(Path("m.emf").c_str(), Path("none/m2.bmp").c_str(), &size, nullptr, nullptr), -6);
  EXPECT_FALSE(fs::exists(Path("m2.bmp")));
}

// The stage as the controller runs it: pasteimg found by its name in the
// program folder, the images in the target afterwards.
class StagePasteIntegration : public StagePaste {};

TEST_F(StagePasteIntegration, PasteProgramIsFoundByItsName) {
  WriteBmp(Path("a.bmp"), 24, {}, std::vector<std::vector<uint32_t>>(2, std::vector<uint32_t>(3, kRed)), 11811);
  job_.pasted.push_back(Record(Path("a.bmp"), 5, 6));
  ASSERT_EQ(RastCtl_StagePaste(job_), 1);
  EXPECT_EQ(job_.pastedCount, 1);
  const auto rows = ReadBmp(Path("t.bmp"));
  EXPECT_EQ(rows[6][5], kRed);
  EXPECT_EQ(rows[7][7], kRed);
  EXPECT_EQ(rows[8][5], kBlue);
  EXPECT_EQ(rows[6][8], kBlue);
}

}  // namespace
