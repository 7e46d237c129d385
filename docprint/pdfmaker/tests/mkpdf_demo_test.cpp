// The C example caller run as a person runs it: eight pages of four
// documents, and a call that returns 0 or a PDF not made named.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "docprint/pdfmaker/tests/mkpdf_root.h"
#include "maker/imagefile/sample_files.h"
#include "platform/kernel/tests/program_run.h"

extern char** environ;

namespace {

class MkPdfDemoIntegration : public MkPdfRoot {};

TEST_F(MkPdfDemoIntegration, FourDocumentsMakeEightPages) {
  const std::string dir = scratch_.dir();
  ASSERT_EQ(progrun::Run("vekdb", {"sample", dir}, dir, environ).code, 0);
  ASSERT_EQ(progrun::Run("vekqdml", {"sample", dir}, dir, environ).code, 0);
  const std::string pdf = dir + "/out.pdf";
  auto run = progrun::Run("mkpdf_demo",
                          {pdf, dir + "/KINDS.DRW", "420", "297", "1", dir + "/three.tif", "210", "297", "2",
                           dir + "/two.pdf", "210", "297", "5", DOCPRINT_TESTDATA "/letter.txt", "210", "297", "7"},
                          dir, environ);
  ASSERT_EQ(run.code, 0) << run.err;
  const progrun::Outcome shown = progrun::RunPath("/usr/bin/pdfinfo", "pdfinfo", {"-f", "1", "-l", "8", pdf}, dir, environ);
  ASSERT_EQ(shown.code, 0) << "pdfinfo (poppler-utils): " << shown.err;
  const std::string info = shown.out;
  EXPECT_NE(info.find("Pages:           8\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    1 size:  1191 x 842 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    8 size:  595 x 842 pts"), std::string::npos) << info;
  EXPECT_TRUE(std::filesystem::is_empty(root_ + "/print/pdf"));
  EXPECT_TRUE(std::filesystem::is_empty(root_ + "/print/ps"));

  run = progrun::Run("mkpdf_demo", {dir + "/b.pdf", "/" + std::string(300, 'x'), "210", "297", "1"}, dir, environ);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("MKPDF_Page returned 0"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/b.pdf"));

  // A text that is not there is refused by name when it is added, before
  // any page goes out, so the run never ends half way in MKPDF_Fini with no
  // PDF behind an exit code of 0.
  run = progrun::Run("mkpdf_demo", {dir + "/c.pdf", dir + "/two.pdf", "210", "297", "1", dir + "/missing.txt", "210",
                                    "297", "3"},
                     dir, environ);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("MKPDF_Page returned 0 for " + dir + "/missing.txt"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/c.pdf"));
}

// The first page at 30 dpi in grey, as pdftoppm renders it: its pixels.
std::string PagePixels(const std::string& pdf, const std::string& dir) {
  const std::string stem = pdf + "-page";
  const progrun::Outcome shown = progrun::RunPath(
      "/usr/bin/pdftoppm", "pdftoppm", {"-r", "30", "-gray", "-singlefile", "-f", "1", "-l", "1", pdf, stem}, dir,
      environ);
  EXPECT_EQ(shown.code, 0) << "pdftoppm (poppler-utils): " << shown.err;
  const std::string pgm = progrun::ReadFile(stem + ".pgm");
  // "P5\nW H\n255\n", then the pixels.
  size_t at = 0;
  for (int lines = 0; lines < 3 && at != std::string::npos; ++lines) at = pgm.find('\n', at) + 1;
  return at == 0 || at == std::string::npos ? std::string() : pgm.substr(at);
}

// A drawing's background saved as a TIFF without a resolution: the plot
// driver reads no TIFF, so the job converts it as it converts pasted
// images, and the page shows the same picture a BMP background gives.
TEST_F(MkPdfDemoIntegration, ATiffBackgroundPrintsAsTheSamePictureInBmpDoes) {
  const std::string dir = scratch_.dir();
  ASSERT_EQ(progrun::Run("vekdb", {"sample", dir}, dir, environ).code, 0);
  const std::string back = dir + "/BACK.BMP", tiff = dir + "/back.tif";
  ASSERT_EQ(ImgSample_BilevelTiff(tiff.c_str(), 600, 420, 1, 0), 0);
  auto print = [&](const char* name) {
    const std::string pdf = dir + "/" + name;
    const progrun::Outcome run = progrun::Run("mkpdf_demo", {pdf, dir + "/IMAGES.DRW", "420", "297", "1"}, dir, environ);
    EXPECT_EQ(run.code, 0) << run.err;
    return PagePixels(pdf, dir);
  };
  std::filesystem::copy_file(tiff, back, std::filesystem::copy_options::overwrite_existing);
  const std::string from_tiff = print("tiff.pdf");
  ASSERT_EQ(progrun::Run("img2dib", {tiff, back}, dir, environ).code, 0);
  const std::string from_bmp = print("bmp.pdf");
  std::filesystem::remove(back);
  const std::string without = print("none.pdf");
  ASSERT_FALSE(from_bmp.empty());
  ASSERT_EQ(from_tiff.size(), from_bmp.size());
  ASSERT_EQ(without.size(), from_bmp.size());
  auto differing = [&](const std::string& page) {
    size_t n = 0;
    for (size_t i = 0; i < page.size(); ++i) n += page[i] != from_bmp[i];
    return n;
  };
  EXPECT_EQ(differing(from_tiff), 0u) << "pixels of the TIFF's page unlike the BMP's";
  EXPECT_GT(differing(without), 0u) << "the background left no mark on the page";
}

}  // namespace
