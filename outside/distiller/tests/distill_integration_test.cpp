// vekdistill run by its command line: a book of two parts (a wrapper) made a
// PDF; a broken book leaves its log and no PDF, and no temporary file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/tests/program_run.h"

extern char** environ;

class DistillIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vekdistill-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ + "/run");
    std::filesystem::create_directories(dir_ + "/book (1)");
    std::filesystem::create_directories(dir_ + "/out");
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  size_t FilesIn(const std::string& sub) {
    return size_t(std::distance(std::filesystem::directory_iterator(dir_ + sub), {}));
  }
  std::string dir_;
};

TEST_F(DistillIntegration, WrapperBookBecomesPdf) {
  const std::string book = dir_ + "/book (1)";
  for (int i = 1; i <= 2; ++i)
    std::ofstream(book + "/PG" + std::to_string(i) + ".PS")
        << "%!PS\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Part " << i << ") show showpage\n";
  std::ofstream(book + "/Book.PS") << "/prun { /mysave save def dup = flush RunFile clear cleardictstack mysave "
                                      "restore } def\n\n("
                                   << book << "/PG1.PS) prun\n(" << book << "/PG2.PS) prun\n";
  std::ofstream(dir_ + "/opts.joboptions") << "<< /CannotEmbedFontPolicy /Warning >> setdistillerparams\n";
  auto run = progrun::Run("vekdistill",
                          {"/Q", "/O", dir_ + "/out/A.pdf", "/J", dir_ + "/opts.joboptions", book + "/Book.PS"},
                          dir_, environ);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_GT(std::filesystem::file_size(dir_ + "/out/A.pdf"), 0u);
  EXPECT_EQ(FilesIn("/out"), 1u);  // no temporary file, no log
}

TEST_F(DistillIntegration, FailureKeepsLogOnly) {
  std::ofstream(dir_ + "/out/Bad.PS") << "%!PS\n this_is_no_operator\n";
  auto run = progrun::Run("vekdistill", {dir_ + "/out/Bad.PS"}, dir_, environ);
  EXPECT_NE(run.code, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out/Bad.pdf"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/out/Bad.LOG"));
  EXPECT_EQ(FilesIn("/out"), 2u);
  // Reading outside the book's folder is refused (Ghostscript itself allows
  // its temporary folder, where this test's files lie).
  std::ofstream(dir_ + "/out/Peek.PS") << "%!PS\n(/etc/passwd) (r) file closefile showpage\n";
  EXPECT_NE(progrun::Run("vekdistill", {dir_ + "/out/Peek.PS"}, dir_, environ).code, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out/Peek.pdf"));
}

TEST_F(DistillIntegration, ProgramArguments) {
  auto help = progrun::Run("vekdistill", {"--help"}, dir_, environ);
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: vekdistill"), std::string::npos);
  EXPECT_EQ(progrun::Run("vekdistill", {"--fast"}, dir_, environ).code, 2);
  EXPECT_EQ(progrun::Run("vekdistill", {"/O"}, dir_, environ).code, 2);
}

// A full disk: Ghostscript exits 0 after an ioerror on closing its output,
// which must not become a cut PDF nor a success. A small tmpfs of its own
// (root only; skipped elsewhere), filled to leave 28 KB and then 8 KB.
TEST_F(DistillIntegration, AFullDiskLeavesNoPdfAndFails) {
  const std::string disk = dir_ + "/disk";
  std::filesystem::create_directories(disk);
  if (geteuid() != 0 || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=128k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here";
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount(path.c_str()); }
  } unmount{disk};
  // Three pages of noise: a PDF of some 360 KB that no compression shrinks.
  const std::string book = dir_ + "/book (1)/Big.PS";
  std::ofstream(book) << "%!PS\n/str 600 string def\n1 1 3 { pop gsave 50 50 translate 400 400 scale\n"
                         "200 200 8 [200 0 0 200 0 0] { 0 1 599 { str exch rand 255 and put } for str } false 3 "
                         "colorimage\ngrestore showpage } for\n";
  for (int free_kb : {28, 8}) {
    std::filesystem::remove(disk + "/filler");
    const auto room = std::filesystem::space(disk).available;
    std::ofstream(disk + "/filler", std::ios::binary) << std::string(room - free_kb * 1024, 'x');
    auto run = progrun::Run("vekdistill", {"/Q", "/O", disk + "/A.pdf", book}, dir_, environ);
    EXPECT_NE(run.code, 0) << free_kb << " KB free: " << run.err;
    EXPECT_FALSE(std::filesystem::exists(disk + "/A.pdf")) << free_kb << " KB free";
    for (auto& e : std::filesystem::directory_iterator(disk)) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "filler" || name == "A.LOG") << name << " left at " << free_kb << " KB free";
    }
  }
}
