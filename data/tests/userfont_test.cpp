/*
 * Generates the user font from the Hershey data into a temporary folder, then checks its three
 * files: a 256-byte key table that lists exactly the letters and digits, 62 glyph records of 128
 * bytes each, and the list of face names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/datagen.h"
#include "drawlib/whole_file.h"

namespace {

TEST(DataGenUserFont, LettersAndDigitsInWholeRecords) {
  char pattern[] = "/tmp/vek-userfont-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::string error;
  ASSERT_TRUE(DataGen_UserFont(VEK_HERSHEY_DIR, dir, dir, &error)) << error;
  std::vector<unsigned char> keys, records, faces;
  ASSERT_TRUE(WholeFile_Read(dir + "/USERFILE.KEY", &keys));
  ASSERT_TRUE(WholeFile_Read(dir + "/USERFILE.DAT", &records));
  ASSERT_TRUE(WholeFile_Read(dir + "/fontdib.tbl", &faces));
  ASSERT_EQ(keys.size(), 256u);
  ASSERT_EQ(records.size(), 62u * 128u);  // 10 digits, 26 capitals, 26 small letters
  int listed = 0;
  for (int c = 0; c < 256; ++c) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    EXPECT_EQ(keys[c] != 0, alnum) << c;
    if (!keys[c]) continue;
    ++listed;
    ASSERT_LE(keys[c], 62) << c;
    // Every glyph: a move first, moves and draws inside the cell, an end mark.
    const unsigned char* r = records.data() + (keys[c] - 1) * 128;
    EXPECT_EQ(r[0], 0) << c;
    int e = 0;
    for (; e < 32 && r[4 * e] <= 1; ++e) {
      EXPECT_LE(static_cast<signed char>(r[4 * e + 1]), 50) << c;
      EXPECT_GE(static_cast<signed char>(r[4 * e + 2]), 0) << c;
    }
    EXPECT_GE(e, 2) << c;
    EXPECT_LT(e, 32) << c;
  }
  EXPECT_EQ(listed, 62);
  EXPECT_EQ(std::string(faces.begin(), faces.end()), "ＭＳ ゴシック\r\nＭＳ 明朝\r\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
