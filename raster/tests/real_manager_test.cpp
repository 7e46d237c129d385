// The client, the element writers, the image requests and the drawing copy
// against the real manager's request handler, served in-process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "drawlib/db_image_requests.h"
#include "drawlib/paste_records.h"
#include "outside/dbserve/dbsv_server.h"
#include "outside/dbserve/tests/dbsv_pipe_host.h"
#include "platform/kernel/files.h"
#include "raster/drawing_copy.h"
#include "spooler/drawing_head.h"
#include "toolframe/pdbdb.h"
#include "toolframe/tests/db_test_root.h"
#include "toolframe/tests/fake_dbman.h"

namespace {

// Runs a real Dbsv server inside the test process behind a FakeDbMan. DB_ calls reach the real
// request handler without starting a separate program.
class RealManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = Dbsv_Create();
    fake_ = DbsvServeInProcess(server_);
    ASSERT_TRUE(fake_->ok());
  }
  void TearDown() override {
    // The fake serves server_, so it is released before the server is destroyed.
    fake_.reset();
    Dbsv_Destroy(server_);
  }
  std::string Path(const char* name) { return root_.dir() + "/" + name; }

  DbTestRoot root_;
  DbsvServer* server_ = nullptr;
  std::unique_ptr<FakeDbMan> fake_;
};

TEST_F(RealManagerTest, NewDrawingGetsItsDefaultsAndElements) {
  std::string path = Path("new.drw");
  DBCB dbcb{};
  ASSERT_EQ(DB_OPEN(&dbcb, path.c_str()), 0);
  char item[17];
  int16_t word = 5;
  ASSERT_EQ(DB_GET_HEADITEM_A(&dbcb, item, &word), 0);
  // A new drawing gets this head item from the real handler, trailing spaces included.
  EXPECT_STREQ(item, "ＫＯＲベース    ");
  int32_t circle = 0, text = 0;
  ASSERT_EQ(VekDb_PutCircle(&dbcb, &circle, 1, 10, 10, 5), 0);
  ASSERT_EQ(VekDb_PutText(&dbcb, &text, 2, 3.5, 0, 0, 0, 20, 0, "試験"), 0);
  // Element numbers follow the order of writing: the circle is 1 and the text is 2.
  EXPECT_EQ(circle, 1);
  EXPECT_EQ(text, 2);
  // The data string can be read only after seeking to the text and reading its head.
  ASSERT_EQ(DB_SEEK(&dbcb, text), 0);
  uint8_t header[kDbHeadSize];
  ASSERT_EQ(DB_HEAD(&dbcb, header, nullptr), 0);
  char read_back[32];
  ASSERT_EQ(VekDb_ReadDataString(&dbcb, read_back, sizeof read_back), 0);
  EXPECT_STREQ(read_back, "試験");
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);

  std::vector<uint8_t> block(kDrawingHeadSize);
  ASSERT_EQ(VekDb_Head_DirectReadCount(path.c_str(), block.data()), kDrawingHeadSize);
  // Words at offsets 0, 512 and 514 and a double at 896 of the header block written for a new
  // drawing.
  int16_t level, w512, w514;
  double arrow;
  std::memcpy(&level, block.data(), 2);
  std::memcpy(&w512, block.data() + 512, 2);
  std::memcpy(&w514, block.data() + 514, 2);
  std::memcpy(&arrow, block.data() + 896, 8);
  EXPECT_GE(level, 250);
  EXPECT_LE(level, 260);
  EXPECT_EQ(w512, 1);
  EXPECT_EQ(w514, 1);
  EXPECT_DOUBLE_EQ(arrow, 0.261799);
  int32_t found = 0;
  // Only the call's return is checked, not what it reports in found.
  EXPECT_EQ(VekDb_HasTrueTypeText(path.c_str(), &found), 0);
}

TEST_F(RealManagerTest, CopiedDrawingGetsAbsoluteImagePaths) {
  std::string folder = Path("src");
  CreateDirectory(folder.c_str(), nullptr);
  std::ofstream(folder + "/pic.bmp") << "BM";
  std::ofstream(folder + "/back.bmp") << "BM";
  std::string source = folder + "/a.drw";
  DBCB dbcb{};
  ASSERT_EQ(DB_OPEN(&dbcb, source.c_str()), 0);
  // The background is given as a name relative to the drawing's folder.
  ASSERT_EQ(DB_Put_IMAGE_File_Inf(&dbcb, "back.bmp", 0, 0, 0, 0, 0, 0), 0);
  uint8_t record[kPasteRecordSize] = {};
  int16_t kind = 20, layer = 1;
  std::memcpy(record, &kind, 2);
  std::memcpy(record + 2, &layer, 2);
  // A kind of 20, layer 1 and a relative image path; the rest of the record stays zero.
  std::strcpy(reinterpret_cast<char*>(record) + kPasteRecordPath, "pic.bmp");
  EXPECT_GT(VekDb_PasteRec_Append(&dbcb, record), 0);
  // The paste count has to cover the appended record for the copy to visit it.
  ASSERT_EQ(DB_Put_IMAGE_File_PasteCount(&dbcb, 1), 0);
  ASSERT_EQ(DB_CLOSE(&dbcb), 0);

  std::string copy = Path("copy.drw");
  // Both relative names are rewritten against src, where back.bmp and pic.bmp exist.
  VekDb_CopyDrawing(source.c_str(), copy.c_str());
  std::vector<uint8_t> block(kDrawingHeadSize);
  ASSERT_EQ(VekDb_Head_DirectReadCount(copy.c_str(), block.data()), kDrawingHeadSize);
  std::string background(reinterpret_cast<const char*>(block.data()) + kHeadBackgroundPath);
  EXPECT_NE(background, "back.bmp");
  EXPECT_NE(GetFileAttributes(background.c_str()), INVALID_FILE_ATTRIBUTES) << background;

  ASSERT_EQ(DB_OPEN(&dbcb, copy.c_str()), 0);
  uint8_t back[kPasteRecordSize] = {};
  EXPECT_GT(VekDb_ReadPasteRecord(&dbcb, 1, back), 0);
  std::string pasted(reinterpret_cast<const char*>(back) + kPasteRecordPath);
  EXPECT_NE(pasted, "pic.bmp");
  EXPECT_NE(GetFileAttributes(pasted.c_str()), INVALID_FILE_ATTRIBUTES) << pasted;
  EXPECT_EQ(DB_CLOSE(&dbcb), 0);
}

TEST_F(RealManagerTest, HeaderCopyCarriesTablesOver) {
  std::string from = Path("from.drw"), to = Path("to.drw");
  DBCB source{}, target{};
  ASSERT_EQ(DB_OPEN(&source, from.c_str()), 0);
  ASSERT_EQ(DB_OPEN_LONG(&target, to.c_str(), 8), 0);
  const uint8_t rgb[3] = {10, 20, 30};
  const int32_t values[4] = {1, 2, 3, 4};
  EXPECT_EQ(DB_Put_TrueTypeFontName(&source, 101, "ＭＳ 明朝"), 0);
  EXPECT_EQ(DB_Put_PenInfo_CL(&source, 3, rgb, values), 0);
  EXPECT_EQ(DB_DEF_LAYER_Plus(&source, 7, "地形", rgb, 5, 6), 0);
  EXPECT_EQ(DB_PUT_HEADINFO(&source, 1), 0);
  EXPECT_EQ(DB_PUT_HEADITEM_D(&source, "項目Ｄ"), 0);
  int result = -5;
  // result starts at -5, so a copy that never sets it fails the check below.
  VekDb_DBCBHead_Copy(&target, &source, &result);
  EXPECT_EQ(result, 0);

  ASSERT_EQ(DB_COUNT_TTFONT(&target), 1);
  DbTtFont font{};
  ASSERT_EQ(DB_GET_TTFONTS(&target, 1, &font), 0);
  EXPECT_EQ(font.font, 101);
  EXPECT_STREQ(font.face, "ＭＳ 明朝");
  // Only at least one pen entry is required, not an exact count.
  ASSERT_GE(DB_COUNT_PENINFO(&target), 1);
  ASSERT_EQ(DB_COUNT_EXLAYER(&target), 1);
  DbExLayer layer{};
  ASSERT_EQ(DB_GET_EXLAYERS(&target, 1, &layer), 0);
  EXPECT_EQ(layer.layer, 7);
  EXPECT_STREQ(layer.name, "地形");
  int32_t mode = 0;
  // The mode comes back through the third argument; the second is left null.
  DB_GET_HEADINFO(&target, nullptr, &mode);
  EXPECT_EQ(mode, 1);
  char item[256];
  ASSERT_EQ(DB_GET_HEADITEM_D(&target, item), 0);
  EXPECT_STREQ(item, "項目Ｄ");
  // Both handles are closed, the target first, whatever the checks above found.
  DB_CLOSE(&target);
  DB_CLOSE(&source);
}

}  // namespace
