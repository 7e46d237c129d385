// The golden page script printed by drvvkprn to the file printer: one PDF
// of two pages (A4 then A3, both landscape) whose text and pixels hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/printout/tests/golden_pages.h"
#include "driver/printout/tests/stage_root.h"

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
    GoldenImage got, want;
    ASSERT_TRUE(Golden_LoadPng(dir_ + "/page-" + std::to_string(page) + ".png", &got));
    const std::string golden = Golden_Png(page);
    if (std::getenv("PRINTOUT_WRITE_GOLDEN")) std::filesystem::copy_file(
        dir_ + "/page-" + std::to_string(page) + ".png", golden, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(Golden_LoadPng(golden, &want)) << golden;
    EXPECT_LE(Golden_Differing(got, want), 0.01) << "page " << page;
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
