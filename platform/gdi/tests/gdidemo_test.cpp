// gdidemo end to end: the PNG and the one-page A4 PDF with its text.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/gdi_ext.h"

extern char** environ;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

int Spawn(const std::vector<std::string>& args, const std::string& out) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
  char tmpl[] = "/tmp/gvec-demo-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string png = dir + "/demo.png", pdf = dir + "/demo.pdf", out = dir + "/out.txt";
  struct Cleanup {
    std::vector<std::string> files;
    std::string dir;
    ~Cleanup() {
      for (const std::string& f : files) unlink(f.c_str());
      rmdir(dir.c_str());
    }
  } cleanup{{png, pdf, out}, dir};
  ASSERT_EQ(Spawn({ProgramDir() + "/gdidemo", "--png", png, "--pdf", pdf}, out), 0);
  std::string p = Slurp(png);
  ASSERT_GT(p.size(), 8u);
  EXPECT_EQ(p.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);

  ASSERT_EQ(Spawn({"pdfinfo", pdf}, out), 0) << "pdfinfo (poppler-utils) missing?";
  std::string info = Slurp(out);
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos) << info;

  ASSERT_EQ(Spawn({"pdftotext", pdf, "-"}, out), 0);
  std::string text = Slurp(out);
  if (TextAvailable()) {
    const char8_t* want = u8"ＡＢＣ 印刷";  // pdftotext prints UTF-8
    EXPECT_NE(text.find(reinterpret_cast<const char*>(want)), std::string::npos) << text;
  }
  EXPECT_EQ(Spawn({ProgramDir() + "/gdidemo", "--bogus"}, out), 2);
}
