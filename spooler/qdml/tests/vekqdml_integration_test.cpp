// `vekqdml` on its own samples in a root made by `vekroot init`, with the
// converter programs of the program folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <vector>

#include "drawlib/bmp_files.h"
#include "maker/imagefile/imagefile.h"
#include "platform/kernel/config.h"
#include "platform/kernel/text.h"
#include "toolframe/mem_blocks.h"
#include "platform/kernel/tests/program_run.h"
#include "spooler/qdml/qdml_conversion.h"
#include "spooler/qdml/qdml_tool.h"

extern char** environ;

namespace {

class VekqdmlIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = reinterpret_cast<const char*>(u8"/tmp/vek-vekqdml-文書-XXXXXX");
    dir_ = mkdtemp(pattern.data());
    setenv("VEK_ROOT", (dir_ + "/root").c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    ASSERT_EQ(Run("vekroot", {"init", dir_ + "/root"}).code, 0);
    Kernel_ConfigReload();
    ASSERT_EQ(Run("vekqdml", {"sample", dir_ + "/d"}).code, 0);
  }
  void TearDown() override {
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    Kernel_ConfigReload();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // The suite's text of a native path (the folder's name is not ASCII, so
  // a path handed to the suite's calls or written into its files differs
  // from the one on the command line).
  static std::string Suite(const std::string& native) { return Kernel_Utf8ToCp932(native).value_or(""); }
  progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }
  // A PNG's pixels, read once; grey levels (0 dark .. 255) at fractions of
  // its size from its top-left corner.
  struct Picture {
    int w = 0, h = 0, row = 0;
    std::vector<unsigned char> bytes;
    int Grey(double fx, double fy) const {
      const int x = static_cast<int>(fx * (w - 1)), y = h - 1 - static_cast<int>(fy * (h - 1));
      const unsigned char* p = bytes.data() + static_cast<size_t>(y) * row + x * 3;
      return (p[0] + p[1] + p[2]) / 3;
    }
  };
  Picture Load(const std::string& png) {
    const std::string bmp = dir_ + "/probe.bmp";
    Picture picture;
    EXPECT_EQ(ImageHenkanPageBMP(Suite(png).c_str(), Suite(bmp).c_str(), 1), 0);
    void* pixels = nullptr;
    BITMAPINFO* info = nullptr;
    if (Bmp_Load(Suite(bmp).c_str(), &pixels, &info) != 0 || info->bmiHeader.biBitCount != 24) {
      ADD_FAILURE() << png;
      picture.w = picture.h = 1, picture.row = 4, picture.bytes.assign(4, 128);
    } else {
      picture.w = info->bmiHeader.biWidth, picture.h = std::abs(info->bmiHeader.biHeight);
      picture.row = ((picture.w * 3) + 3) & ~3;
      const auto* p = static_cast<const unsigned char*>(pixels);
      picture.bytes.assign(p, p + static_cast<size_t>(picture.row) * picture.h);
    }
    Mem_Free(info);
    Mem_Free(pixels);
    return picture;
  }
  void ExpectSquarePages(const std::string& folder, int pages) {
    for (int n = 1; n <= pages; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/page-%03d.png", n);
      const std::string png = folder + name;
      const Picture picture = Load(png);
      EXPECT_LT(picture.Grey(0.5, 0.5), 64) << png;
      for (auto [fx, fy] : {std::pair{0.02, 0.02}, {0.98, 0.02}, {0.02, 0.98}, {0.98, 0.98}})
        EXPECT_GT(picture.Grey(fx, fy), 192) << png << " " << fx << "," << fy;
    }
  }
  std::string dir_;
};

}  // namespace

TEST_F(VekqdmlIntegration, ImagePagesOfThreeTiff) {
  const progrun::Outcome out = Run("vekqdml", {"101", dir_ + "/d/three.tif", dir_ + "/o"});
  ASSERT_EQ(out.code, 0) << out.err;
  EXPECT_EQ(out.out,
            "page 1: 210 x 297 mm, image 00100001.BMP\npage 2: 148 x 210 mm, image 00100002.BMP\n"
            "page 3: 203 x 135 mm, image 00100003.BMP\n");
  ExpectSquarePages(dir_ + "/o", 3);
}

// A page that cannot be rendered (its picture's name is taken by a folder)
// fails the run: the pages before it are there, the failure is named.
TEST_F(VekqdmlIntegration, APageThatCannotBeRenderedFailsTheRun) {
  std::filesystem::create_directories(dir_ + "/o/page-002.png");
  const progrun::Outcome out = Run("vekqdml", {"101", dir_ + "/d/three.tif", dir_ + "/o"});
  EXPECT_EQ(out.code, 1) << out.err;
  EXPECT_NE(out.err.find("cannot render page 2"), std::string::npos) << out.err;
  EXPECT_EQ(out.out, "page 1: 210 x 297 mm, image 00100001.BMP\n");
  ExpectSquarePages(dir_ + "/o", 1);
}

TEST_F(VekqdmlIntegration, PdfAndTextPages) {
  progrun::Outcome out = Run("vekqdml", {"101", dir_ + "/d/two.pdf", dir_ + "/p"});
  ASSERT_EQ(out.code, 0) << out.err;
  EXPECT_EQ(out.out, "page 1: 210 x 297 mm, image 00100001.PNG\npage 2: 210 x 148 mm, image 00200001.PNG\n");
  ExpectSquarePages(dir_ + "/p", 2);
  // Beside the square each page keeps its line of text (the band a tenth
  // of the height from the top) and its drawing (the cross and circle
  // about 85 % down the middle).
  for (const char* page : {"/p/page-001.png", "/p/page-002.png"}) {
    const Picture picture = Load(dir_ + page);
    int text = 255, drawing = 255;
    for (double fy = 0.07; fy <= 0.12; fy += 0.002)
      for (double fx = 0.1; fx < 0.7; fx += 0.003) text = std::min(text, picture.Grey(fx, fy));
    for (double fy = 0.7; fy <= 0.97; fy += 0.002) drawing = std::min(drawing, picture.Grey(0.5, fy));
    EXPECT_LT(text, 128) << page;
    EXPECT_LT(drawing, 192) << page;
  }

  out = Run("vekqdml", {"101", dir_ + "/d/text.qdf", dir_ + "/t"});
  ASSERT_EQ(out.code, 0) << out.err;
  EXPECT_EQ(out.out,
            "page 1: 210 x 297 mm, image 00100001.EMF\npage 2: 210 x 297 mm, image 00200001.EMF\n"
            "page 3: 210 x 297 mm, image 00300001.EMF\n");
  for (int n = 1; n <= 3; ++n) {
    const std::string png = dir_ + "/t/page-00" + std::to_string(n) + ".png";
    // The first line's band, 20 mm from the top, holds dark text; the
    // bottom margin is white.
    const Picture picture = Load(png);
    int darkest = 255;
    for (double fy = 20.0; fy < 24.3; fy += 0.25)
      for (double fx = 0.10; fx < 0.5; fx += 0.005) darkest = std::min(darkest, picture.Grey(fx, fy / 297));
    EXPECT_LT(darkest, 128) << png;
    EXPECT_GT(picture.Grey(0.5, 0.98), 192) << png;
  }
}

TEST_F(VekqdmlIntegration, MissingOfficeProgramTellsAndFails) {
  std::ofstream(dir_ + "/root/vek.conf", std::ios::app) << "\n[converters]\noffice = " << Suite(dir_) << "/no-office\n";
  std::ofstream(dir_ + "/x.doc").close();
  setenv("VEK_MSGBOX", "ok", 1);
  const progrun::Outcome out = Run("vekqdml", {"101", dir_ + "/x.doc", dir_ + "/o"});
  unsetenv("VEK_MSGBOX");
  EXPECT_EQ(out.code, 1);
  EXPECT_NE(out.err.find(reinterpret_cast<const char*>(u8"Microsoft Word / Microsoft Excel がインストールされていません")), std::string::npos) << out.err;
  EXPECT_EQ(Run("vekqdml", {"101"}).code, 2);
  EXPECT_EQ(Run("vekqdml", {"x1", "a", "b"}).code, 2);
  EXPECT_EQ(Run("vekqdml", {"--help"}).code, 0);
}

TEST_F(VekqdmlIntegration, ZeroResolutionSamplePageGetsItsResolutionFromItsSize) {
  QdmlConversion* conv = QdmlConv_Open(101, "", Suite(dir_ + "/d/three.tif").c_str(), nullptr);
  ASSERT_NE(conv, nullptr);
  char path[kQdmlPathSize];
  int w = 0, h = 0;
  ASSERT_EQ(QdmlConv_GetPage(conv, 3, path, &w, &h), 1);
  BITMAPINFOHEADER header{};
  ASSERT_EQ(Bmp_ReadInfoHeader(path, &header), 0);
  EXPECT_EQ(header.biXPelsPerMeter, 2962);
  EXPECT_EQ(header.biYPelsPerMeter, 2962);
  QdmlConv_Close(conv);
}
