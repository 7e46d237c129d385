/*
 * Tests the DOS path helpers and the small file utilities on a TempRoot tree. These cover name and
 * extension parts, full paths, attributes, file sizes in units, writing a BMP's resolution and
 * reading the user name. Each test also checks the result codes for null, missing or too-small
 * input.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/files.h"
#include "spooler/bmp_resolution.h"
#include "spooler/dos_path.h"
#include "spooler/file_size.h"
#include "spooler/user_name.h"
#include "temp_root.h"

namespace {

TEST(VekDosPathTest, NameAndExtensionParts) {
  struct Case {
    const char* path;
    const char* ext;
    const char* name;
  } cases[] = {
      {"C:\\spool\\101\\A.WF", ".WF", "A.WF"},
      {"C:\\dir.d\\noext", "", "noext"},
      {"C:\\x.tar.gz", ".gz", "x.tar.gz"},
      {"C:\\ソ", "", "ソ"},  // 83 5C: no separator inside
      {"C:\\ソ.txt", ".txt", "ソ.txt"},
      {"C:name.b", ".b", "name.b"},
      {"a/b\\c.d", ".d", "c.d"},
  };
  for (const auto& c : cases) {
    char ext[32] = "junk", name[32] = "junk";
    // Both helpers return the output buffer. The extension keeps its dot and comes only from the
    // last name part, so "C:\dir.d\noext" has none. Both "/" and "\" separate, and a drive's colon
    // ends the drive part, as "C:name.b" shows.
    EXPECT_EQ(VekDos_GetExt(c.path, ext, sizeof ext), ext);
    EXPECT_STREQ(ext, c.ext) << c.path;
    EXPECT_EQ(VekDos_FileNamePart(c.path, name, sizeof name), name);
    EXPECT_STREQ(name, c.name) << c.path;
  }
  char small[4] = "xx";
  // "long.txt" needs 9 bytes with its zero. A 4-byte buffer gives null and is left as an empty
  // string.
  EXPECT_EQ(VekDos_FileNamePart("C:\\long.txt", small, sizeof small), nullptr);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(VekDos_GetExt(nullptr, small, sizeof small), nullptr);
}

TEST(VekDosPathTest, FullPath) {
  TempRoot root;
  char out[MAX_PATH] = "junk";
  EXPECT_EQ(VekDos_FullPath("C:\\a\\..\\b\\c.txt", out, sizeof out), 0);
  EXPECT_STREQ(out, "C:\\b\\c.txt");
  // -9903 comes back for a null or empty path. -9904 comes back when the result does not fit:
  // "C:\b\c.txt" needs 11 bytes, but only 6 are given. An unmapped drive also gives -9904.
  EXPECT_EQ(VekDos_FullPath(nullptr, out, sizeof out), -9903);
  EXPECT_EQ(VekDos_FullPath("", out, sizeof out), -9903);
  char small[6] = "junk";
  EXPECT_EQ(VekDos_FullPath("C:\\b\\c.txt", small, sizeof small), -9904);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(VekDos_FullPath("Z:\\unmapped", out, sizeof out), -9904);
}

TEST(VekDosPathTest, Attributes) {
  TempRoot root;
  root.MakeFile("f.txt");
  // With the fourth flag at 1 the file becomes read-only. ClearReadOnly then returns 1, or 0 for a
  // missing file.
  EXPECT_EQ(VekDos_SetAttributes("C:\\f.txt", 0, 0, 1, 0), 0);
  EXPECT_TRUE(GetFileAttributes("C:\\f.txt") & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(VekDos_ClearReadOnly("C:\\f.txt"), 1);
  EXPECT_FALSE(GetFileAttributes("C:\\f.txt") & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(VekDos_ClearReadOnly("C:\\missing.txt"), 0);
  EXPECT_EQ(VekDos_SetAttributes("C:\\missing.txt", 0, 0, 0, 1), -9258);
  EXPECT_EQ(VekDos_SetAttributes(nullptr, 0, 0, 0, 1), -9258);
}

TEST(VekDosFileSizeTest, SparseFiveGigabytes) {
  TempRoot root;
  int fd = open(root.Native("big").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // 5368709120 is 5 × 1024³, so the expected results are 5120 in megabytes and 5242880 in
  // kilobytes.
  ASSERT_EQ(ftruncate(fd, 5368709120LL), 0);
  close(fd);
  struct Case {
    int unit;
    int64_t result;
  } cases[] = {{kVekSizeMegabytes, 5120}, {kVekSizeKilobytes, 5242880}, {1, -1}, {0, -1}};
  // Units 1 and 0 give -1 for this file, yet bytes still receives the full size in every case.
  for (const auto& c : cases) {
    double bytes = 0;
    EXPECT_EQ(VekDos_FileSizeInUnits("C:\\big", c.unit, &bytes), c.result) << c.unit;
    EXPECT_EQ(bytes, 5368709120.0) << c.unit;
  }
  root.MakeFile("small", std::string(3000, 'x'));
  EXPECT_EQ(VekDos_FileSizeInUnits("C:\\small", 1, nullptr), 3000);
  // 3000 / 1024 ≈ 2.93 comes back as 2, so the count rounds down.
  EXPECT_EQ(VekDos_FileSizeInUnits("C:\\small", kVekSizeKilobytes, nullptr), 2);
  double bytes = -1;
  // A missing file or a null path returns 0.
  EXPECT_EQ(VekDos_FileSizeInUnits("C:\\missing", 1, &bytes), 0);
  EXPECT_EQ(VekDos_FileSizeInUnits(nullptr, 1, nullptr), 0);
}

// A BMP file: 14-byte file header, then an info header of `header_size`
// bytes (its size field first), then `extra` bytes.
std::string MakeBmp(uint32_t header_size, size_t total) {
  std::string bmp(total, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  // Stores header_size little-endian at bytes 14 to 17, the info header's size field.
  for (int i = 0; i < 4; ++i) bmp[14 + i] = static_cast<char>(header_size >> (8 * i));
  return bmp;
}

std::string ReadAll(const std::string& native) {
  std::ifstream in(native, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(VekBmpResolutionTest, WritesBothValuesAtByte38) {
  TempRoot root;
  for (uint32_t header : {40u, 64u}) {
    root.MakeFile("p.bmp", MakeBmp(header, 14 + header + 4));
    ASSERT_EQ(VekBmp_SetResolution("C:\\p.bmp", 3780, -2), 0) << header;
    std::string after = ReadAll(root.Native("p.bmp"));
    ASSERT_EQ(after.size(), 14 + header + 4);
    // Offset 38 is 14 + 24. 3780 = 0x0EC4 is stored little-endian as C4 0E 00 00, and -2 as FE FF
    // FF FF. This holds for both header sizes, and the file length stays the same.
    EXPECT_EQ(after.substr(38, 8), std::string("\xC4\x0E\0\0\xFE\xFF\xFF\xFF", 8));
  }
  struct Case {
    std::string content;
    int result;
  } cases[] = {
      {MakeBmp(12, 14 + 12 + 6), -9025},  // OS/2 1.x core header
      {MakeBmp(108, 14 + 108), -9026},    // another header size
      {"XX" + MakeBmp(40, 60).substr(2), -9026},
      {MakeBmp(40, 30), -9026},  // cut short: never lengthened
  };
  // Each rejected file must stay byte-for-byte unchanged. -9025 comes back for a 12-byte header,
  // and -9026 for any other header size, a wrong signature or a file too short.
  for (const auto& c : cases) {
    root.MakeFile("q.bmp", c.content);
    EXPECT_EQ(VekBmp_SetResolution("C:\\q.bmp", 1, 1), c.result);
    EXPECT_EQ(ReadAll(root.Native("q.bmp")), c.content);
  }
  // -9024 comes back for a missing file and -9689 for a null path.
  EXPECT_EQ(VekBmp_SetResolution("C:\\missing.bmp", 1, 1), -9024);
  EXPECT_EQ(VekBmp_SetResolution(nullptr, 1, 1), -9689);
}

TEST(VekSysUserNameTest, NameCutToTheBuffer) {
  char name[128] = "junk";
  ASSERT_EQ(VekSys_UserName(name, sizeof name), 0);
  EXPECT_GT(std::string(name).size(), 0u);
  char one[2] = "x";
  // A 2-byte buffer gets just the first character with its zero and still returns 0. -9580 comes
  // back for a null buffer or a size of zero.
  ASSERT_EQ(VekSys_UserName(one, sizeof one), 0);
  EXPECT_EQ(std::string(one), std::string(name).substr(0, 1));
  EXPECT_EQ(VekSys_UserName(nullptr, 10), -9580);
  EXPECT_EQ(VekSys_UserName(name, 0), -9580);
}

}  // namespace
