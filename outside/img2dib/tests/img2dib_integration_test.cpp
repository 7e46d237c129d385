/*
 * Runs the built img2dib program in a fresh temporary folder and checks a good conversion, a
 * failed one and the argument checks. SetUp makes the folder with mkdtemp; TearDown unlinks a
 * fixed list of names and then removes the folder, so a file the test leaves under any other name
 * keeps rmdir from succeeding.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/sample_files.h"
#include "platform/kernel/tests/program_run.h"

extern char** environ;

namespace {

class Img2dibIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/img2dib-test-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    for (const char* name : {"scan.tif", "scan.bmp", "text.txt", "text.bmp", "out.txt", "err.txt"})
      unlink((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
  }
  progrun::Outcome Run(const std::vector<std::string>& args) {
    return progrun::Run("img2dib", args, dir_, environ);
  }
  std::string dir_;
};

TEST_F(Img2dibIntegration, ConvertsPageOneAndLeavesNoTargetOnFailure) {
  const std::string tif = dir_ + "/scan.tif", bmp = dir_ + "/scan.bmp";
  ASSERT_EQ(ImgSample_BilevelTiff(tif.c_str(), 64, 48, 2, 300), IMGKT_OK);
  progrun::Outcome ok = Run({tif, bmp});
  EXPECT_EQ(ok.code, 0) << ok.err;
  int32_t bits = 0, ppm = 0;
  EXPECT_EQ(GetImageFileInfo(bmp.c_str(), nullptr, nullptr, &bits, &ppm, nullptr), IMGKT_OK);
  EXPECT_EQ(bits, 1);
  // 11811 pixels per metre is the sample's 300 dpi: 300 / 0.0254 ≈ 11811, so the resolution
  // survives the conversion.
  EXPECT_EQ(ppm, 11811);

  const std::string text = dir_ + "/text.txt", target = dir_ + "/text.bmp";
  FILE* f = fopen(text.c_str(), "w");
  fputs("not an image\n", f);
  fclose(f);
  progrun::Outcome bad = Run({text, target});
  EXPECT_NE(bad.code, 0);
  EXPECT_NE(bad.err.find("text.txt"), std::string::npos) << bad.err;
  // The failed conversion must leave no target file at all, not an empty or partial one.
  EXPECT_NE(access(target.c_str(), F_OK), 0);

  EXPECT_EQ(Run({"--help"}).code, 0);
  // A usage error exits with 2, both for an unknown option and for a missing TARGET.
  EXPECT_EQ(Run({"--bogus", tif, bmp}).code, 2);
  EXPECT_EQ(Run({tif}).code, 2);
}

}  // namespace
