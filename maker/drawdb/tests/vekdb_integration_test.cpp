// vekdb as a program: sample, check, dump, new.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/tests/drawdb_fixture.h"
#include "platform/kernel/tests/program_run.h"

namespace {

// Output is UTF-8; plain literals are CP932 in this build.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// vekdb by name from the program folder; exit code, output and errors.
progrun::Outcome Vekdb(const std::vector<std::string>& args, const DrawDbTempDir& scratch) {
  // vekdb runs with the scratch folder as working folder and this process's environment.
  return progrun::Run("vekdb", args, scratch.path, environ);
}

}  // namespace

// `sample` writes three drawings, each must pass `check`, and `dump` must list every kind and the
// sample's names. Appending one byte to a valid file must then make `check` fail.
TEST(VekdbIntegration, SampleCheckDumpAndAppendedByte) {
  DrawDbTempDir dir;
  progrun::Outcome r = Vekdb({"sample", dir.path}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* f : {"KINDS.DRW", "IMAGES.DRW", "STEP.DRW"}) {
    r = Vekdb({"check", dir.File(f)}, dir);
    EXPECT_EQ(r.code, 0) << f << r.err;
  }
  r = Vekdb({"dump", dir.File("KINDS.DRW")}, dir);
  ASSERT_EQ(r.code, 0);
  const std::string& out = r.out;
  // Each kind 1 to 20 must appear as " kind N (".
  for (int k = 1; k <= 20; ++k) EXPECT_NE(out.find(" kind " + std::to_string(k) + " ("), std::string::npos) << k;
  EXPECT_NE(out.find("kind -2 (line)"), std::string::npos);
  EXPECT_NE(out.find(U8(u8"一般レイヤー（長い名前）")), std::string::npos);
  EXPECT_NE(out.find(U8(u8"font 100 TrueType \"ＭＳ ゴシック\"")), std::string::npos);
  EXPECT_NE(out.find(U8(u8"日本語の文字 ABC")), std::string::npos);
  EXPECT_NE(out.find("layer 32766"), std::string::npos);

  // Each pasted image's line carries its two-level colour.
  r = Vekdb({"dump", dir.File("IMAGES.DRW")}, dir);
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("PASTE1.BMP\" rgb 255 0 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PASTE2.BMP\" rgb 0 0 255\n"), std::string::npos) << r.out;

  std::filesystem::copy_file(dir.File("KINDS.DRW"), dir.File("PLUS.DRW"));
  {
    std::ofstream f(dir.File("PLUS.DRW"), std::ios::app | std::ios::binary);
    f.put('x');
  }
  r = Vekdb({"check", dir.File("PLUS.DRW")}, dir);
  EXPECT_EQ(r.code, 1);
  // The first fault must name 40961, the size of the copy with one byte appended.
  EXPECT_NE(r.err.find("40961"), std::string::npos) << r.err;
}

// `new` writes a file of exactly 40960 bytes that passes `check`. A file of that size made only of
// zero bytes is refused, and the message names the level.
TEST(VekdbIntegration, NewWritesTheDefaultsAndCheckRefusesGarbage) {
  DrawDbTempDir dir;
  progrun::Outcome r = Vekdb({"new", dir.File("NEW.DRW")}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  r = Vekdb({"check", dir.File("NEW.DRW")}, dir);
  EXPECT_EQ(r.code, 0) << r.err;
  r = Vekdb({"dump", dir.File("NEW.DRW")}, dir);
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.out.find(U8(u8"item A \"ＫＯＲベース    \"")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("level 255"), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(dir.File("NEW.DRW")), 40960u);
  {
    std::ofstream f(dir.File("BAD.DRW"), std::ios::binary);
    f << std::string(40960, '\0');
  }
  r = Vekdb({"check", dir.File("BAD.DRW")}, dir);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("level"), std::string::npos) << r.err;
}

// Help exits 0 with the usage on standard output and nothing on errors. Each wrong call exits 2,
// writes nothing to standard output, names the offending argument or the missing part on its first
// error line, then shows the usage.
TEST(VekdbIntegration, HelpWrongArgumentsAndWordedErrors) {
  DrawDbTempDir dir;
  for (const char* help : {"--help", "-h"}) {
    progrun::Outcome r = Vekdb({help}, dir);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind("usage: vekdb", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  struct Case {
    std::vector<std::string> args;
    const char* names;  // what the first line must name
  } wrong[] = {
      {{"frobnicate", "x"}, "'frobnicate'"},
      {{"check", "A.DRW", "B.DRW"}, "'B.DRW'"},
      {{"new", "--quick", "A.DRW"}, "'--quick'"},
      {{"check"}, "needs a PATH"},
      {{}, "no command"},
  };
  for (const Case& c : wrong) {
    progrun::Outcome r = Vekdb(c.args, dir);
    EXPECT_EQ(r.code, 2) << c.names;
    EXPECT_EQ(r.out, "");
    // Only the first line is searched, so the name cannot be matched inside the usage text.
    EXPECT_NE(r.err.substr(0, r.err.find('\n')).find(c.names), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: vekdb"), std::string::npos) << r.err;
  }
  // A missing folder exits 1 with one worded line, for writing and for reading alike.
  const std::string missing = dir.path + "/NO/X.DRW";
  progrun::Outcome r = Vekdb({"new", missing}, dir);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "vekdb: cannot write " + missing + ": the folder does not exist\n");
  r = Vekdb({"check", missing}, dir);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "vekdb: cannot read " + missing + ": the folder does not exist\n");
}

// Without `--force`, an existing file is refused and left at its 4 bytes; with it, the file is
// replaced by a 40960-byte new drawing.
TEST(VekdbIntegration, NewKeepsAnExistingFileUnlessForced) {
  DrawDbTempDir dir;
  const std::string path = dir.File("KEEP.DRW");
  std::ofstream(path) << "mine";
  progrun::Outcome r = Vekdb({"new", path}, dir);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_EQ(std::filesystem::file_size(path), 4u);
  r = Vekdb({"new", "--force", path}, dir);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(std::filesystem::file_size(path), 40960u);
  r = Vekdb({"check", path}, dir);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("ok: " + path + ": level 255, 0 elements", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("checked: "), std::string::npos) << r.out;
}

// The sample folder is made when missing, and IMAGES.DRW names its images
// by full path, so the drawing finds them from any working folder.
TEST(VekdbIntegration, SampleMakesItsFolderAndStoresFullImagePaths) {
  DrawDbTempDir dir;
  const std::string folder = dir.File("made");
  progrun::Outcome r = Vekdb({"sample", folder}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  DrawDbDrawing images;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(folder + "/IMAGES.DRW", &images, &error)) << error;
  const std::string background(reinterpret_cast<const char*>(images.header.data()) + drawdb_hdr::kBackgroundPath);
  EXPECT_EQ(background, folder + "/BACK.BMP");
  const DrawDbBytes* paste = DrawDb_Record(images, 1);
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(paste->data()) + 70), folder + "/PASTE1.BMP");
  EXPECT_TRUE(std::filesystem::exists(folder + "/PASTE1.BMP"));
  r = Vekdb({"sample", dir.File("no/such")}, dir);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "vekdb: cannot write the samples into " + dir.File("no/such") + ": the folder does not exist\n");
}
