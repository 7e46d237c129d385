/*
 * Checks how Windows-style CP932 path texts map onto native files under the fixture's root and
 * back again. Kernel_MapPath resolves drive letters, either slash, case, dots and relative texts
 * to a native path, or returns nullopt and leaves a Windows error code. Kernel_NativeToWindows and
 * Kernel_SuitePath give the drive form of a native path. The cases show C: resting on the root
 * itself and Q: on its cabinet folder. Tests that chdir rely on relative texts being joined to the
 * process's current folder.
 */
#include "platform/kernel/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/text.h"
#include "platform/kernel/tests/files_fixture.h"

namespace {

// Adds nothing of its own; MakeFile, MakeDir, Native and root_ all come from FilesRoot.
class PathsTest : public FilesRoot {};

TEST_F(PathsTest, TrailByte5CStaysInsideItsCharacter) {
  MakeFile(U8(u8"表/a.txt"));
  MakeFile(U8(u8"ソ/x"));
  // Exist needs the last name to be there; the result shows 表 stayed one folder name.
  EXPECT_EQ(Kernel_MapPath("C:\\表\\a.txt", PathMust::Exist), Native(U8(u8"表/a.txt")));
  EXPECT_EQ(Kernel_MapPath("C:\\ソ\\x", PathMust::Exist), Native(U8(u8"ソ/x")));
  // MayCreate lets the last name be missing, so 十 maps without any MakeFile.
  EXPECT_EQ(Kernel_MapPath("C:\\十", PathMust::MayCreate), Native(U8(u8"十")));
}

TEST_F(PathsTest, NamesMatchWithoutCaseAndTheExactSpellingWins) {
  MakeFile("Data/x.txt", "lower");
  // Only Data/x.txt exists, so the one match without case is taken.
  EXPECT_EQ(Kernel_MapPath("c:\\data\\X.TXT", PathMust::Exist), Native("Data/x.txt"));
  MakeFile("Data/X.TXT", "upper");
  EXPECT_EQ(Kernel_MapPath("c:\\data\\X.TXT", PathMust::Exist), Native("Data/X.TXT"));
  // Several names equal without case and none exact: the first in byte order.
  MakeFile("DATA/x.txt");
  // Neither Data nor DATA is spelled data; DATA comes first because 'A' (0x41) sorts before 'a'
  // (0x61).
  EXPECT_EQ(Kernel_MapPath("c:\\data\\x.txt", PathMust::Exist), Native("DATA/x.txt"));
}

TEST_F(PathsTest, DoubleByteFoldingIsOnWholeCharacters) {
  MakeFile(U8(u8"ａ.TXT"));
  MakeFile(U8(u8"ヂ.txt"));
  // Full-width Ａ finds ａ, and txt finds TXT: both letters fold as whole characters.
  EXPECT_EQ(Kernel_MapPath("C:\\Ａ.txt", PathMust::Exist), Native(U8(u8"ａ.TXT")));
  // "ア" is 83 41 and "ヂ" 83 61: the trail byte is not a letter.
  EXPECT_EQ(Kernel_MapPath("C:\\ア.txt", PathMust::Exist), std::nullopt);
  // The folder exists and only the last name is missing, so the error is FILE_NOT_FOUND, not
  // PATH_NOT_FOUND.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(PathsTest, LexicalRules) {
  MakeDir("sub");
  struct Case {
    const char* text;
    std::string native;
  } cases[] = {
      {"C:\\KANJI.", Native("KANJI")},
      {"C:\\KANJI .. ", Native("KANJI")},
      {"C:\\..\\..\\etc", Native("etc")},
      {"C:/sub/./a", Native("sub/a")},
      {"Q:\\..\\2", Native("cabinet/2")},
      {"q:2", Native("cabinet/2")},
      {"\\sub\\b", Native("sub/b")},
      {"C:\\", Native("")},
  };
  // Trailing dots and spaces are dropped, and .. never climbs above a drive's top folder.
  for (const auto& c : cases) EXPECT_EQ(Kernel_MapPath(c.text, PathMust::MayCreate), c.native) << c.text;
  // A native text is taken as it is, but its backslash still separates, so a must be a folder.
  std::string native_text = Native("sub") + "/a\\b";
  EXPECT_EQ(Kernel_MapPath(native_text, PathMust::MayCreate), std::nullopt);  // a is missing: 3
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  MakeDir("sub/a");
  EXPECT_EQ(Kernel_MapPath(native_text, PathMust::MayCreate), Native("sub/a/b"));
}

TEST_F(PathsTest, Errors) {
  MakeDir("sub");
  struct Case {
    const char* text;
    PathMust must;
    DWORD error;
  } cases[] = {
      {"Z:\\x", PathMust::MayCreate, ERROR_PATH_NOT_FOUND},
      {"C:\\missing\\x", PathMust::MayCreate, ERROR_PATH_NOT_FOUND},
      {"C:\\sub\\missing", PathMust::Exist, ERROR_FILE_NOT_FOUND},
      {"C:\\sub\\a\x81", PathMust::MayCreate, ERROR_INVALID_NAME},
      {"C:\\sub\\a\x81 b", PathMust::MayCreate, ERROR_INVALID_NAME},
      {"C:\\sub\\a*b", PathMust::MayCreate, ERROR_INVALID_NAME},
      {"\\\\host\\s\\x", PathMust::MayCreate, ERROR_BAD_NETPATH},
      {"", PathMust::MayCreate, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    // Cleared each round, so an error left by an earlier case cannot pass the check.
    SetLastError(0);
    EXPECT_EQ(Kernel_MapPath(c.text, c.must), std::nullopt) << c.text;
    EXPECT_EQ(GetLastError(), c.error) << c.text;
  }
}

TEST_F(PathsTest, LengthLimitIs259BytesAndNothingIsCreatedBeyond) {
  std::string folder = "C:\\" + std::string(200, 'd');
  ASSERT_TRUE(CreateDirectory(folder.c_str(), nullptr));
  std::string ok = folder + "\\" + std::string(55, 'n');
  std::string too_long = folder + "\\" + std::string(56, 'n');
  // 3 + 200 + 1 + 55 = 259, the largest length that is accepted; too_long is 260.
  ASSERT_EQ(ok.size(), 259u);
  HANDLE h = CreateFile(ok.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_EQ(CreateFile(too_long.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  // The refused call must leave no file behind.
  EXPECT_FALSE(Exists(std::string(200, 'd') + "/" + std::string(56, 'n')));
  // A relative text counts with the current folder it is joined to.
  ASSERT_EQ(::chdir(Native(std::string(200, 'd')).c_str()), 0);
  EXPECT_EQ(Kernel_MapPath(std::string(55, 'n'), PathMust::Exist), Native(std::string(200, 'd') + "/" + std::string(55, 'n')));
  EXPECT_EQ(Kernel_MapPath(std::string(56, 'n'), PathMust::MayCreate), std::nullopt);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(PathsTest, RelativeTextsStayInsideTheDrive) {
  MakeDir("data/deep");
  ASSERT_EQ(::chdir(Native("data/deep").c_str()), 0);
  EXPECT_EQ(Kernel_MapPath("x.txt", PathMust::MayCreate), Native("data/deep/x.txt"));
  // Four levels up from data/deep stops at C:'s top, the root.
  EXPECT_EQ(Kernel_MapPath("..\\..\\..\\..\\x", PathMust::MayCreate), Native("x"));
  ASSERT_EQ(::chdir(Native("cabinet").c_str()), 0);
  // In cabinet, Q:'s top, .. stays where it is.
  EXPECT_EQ(Kernel_MapPath("..\\x", PathMust::MayCreate), Native("cabinet/x"));
}

TEST_F(PathsTest, NativeToWindowsTakesTheLongestDrive) {
  MakeDir("cabinet/2");
  // cabinet lies inside C:'s root as well, but Q:'s folder is the longer match, so Q: wins.
  EXPECT_EQ(Kernel_NativeToWindows(Native("cabinet/2")), "Q:\\2");
  EXPECT_EQ(Kernel_NativeToWindows(Native("cabinet")), "Q:\\");
  EXPECT_EQ(Kernel_NativeToWindows(Native(U8(u8"表/a.txt"))), "C:\\表\\a.txt");
  EXPECT_EQ(Kernel_NativeToWindows(Native("")), "C:\\");
  // A sibling whose name merely starts like the root's is outside it.
  EXPECT_EQ(Kernel_NativeToWindows(root_ + "x/y"), root_ + "x/y");
  EXPECT_EQ(Kernel_NativeToWindows("/usr/share"), "/usr/share");
  EXPECT_EQ(Kernel_NativeToWindows(Native("\xF0\x9F\x98\x80")), std::nullopt);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

// What records keep of a path: the drive form wherever the path lies in a
// drive's folder, however the caller wrote it.
TEST_F(PathsTest, SuitePathTakesTheDriveFormWhicheverFormIsGiven) {
  MakeDir(U8(u8"data/表"));
  MakeDir("cabinet/2");
  // Native texts are CP932 inside the suite like any other.
  const auto cp932 = [](const std::string& native) { return *Kernel_Utf8ToCp932(native); };
  struct Case {
    std::string given;
    std::string kept;
  } cases[] = {
      {Native("demo/pset/SAMPLE.DRW"), "C:\\demo\\pset\\SAMPLE.DRW"},
      {Native("demo//pset/./x/../SAMPLE.DRW"), "C:\\demo\\pset\\SAMPLE.DRW"},
      {"C:\\demo\\pset\\SAMPLE.DRW", "C:\\demo\\pset\\SAMPLE.DRW"},
      {"C:/demo/pset/SAMPLE.DRW", "C:\\demo\\pset\\SAMPLE.DRW"},
      {Native("cabinet/2/F.WF"), "Q:\\2\\F.WF"},
      {"Q:\\2\\F.WF", "Q:\\2\\F.WF"},
      // The trail byte 0x5C of 表 and ソ separates nothing, in either form.
      {cp932(Native(U8(u8"data/表/ソ.DRW"))), "C:\\data\\表\\ソ.DRW"},
      {"C:\\data\\表\\ソ.DRW", "C:\\data\\表\\ソ.DRW"},
      {cp932(Native(U8(u8"data/表"))) + "/", "C:\\data\\表\\"},
      // Outside every drive: the full native text.
      {"/usr/share/x.DRW", "/usr/share/x.DRW"},
      {cp932(root_ + U8(u8"x/表.DRW")), cp932(root_ + U8(u8"x/表.DRW"))},
  };
  // Doubled slashes, . and x/.. collapse, and every form comes out with backslashes.
  for (const Case& c : cases) EXPECT_EQ(Kernel_SuitePath(c.given), c.kept) << c.given;
  // A relative text is full with the current folder.
  ASSERT_EQ(::chdir(Native(U8(u8"data/表")).c_str()), 0);
  // The current folder is data/表, so the bare name lands under C:\data\表.
  EXPECT_EQ(Kernel_SuitePath("A.DRW"), "C:\\data\\表\\A.DRW");
  EXPECT_EQ(Kernel_SuitePath("..\\B.DRW"), "C:\\data\\B.DRW");
  // What cannot be made full says why.
  SetLastError(0);
  // A full text of 301 bytes is over the 259-byte limit.
  EXPECT_EQ(Kernel_SuitePath("/" + std::string(300, 'x')), std::nullopt);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  // Z: is not mapped to any folder, so the error is PATH_NOT_FOUND.
  EXPECT_EQ(Kernel_SuitePath("Z:\\x"), std::nullopt);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
