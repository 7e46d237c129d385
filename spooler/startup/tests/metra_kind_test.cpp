// Classification of a file submitted on the command line.
#include <gtest/gtest.h>

#include <cstring>

#include "spooler/launch/vek_spool.h"

TEST(SpoolMetraKind, ExtensionsDecideInOrder) {
  struct Case {
    const char* path;
    int kind;
    const char* word;
  } cases[] = {
      {"C:\\data\\A.001", 1, "DRAFT"}, {"C:\\data\\A.0AB", 1, "DRAFT"}, {"C:\\data\\a.0zz", 1, "DRAFT"},
      {"C:\\data\\B.k3s", 2, "K3S"},   {"C:\\data\\C.TXT", 4, "TEXT"},  {"C:\\data\\D.ftf", 9, "FTF"},
      {"C:\\data\\E.DWG", 0, ""},      {"C:\\d.0\\NOEXT", 0, ""},       {"C:\\data\\x.TXT.bak", 0, ""},
      // 表 is 95 5C: its trail byte is no separator.
      {"C:\\data\\ソ.0表", 1, "DRAFT"},
  };
  for (const Case& c : cases) {
    const char* word = nullptr;
    EXPECT_EQ(VekSpool_MetraKind(c.path, &word), c.kind) << c.path;
    EXPECT_STREQ(word, c.word) << c.path;
  }
}
