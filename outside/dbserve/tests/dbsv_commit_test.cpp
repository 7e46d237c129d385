// Commits meet what happened to the file since it was loaded: a file
// replaced meanwhile is not written over, a header block rewritten in place
// is taken over into the new version.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "outside/dbserve/tests/dbsv_test_util.h"

using namespace dbsv;

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void SaveWithPoints(const std::string& path, int count) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  for (int i = 0; i < count; ++i) DrawDb_Append(&d, DrawDbRecordBuilder(1, 1, 1, 0).F64(i).F64(i).Bytes());
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;
}

const std::vector<uint8_t> kPoint = DrawDbRecordBuilder(1, 1, 1, 0).F64(5).F64(6).Bytes();

// The fixture's open found no file; the drawing is put on disk behind it
// (that open's commit is refused) and opened again from the file.
void ReopenFromDisk(DbsvOneOpen& one) {
  SaveWithPoints(one.path, 1);
  one.close();
  one.open();
  ASSERT_EQ(dbsv::i32(one.db, 550), 0);
}

TEST(DbsvCommit, FileReplacedSinceLoadingIsNotWrittenOver) {
  DbsvOneOpen one;
  ReopenFromDisk(one);
  ASSERT_EQ(one.append(kPoint), 2);
  SaveWithPoints(one.path, 3);  // another program replaces the file (a new inode)
  const std::string replaced = FileBytes(one.path);
  EXPECT_NE(one.close(), 0);  // the answer at 294 says the commit did not happen
  EXPECT_EQ(FileBytes(one.path), replaced);
}

TEST(DbsvCommit, HeaderBlockRewrittenInPlaceIsTakenOver) {
  DbsvOneOpen one;
  ReopenFromDisk(one);
  ASSERT_EQ(one.append(kPoint), 2);
  {
    // Another program writes the drawing kind name into the header block of
    // the same file (same inode), as direct header access does.
    std::fstream f(one.path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(drawdb_hdr::kKindName);
    f.write("INPLACE         ", 16);
  }
  EXPECT_EQ(one.close(), 0);
  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(one.path, &d, &error)) << error;
  EXPECT_EQ(DrawDb_ElementCount(d), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.header.data()) + drawdb_hdr::kKindName, 16),
            "INPLACE         ");
}

}  // namespace
