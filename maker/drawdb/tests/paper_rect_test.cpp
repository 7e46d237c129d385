// Rectangle B (the paper) is kept twice: in the header items, which the
// reader's OGET_PSIZE answers from, and at header bytes 82..113, where the
// spooler reads a drawing's extents from the file's first block. Whoever
// wrote one of them, a saved file holds both alike.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/reader.h"
#include "maker/drawdb/tests/drawdb_fixture.h"

namespace {

constexpr double kPaper[4] = {-5, -7, 415, 290};
constexpr size_t kRectBytes = sizeof kPaper;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ExpectBothCopies(const std::string& path) {
  const std::string bytes = FileBytes(path);
  ASSERT_GE(bytes.size(), size_t{kDrawDbBlock});
  double block[4];
  std::memcpy(block, bytes.data() + drawdb_hdr::kRectB, kRectBytes);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(block[i], kPaper[i]) << "header double " << 82 + 8 * i;

  DBCB cb{};
  ASSERT_EQ(ODB_OPEN_forREAD(&cb, path.c_str()), 0);
  double r[4] = {};
  OGET_PSIZE(&cb, &r[0], &r[1], &r[2], &r[3]);
  ODB_CLOSE(&cb);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i], kPaper[i]) << "OGET_PSIZE value " << i;
}

}  // namespace

TEST(PaperRect, EveryWayOfSettingItLeavesBothCopiesInTheFile) {
  DrawDbTempDir dir;
  enum Way { kSetter, kItemsOnly, kBlockOnly };
  for (Way way : {kSetter, kItemsOnly, kBlockOnly}) {
    SCOPED_TRACE(way);
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    DrawDb_SetFrame(&d, 0, 0, 400, 280);
    if (way == kSetter) DrawDb_SetPaperRect(&d, kPaper);
    if (way == kItemsOnly) std::memcpy(d.items.rect_b, kPaper, kRectBytes);  // writers of the items alone
    if (way == kBlockOnly) std::memcpy(d.header.data() + drawdb_hdr::kRectB, kPaper, kRectBytes);
    const std::string path = dir.File("WAY.DRW");
    std::string error;
    ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;
    ExpectBothCopies(path);
  }
}

// A drawing saved before the block carried rectangle B: loading it puts the
// items' rectangle into the block, and the next save writes it there.
TEST(PaperRect, ADrawingSavedWithoutTheBlockCopyGetsItOnLoad) {
  DrawDbTempDir dir;
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetPaperRect(&d, kPaper);
  DrawDbBytes old = DrawDb_Serialize(d);
  std::memset(old.data() + drawdb_hdr::kRectB, 0, kRectBytes);

  DrawDbDrawing loaded;
  std::string error;
  ASSERT_TRUE(DrawDb_Parse(old.data(), old.size(), &loaded, &error)) << error;
  EXPECT_EQ(DrawDb_HeaderF64(loaded, drawdb_hdr::kRectB + 16), 415);
  EXPECT_EQ(DrawDb_HeaderF64(loaded, drawdb_hdr::kRectB + 24), 290);
  const std::string path = dir.File("OLD.DRW");
  ASSERT_TRUE(DrawDb_Save(path, loaded, &error)) << error;
  ExpectBothCopies(path);

  // A drawing with no rectangle B keeps zeros in both places.
  DrawDbDrawing none;
  DrawDb_InitNewDefaults(&none);
  DrawDbBytes bytes = DrawDb_Serialize(none);
  ASSERT_TRUE(DrawDb_Parse(bytes.data(), bytes.size(), &loaded, &error)) << error;
  EXPECT_FALSE(DrawDb_HasPaperRect(loaded));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(DrawDb_HeaderF64(loaded, drawdb_hdr::kRectB + 8 * i), 0);
}
