/*
 * Tests the drawing-copy helpers on drawings built byte by byte in a scratch folder:
 * Path_MakeSiblingName, VekDb_CopyDrawing and VekDb_FileCopy. SetUp resets the manager start wait
 * and creates src/img/back.bmp and src/pic.bmp, which the background and paste paths point at.
 * Headers are checked by reading the first kDrawingHeadSize bytes straight from disk. The
 * paste-record test answers the manager's requests with a FakeDbMan handler that echoes each
 * request, fills the fields it needs by request code and records the bytes written back.
 */
#include "raster/drawing_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawlib/paste_records.h"
#include "platform/kernel/files.h"
#include "spooler/drawing_head.h"
#include "toolframe/tests/fake_dbman.h"
#include "toolframe/tests/db_test_root.h"

namespace {

using F = FakeDbMan;

class DrawingCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DbServe_SetStartWait(-1, 0);
    std::filesystem::create_directories(root_.dir() + "/src/img");
    std::filesystem::create_directories(root_.dir() + "/dst");
    // Only the files' existence is checked, so a two-byte body is enough.
    std::ofstream(root_.dir() + "/src/img/back.bmp") << "BM";
    std::ofstream(root_.dir() + "/src/pic.bmp") << "BM";
  }
  // A drawing with a background path and a paste count in its header.
  std::string Drawing(const std::string& folder, const char* background, int16_t pasted) {
    // 40960 zero bytes; every field the test does not set stays zero, and that zero also ends the
    // background path string.
    std::vector<uint8_t> bytes(40960, 0);
    int16_t level = 255;
    std::memcpy(bytes.data(), &level, 2);
    if (background) {
      bytes[kHeadBackgroundFlag] = 1;
      // A relative, backslash-separated path, copied without its terminator because the buffer is
      // already zero.
      std::memcpy(bytes.data() + kHeadBackgroundPath, background, std::strlen(background));
    }
    std::memcpy(bytes.data() + kHeadPasteCount, &pasted, 2);
    std::string path = folder + "/a.drw";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  static std::vector<uint8_t> Header(const std::string& path) {
    std::vector<uint8_t> header(kDrawingHeadSize);
    VekDb_Head_DirectReadCount(path.c_str(), header.data());
    return header;
  }
  static std::string BackgroundOf(const std::string& path) {
    auto header = Header(path);
    // The background field is read as a C string up to its first zero byte.
    return std::string(reinterpret_cast<const char*>(header.data()) + kHeadBackgroundPath);
  }
  DbTestRoot root_;
};

TEST_F(DrawingCopyTest, SiblingNameResolvesAgainstTheBaseFolderAndKeepsCurrentFolder) {
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  std::string base = root_.dir() + "/src/a.drw";
  char out[MAX_PATH] = {};
  // The backslash name is resolved against the folder of base, giving the existing
  // src/img/back.bmp, and the call returns 1.
  ASSERT_EQ(Path_MakeSiblingName(base.c_str(), "img\\back.bmp", out, sizeof out), 1);
  EXPECT_NE(GetFileAttributes(out), INVALID_FILE_ATTRIBUTES) << out;
  EXPECT_NE(std::string(out).find("back.bmp"), std::string::npos);
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  // Resolving must not leave the process in a different current folder.
  EXPECT_STREQ(before, after);
  // An empty base gives 0, while a null base still gives 1.
  EXPECT_EQ(Path_MakeSiblingName("", "x.bmp", out, sizeof out), 0);
  EXPECT_EQ(Path_MakeSiblingName(nullptr, "x.bmp", out, sizeof out), 1);
}

TEST_F(DrawingCopyTest, DrawingWithoutImagesIsCopiedAndNothingElseHappens) {
  std::string source = Drawing(root_.dir() + "/src", nullptr, 0);
  std::string target = root_.dir() + "/dst/a.drw";
  VekDb_CopyDrawing(source.c_str(), target.c_str());  // no manager: none needed
  EXPECT_EQ(Header(target), Header(source));
}

TEST_F(DrawingCopyTest, BackgroundPathBecomesAbsolute) {
  std::string source = Drawing(root_.dir() + "/src", "img\\back.bmp", 0);
  std::string target = root_.dir() + "/dst/a.drw";
  VekDb_CopyDrawing(source.c_str(), target.c_str());
  std::string background = BackgroundOf(target);
  // The copy's background must become an absolute path to the existing image, not the relative
  // name.
  EXPECT_NE(background, "img\\back.bmp");
  EXPECT_NE(GetFileAttributes(background.c_str()), INVALID_FILE_ATTRIBUTES) << background;
}

TEST_F(DrawingCopyTest, TooLongAbsolutePathLeavesTheHeaderAlone) {
  // The source path itself fits; the image path resolved against it does not.
  std::string deep = root_.dir() + "/" + std::string(150, 'd');
  std::filesystem::create_directories(deep);
  std::string name = "img\\" + std::string(110, 'b') + ".bmp";
  std::string source = Drawing(deep, name.c_str(), 0);
  ASSERT_EQ(Header(source)[kHeadBackgroundFlag], 1);
  std::string target = root_.dir() + "/dst/a.drw";
  VekDb_CopyDrawing(source.c_str(), target.c_str());
  ASSERT_EQ(Header(target)[kHeadBackgroundFlag], 1);
  // With the flag still set and the name kept as written, the copy skips the rewrite rather than
  // storing a cut path.
  EXPECT_EQ(BackgroundOf(target), name);
}

TEST_F(DrawingCopyTest, ShortHeaderIsNotWrittenBack) {
  std::string copy = root_.dir() + "/dst/short.drw";
  // 1700 bytes is shorter than the drawing header. The call returns 1, but the file size must stay
  // 1700, so nothing was written back.
  std::vector<uint8_t> bytes(1700, 0);
  bytes[kHeadBackgroundFlag] = 1;
  std::memcpy(bytes.data() + kHeadBackgroundPath, "pic.bmp", 7);
  std::ofstream(copy, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  EXPECT_EQ(VekDb_FileCopy(copy.c_str(), (root_.dir() + "/src/a.drw").c_str()), 1);
  EXPECT_EQ(std::filesystem::file_size(copy), 1700u);
}

TEST_F(DrawingCopyTest, PastedImagePathsAreRewrittenThroughTheManager) {
  std::vector<uint8_t> written;
  // The handler starts from a copy of each request and changes only the fields at the offsets
  // named here.
  F fake([&](const DbcalRequest& in) {
    DbcalRequest out = in;
    auto* o = reinterpret_cast<uint8_t*>(&out);
    switch (in.code) {
      case -109: F::Set<int32_t>(out, 550, 0); break;
      // The reply at offset 302 is 3 while the field at 290 is below 3, and -1 after that.
      case 432: F::Set<int32_t>(out, 302, F::Get<int32_t>(in, 290) < 3 ? 3 : -1); break;
      case 17: {
        std::memset(o + 292, 0, 256);
        // Only a read with 256 at offset 290 gets a path, placed 70 bytes into the data; every
        // other read returns zeros.
        if (F::Get<uint16_t>(in, 290) == 256) std::memcpy(o + 292 + 70, "pic.bmp", 7);
        break;
      }
      case 18: {
        int n = F::Get<uint16_t>(in, 290);
        // The field at 290 gives the length of each write, and that many data bytes are collected
        // in order.
        written.insert(written.end(), o + 292, o + 292 + n);
        break;
      }
      case 2: F::Set<int32_t>(out, 294, 0); break;
    }
    return std::vector<DbcalRequest>{out};
  });
  // The header claims two pasted images, so the copy reads two records but has a path to rewrite
  // in only one.
  std::string source = Drawing(root_.dir() + "/src", nullptr, 2);
  std::string target = root_.dir() + "/dst/a.drw";
  VekDb_CopyDrawing(source.c_str(), target.c_str());
  ASSERT_EQ(written.size(), static_cast<size_t>(kPasteRecordSize));  // the second image is missing
  std::string path(reinterpret_cast<const char*>(written.data()) + kPasteRecordPath);
  EXPECT_NE(path, "pic.bmp");
  EXPECT_NE(GetFileAttributes(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
  auto codes = fake.codes();
  // The exchange has to open with request -109 and end with request 2.
  EXPECT_EQ(codes.front(), -109);
  EXPECT_EQ(codes.back(), 2);
}

TEST_F(DrawingCopyTest, ManagerUnreachableGivesZero) {
  // No fake is installed and the file is copied onto itself, so the manager cannot be reached and
  // the call returns 0.
  std::string copy = Drawing(root_.dir() + "/dst", nullptr, 1);
  EXPECT_EQ(VekDb_FileCopy(copy.c_str(), copy.c_str()), 0);
}

}  // namespace
