/*
 * Checks that Path_BaseName returns the file name without its drive, folders or last extension,
 * and returns its length.
 */
#include <gtest/gtest.h>

#include <string>

#include "toolframe/path_base_name.h"

namespace {

TEST(PathBaseName, NameWithoutDriveFolderAndExtension) {
  struct Case {
    const char* path;
    const char* name;
  };
  // Only the last dot starts an extension ("a.b.c" gives "a.b"), and a drive with no separator
  // ("C:NAME") is stripped.
  for (Case c : {
           Case{"C:\\data\\KINDS.DRW", "KINDS"},
           Case{"C:\\data\\a.b.c", "a.b"},
           Case{"\\\\HOST\\share\\x", "x"},
           Case{"C:NAME.0AB", "NAME"},
           Case{"C:\\dir.x\\noext", "noext"},
           Case{"C:\\表\\図面表.DRW", "図面表"},  // trail bytes 0x5C are no separators
           Case{"C:\\data\\", ""},
           Case{"", ""},
       }) {
    char out[260];
    EXPECT_EQ(Path_BaseName(c.path, out, sizeof out), std::string(c.name).size()) << c.path;
    EXPECT_STREQ(out, c.name) << c.path;
  }
}

TEST(PathBaseName, CutsOnACharacterBoundary) {
  char out[4];
  // A 4-byte output keeps "a" plus one double-byte character. With 3 bytes, "x" plus a double-byte
  // character would need 4 bytes, so only "x" is kept. A null path gives 0 and an empty text.
  EXPECT_EQ(Path_BaseName("C:\\a図面.DRW", out, sizeof out), 3u);
  EXPECT_STREQ(out, "a図");
  char two[3];
  EXPECT_EQ(Path_BaseName("C:\\図面.DRW", two, sizeof two), 2u);
  EXPECT_EQ(Path_BaseName("C:\\x図.DRW", two, sizeof two), 1u);
  EXPECT_STREQ(two, "x");
  EXPECT_EQ(Path_BaseName(nullptr, out, sizeof out), 0u);
  EXPECT_STREQ(out, "");
}

}  // namespace
