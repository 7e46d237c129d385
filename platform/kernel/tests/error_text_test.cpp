#include "platform/kernel/error_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/tests/files_fixture.h"

namespace {

TEST(ErrorTextTest, CodesHaveWordsAndUnknownCodesTheirNumber) {
  struct Case {
    DWORD code;
    const char* text;
  } cases[] = {
      {2, "the file does not exist"},          {3, "the folder does not exist"},
      {5, "access is denied"},                 {6, "the handle is not valid"},
      {32, "it is in use by another program"}, {33, "it is in use by another program"},
      {80, "it already exists"},               {183, "it already exists"},
      {87, "a parameter is not valid"},        {109, "the pipe has been ended"},
      {112, "the disk is full"},               {231, "the pipe is busy"},
      {123, "the name is not valid"},          {99999, "error 99999"},
      {223, "the file would exceed the largest file size allowed"},
      {1117, "the device could not be read or written"},
      {0xFFFFFFFFu, "error 4294967295"},
  };
  for (const auto& c : cases) EXPECT_EQ(Kernel_ErrorText(c.code), c.text) << c.code;
}

TEST(ErrorTextTest, WordsEndASentence) {
  // Every known code: lower-case start, no full stop, so "...: <words>" reads.
  for (DWORD code = 0; code < 2000; ++code) {
    std::string text = Kernel_ErrorText(code);
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_TRUE(text[0] >= 'a' && text[0] <= 'z') << code << ": " << text;
    EXPECT_NE(text.back(), '.') << code << ": " << text;
  }
}

class UserPathTest : public FilesRoot {};

TEST_F(UserPathTest, ShowsThePathAsWrittenAndItsNativeForm) {
  MakeDir(U8(u8"表"));
  MakeFile("Data/x.txt");
  struct Case {
    const char* suite;
    std::string shown;
  } cases[] = {
      // A missing folder on the way: the native form is the path as written.
      {"C:\\x\\KINDS.DRW", "C:\\x\\KINDS.DRW (" + Native("x/KINDS.DRW") + ")"},
      // A CP932 name whose trail byte is 0x5C, shown in UTF-8.
      {"C:\\表\\a.txt", U8(u8"C:\\表\\a.txt (") + Native(U8(u8"表/a.txt")) + ")"},
      // The name found without case is the one the file calls use.
      {"c:\\data\\X.TXT", "c:\\data\\X.TXT (" + Native("Data/x.txt") + ")"},
      {"q:2", "q:2 (" + Native("cabinet/2") + ")"},
      // A native path is its own native form.
      {"/srv/plans/a", "/srv/plans/a"},
      // No native form: an unknown drive, a broken double-byte character.
      {"Z:\\x", "Z:\\x"},
      {"C:\\a\x81", "C:\\a\\x81"},
  };
  for (const auto& c : cases) EXPECT_EQ(Kernel_UserPath(c.suite), c.shown) << c.shown;
}

TEST_F(UserPathTest, KeepsTheLastError) {
  SetLastError(ERROR_DISK_FULL);
  Kernel_UserPath("Z:\\x");  // mapping fails with its own error
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  Kernel_UserPath("C:\\x\\y");
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
}

TEST(MessageTextTest, EscapesOnlyBytesWithoutAForm) {
  EXPECT_EQ(Kernel_MessageText("印刷"), U8(u8"印刷"));
  // 0x81 0x20 is no character; 0x20 then starts over.
  EXPECT_EQ(Kernel_MessageText("a\x81 表"), U8(u8"a\\x81 表"));
  EXPECT_EQ(Kernel_MessageText(""), "");
}

}  // namespace
