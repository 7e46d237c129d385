// The parameter file's lines, read from a file in /tmp.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "outside/qdmlconv/conv_prm.h"

namespace {

// The metafile folder is the folder of the METAFILE (else METAINF) line's
// file, without its closing separator; a name with a trail byte 0x5C (表 is
// 95 5C, ソ 83 5C) is no folder, and a folder of such a name is kept whole.
TEST(ConvParams, FolderOfTheMetafileLine) {
  char pattern[] = "/tmp/vek-convprm-XXXXXX";
  const int fd = ::mkstemp(pattern);
  ASSERT_GE(fd, 0);
  ::close(fd);
  struct Case {
    const char* lines;
    const char* folder;
  } cases[] = {
      {"QDML C:\\d\\A.DOC\r\nMETAINF C:\\m\\表\\A.INF\r\nMETAFILE C:\\e\\表\\001.EMF\r\n", "C:\\e\\表"},
      {"QDML C:\\d\\A.DOC\r\nMETAINF C:\\m\\図表.INF\r\nMETAFILE C:\\e\\図表.EMF\r\n", "C:\\e"},
      {"QDML C:\\d\\A.DOC\r\nMETAINF C:\\m\\ソ\\ソ.INF\r\n", "C:\\m\\ソ"},
      {"QDML C:\\d\\A.DOC\r\nMETAFILE C:\\001.EMF\r\n", "C:"},
  };
  for (const Case& c : cases) {
    std::ofstream(pattern, std::ios::binary) << c.lines;
    QdmlPrmFile prm;
    ASSERT_TRUE(Conv_ReadParams(pattern, &prm)) << c.lines;
    EXPECT_EQ(prm.folder, c.folder) << c.lines;
    EXPECT_EQ(prm.document, "C:\\d\\A.DOC");
  }
  std::ofstream(pattern, std::ios::binary) << "QDML C:\\d\\A.DOC\r\nMETAFILE 001.EMF\r\n";
  QdmlPrmFile prm;
  EXPECT_FALSE(Conv_ReadParams(pattern, &prm));  // a bare name names no folder
  ::unlink(pattern);
}

}  // namespace
