// The C example caller run as a person runs it: eight pages of four
// documents, and a call that returns 0 or a PDF not made named.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "docprint/pdfmaker/tests/mkpdf_root.h"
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
  // any page goes out: it used to pass, end the run half way in MKPDF_Fini
  // and leave no PDF behind an exit code of 0.
  run = progrun::Run("mkpdf_demo", {dir + "/c.pdf", dir + "/two.pdf", "210", "297", "1", dir + "/missing.txt", "210",
                                    "297", "3"},
                     dir, environ);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("MKPDF_Page returned 0 for " + dir + "/missing.txt"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/c.pdf"));
}

}  // namespace
