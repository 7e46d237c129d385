/*
 * Tests the drawing-kind queries against a table written into a fresh temporary root. SetUp
 * creates the vek folder and an empty vek.conf, points VEK_ROOT at the root and reloads the
 * configuration, then writes the table; TearDown removes the whole root. The table holds two
 * kinds. Kind 3 has two pens, one of them with a 20-byte name. Kind 9 has a name longer than 8
 * bytes and no pens.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "maker/drawimage/drawimage.h"
#include "platform/kernel/config.h"

namespace {

// A root whose vek folder holds only the table (the settings answer the
// vek folder of any root).
class DrawKind : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-drawkind-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::create_directories(dir_ + "/vek");
    std::ofstream(dir_ + "/vek.conf") << "";
    setenv("VEK_ROOT", dir_.c_str(), 1);
    Kernel_ConfigReload();
    // Written in binary so that the CRLF line ends reach the file unchanged.
    std::ofstream(dir_ + "/vek/DRAWKIND.INI", std::ios::binary)
        << "[DRAWKIND]\r\nIDS=3,9\r\n"
           "[3]\r\nNAME=測量図\r\nKIND=SURVEY\r\nPENS=2\r\nPEN1=1,外形線\r\nPEN2=7,ABCDEFGHIJKLMNOPQRST\r\n"
           "[9]\r\nNAME=一般図面図面図\r\nKIND=GENERAL\r\nPENS=0\r\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(DrawKind, NamesAreEightBytesPadded) {
  char name[9];
  ASSERT_NE(VekIMG_ZmnID_GetZmnName(3, 0, name, 0), 0);
  EXPECT_STREQ(name, "測量図  ");
  ASSERT_NE(VekIMG_ZmnID_GetZmnName(9, 0, name, 0), 0);
  EXPECT_STREQ(name, "一般図面");  // cut on a character
  EXPECT_EQ(VekIMG_ZmnID_GetZmnName(4, 0, name, 0), 0);
  EXPECT_STREQ(name, "");
}

TEST_F(DrawKind, IdsOfHeaderTexts) {
  int32_t id = -1;
  EXPECT_NE(VekIMG_ZFile_GetDrawID("SURVEY          ", &id, 0), 0);
  EXPECT_EQ(id, 3);
  // The 16-byte array holds GENERAL followed by zeros, as a header field would, and the lookup
  // reads at most 16 bytes of it.
  const char unterminated[16] = {'G', 'E', 'N', 'E', 'R', 'A', 'L', 0};
  EXPECT_NE(VekIMG_ZFile_GetDrawID(unterminated, &id, 0), 0);
  EXPECT_EQ(id, 9);
  EXPECT_EQ(VekIMG_ZFile_GetDrawID("OTHER", &id, 0), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(VekIMG_ZFile_GetDrawID("", &id, 0), 0);
}

TEST_F(DrawKind, PensOfAKind) {
  EXPECT_EQ(VekIMG_ZmnID_GetDrawMaxCount(3), 2);
  EXPECT_EQ(VekIMG_ZmnID_GetDrawMaxCount(9), 0);
  EXPECT_EQ(VekIMG_ZmnID_GetDrawMaxCount(4), 0);
  int32_t pen = 0;
  char name[17];
  ASSERT_NE(VekIMG_ZmnID_GetDrawPenNoName(3, 2, &pen, name), 0);
  EXPECT_EQ(pen, 7);
  // Pen 2's 20-letter name comes back cut to its first 16 bytes.
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(VekIMG_ZmnID_GetDrawPenNoName(3, 3, &pen, name), 0);
  ASSERT_NE(VekIMG_ZmnID_GetDrawPenName(3, 1, name), 0);
  EXPECT_STREQ(name, "外形線");
  // Kind 3 lists pen numbers 1 and 7, so asking by pen number 2 finds nothing.
  EXPECT_EQ(VekIMG_ZmnID_GetDrawPenName(3, 2, name), 0);
}

TEST_F(DrawKind, NoTableKnowsNothing) {
  // The vek folder stays but the table is gone, so every query answers as it would for an unknown
  // id.
  std::filesystem::remove(dir_ + "/vek/DRAWKIND.INI");
  char name[9];
  int32_t id = 0;
  EXPECT_EQ(VekIMG_ZmnID_GetZmnName(9, 0, name, 0), 0);
  EXPECT_EQ(VekIMG_ZFile_GetDrawID("GENERAL", &id, 0), 0);
  EXPECT_EQ(VekIMG_ZmnID_GetDrawMaxCount(9), 0);
}

}  // namespace
