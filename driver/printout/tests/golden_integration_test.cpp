// The golden page script printed by drvvkprn to the file printer: one PDF
// of two pages (A4 then A3, both landscape) whose text and pixels hold.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/printout/tests/stage_root.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

bool LoadPng(const std::string& path, Image* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = int(image.width), out->height = int(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  bool ok = png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// The share of pixels that differ by more than 64 in a channel.
double Differing(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return 1.0;
  size_t bad = 0, n = size_t(a.width) * a.height;
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(a.rgb[i * 3 + c]) - int(b.rgb[i * 3 + c])) > 64) {
        ++bad;
        break;
      }
  return double(bad) / double(n);
}

}  // namespace

class GoldenIntegration : public StageRoot {};

TEST_F(GoldenIntegration, GoldenScriptMakesOneTwoPagePdf) {
  auto run = Run("drvvkprn", {PRINTOUT_TESTDATA "/golden.pmp"});
  ASSERT_EQ(run.code, 0) << run.err;
  std::vector<std::string> pdfs = Files("print/pdf");
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string pdf = pdfs[0];
  auto info = Tool("/usr/bin/pdfinfo", {"-f", "1", "-l", "2", pdf});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("1 size:  841.89 x 595.276 pts"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("2 size:  1190.55 x 841.89 pts"), std::string::npos) << info.out;
  auto text = Tool("/usr/bin/pdftotext", {pdf, "-"});
  EXPECT_NE(text.out.find(reinterpret_cast<const char*>(u8"印刷テスト")), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(reinterpret_cast<const char*>(u8"２ページ目")), std::string::npos) << text.out;
  ASSERT_EQ(Tool("/usr/bin/pdftoppm", {"-r", "72", "-png", pdf, dir_ + "/page"}).code, 0);
  for (int page = 1; page <= 2; ++page) {
    Image got, want;
    ASSERT_TRUE(LoadPng(dir_ + "/page-" + std::to_string(page) + ".png", &got));
    const std::string golden = std::string(PRINTOUT_TESTDATA) + "/golden-" + std::to_string(page) + ".png";
    if (std::getenv("PRINTOUT_WRITE_GOLDEN")) std::filesystem::copy_file(
        dir_ + "/page-" + std::to_string(page) + ".png", golden, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(LoadPng(golden, &want)) << golden;
    EXPECT_LE(Differing(got, want), 0.01) << "page " << page;
  }
}

TEST_F(GoldenIntegration, ProgramArguments) {
  auto help = Run("drvvkprn", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: drvvkprn"), std::string::npos);
  auto wrong = Run("drvvkprt", {"a", "b"});
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.err.find("'b'"), std::string::npos);
  EXPECT_EQ(Run("drvvkprn", {"--verbose"}).code, 2);
  EXPECT_EQ(Run("drvvkprn", {}).code, 0);
  EXPECT_TRUE(Files("print/pdf").empty());
}
