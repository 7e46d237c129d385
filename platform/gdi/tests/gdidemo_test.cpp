// gdidemo end to end: the PNG and the one-page A4 PDF with its text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/gdi_ext.h"
#include "platform/gdi/tests/test_files.h"

namespace {

// Returns the directory of the running test binary, where gdidemo is expected to sit beside it.
// readlink does not NUL-terminate, so the returned length builds the string. On failure the result
// is ".".
std::string ProgramDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string s(buf, static_cast<size_t>(n));
  return s.substr(0, s.rfind('/'));
}

// Reports whether some font gives "A" a nonzero width. The text check in the demo test depends on
// this answer.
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
  // Runs the demo with both outputs. Its stdout goes to out.txt, and a nonzero exit stops the
  // test.
  ASSERT_EQ(SpawnProgram({ProgramDir() + "/gdidemo", "--png", png, "--pdf", pdf}, out), 0);
  std::string p = Slurp(png);
  ASSERT_GT(p.size(), 8u);
  // Every PNG file starts with this fixed 8-byte signature.
  EXPECT_EQ(p.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);

  ASSERT_EQ(SpawnProgram({"pdfinfo", pdf}, out), 0) << "pdfinfo (poppler-utils) missing?";
  std::string info = Slurp(out);
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  // A4 is 210 x 297 mm. At 72 points per inch that is 595.276 x 841.89 points.
  EXPECT_NE(info.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos) << info;

  ASSERT_EQ(SpawnProgram({"pdftotext", pdf, "-"}, out), 0);
  std::string text = Slurp(out);
  if (TextAvailable()) {
    const char8_t* want = u8"ＡＢＣ 印刷";  // pdftotext prints UTF-8
    EXPECT_NE(text.find(reinterpret_cast<const char*>(want)), std::string::npos) << text;
  }
}

TEST(GdiDemoIntegration, HelpWrongArgumentsAndUnwritablePaths) {
  TempDir tmp("gdemo-args");
  const std::string demo = ProgramDir() + "/gdidemo", out = tmp.path + "/out.txt", err = tmp.path + "/err.txt";
  // Either help flag wins over the --png given before it. It exits 0, prints usage on stdout and
  // writes no file, which the check after the loop confirms.
  for (const char* help : {"--help", "-h"}) {
    EXPECT_EQ(SpawnProgram({demo, "--png", tmp.path + "/a.png", help}, out, err), 0);
    EXPECT_EQ(Slurp(out).rfind("usage: gdidemo [--png FILE] [--pdf FILE]\n", 0), 0u) << Slurp(out);
    EXPECT_EQ(Slurp(err), "");
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.path + "/a.png"));

  struct Case {
    std::vector<std::string> args;
    int code;
    std::string first_line;
  } cases[] = {
      {{"--bogus"}, 2, "gdidemo: unknown argument '--bogus'\n"},
      {{"--png"}, 2, "gdidemo: --png needs a FILE\n"},
      {{}, 2, "gdidemo: nothing to write: give --png FILE or --pdf FILE\n"},
      {{"--png", tmp.path + "/no/a.png"}, 1,
       "gdidemo: cannot write " + tmp.path + "/no/a.png: the folder does not exist\n"},
      {{"--pdf", tmp.path}, 1, "gdidemo: cannot write " + tmp.path + ": it is a folder\n"},
  };
  // Argument errors must exit 2 and follow their message with the usage text. Unwritable paths
  // must exit 1. In every case stdout stays empty.
  for (const auto& c : cases) {
    std::vector<std::string> args = {demo};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(SpawnProgram(args, out, err), c.code) << c.first_line;
    const std::string text = Slurp(err);
    // Only the first line of stderr is compared. If there is no newline, find returns npos, npos +
    // 1 wraps to 0, and the empty string fails the comparison.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.first_line);
    if (c.code == 2) {
      EXPECT_NE(text.find("usage: gdidemo"), std::string::npos) << text;
    }
    EXPECT_EQ(Slurp(out), "");
  }
}
