// gdidemo end to end: the PNG and the one-page A4 PDF with its text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/tests/test_files.h"

namespace {

std::string ProgramDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string s(buf, static_cast<size_t>(n));
  return s.substr(0, s.rfind('/'));
}

bool TextAvailable() {
  HDC dc = CreateCompatibleDC(0);
  SIZE sz{};
  bool ok = GetTextExtentPoint32A(dc, "A", 1, &sz) && sz.cx > 0;
  DeleteDC(dc);
  return ok;
}

}  // namespace

TEST(GdiDemoIntegration, WritesPngAndA4PdfWithText) {
  TempDir tmp("gvec-demo");
  std::string png = tmp.path + "/demo.png", pdf = tmp.path + "/demo.pdf", out = tmp.path + "/out.txt";
  ASSERT_EQ(SpawnProgram({ProgramDir() + "/gdidemo", "--png", png, "--pdf", pdf}, out), 0);
  std::string p = Slurp(png);
  ASSERT_GT(p.size(), 8u);
  EXPECT_EQ(p.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);

  ASSERT_EQ(SpawnProgram({"pdfinfo", pdf}, out), 0) << "pdfinfo (poppler-utils) missing?";
  std::string info = Slurp(out);
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos) << info;

  ASSERT_EQ(SpawnProgram({"pdftotext", pdf, "-"}, out), 0);
  std::string text = Slurp(out);
  if (TextAvailable()) {
    const char8_t* want = u8"ＡＢＣ 印刷";  // pdftotext prints UTF-8
    EXPECT_NE(text.find(reinterpret_cast<const char*>(want)), std::string::npos) << text;
  }
  EXPECT_EQ(SpawnProgram({ProgramDir() + "/gdidemo", "--bogus"}, out), 2);
}
