/*
 * Checks how a frame file is read into a linked list of sheet records and written back. Records
 * come in file order, and a short last piece is filled with zeros. A missing, empty or overlong
 * path gives no list and no path. A sheet whose drawing is missing shows a label in memory while
 * the file keeps its own bytes. Each test writes raw bytes under a scratch root and reads them
 * through a drive path; TearDown frees whatever list was read.
 */
#include "exprn/app/info_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/kernel/paths.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/tests/scratch_root.h"

namespace {

class InfoFile : public ::testing::Test {
 protected:
  std::string Native(const std::string& name) const { return root_.dir() + "/" + name; }
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(Native(name), std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(Native(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A record of one repeated byte, its sheet name and drawing path set.
  static std::string Record(char fill, const char* drawing = "", const char* name = "") {
    // The drawing path goes at offset 0 and the sheet name at offset 81, each copied with its
    // terminating zero; every other byte keeps the fill.
    std::string r(kInfoFileRecordSize, fill);
    std::memcpy(r.data(), drawing, std::strlen(drawing) + 1);
    std::memcpy(r.data() + 81, name, std::strlen(name) + 1);
    return r;
  }
  void TearDown() override { SheetList_Free(&head_); }
  tftest::ScratchRoot root_{"vek-exprn-info"};
  VekSheetRecord* head_ = nullptr;
  int count_ = 0;
};

TEST_F(InfoFile, RecordsReadInOrderAndWrittenBackWholeButTheirLinks) {
  std::string bytes = Record('\x11') + Record('\x22') + Record('\x33');
  WriteBytes("F.WF", bytes);
  ASSERT_EQ(InfoFile_Read("C:\\F.WF", &head_, &count_), 3);
  ASSERT_NE(head_, nullptr);
  int seen = 0;
  for (VekSheetRecord* r = head_; r; r = VekSheet_Next(r), ++seen)
    EXPECT_EQ(reinterpret_cast<unsigned char*>(r)[200], 0x11 * (seen + 1));
  EXPECT_EQ(seen, 3);
  struct stat before {};
  ASSERT_EQ(stat(Native("F.WF").c_str(), &before), 0);
  ASSERT_EQ(InfoFile_Write(head_), 1);
  std::string expected = bytes;
  // The expected file has the four bytes at 3206 of each record zeroed, where the read list's
  // links lie.
  for (int i = 0; i < 3; ++i) std::memset(expected.data() + i * kInfoFileRecordSize + 3206, 0, 4);
  EXPECT_EQ(ReadBytes("F.WF"), expected);
  // Replaced by a new file, never truncated and rewritten in place.
  struct stat after {};
  ASSERT_EQ(stat(Native("F.WF").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
}

TEST_F(InfoFile, AShortLastPieceIsZeroBeyondItsBytes) {
  // The record before it is all 0xFF: none of it may show in the last one.
  WriteBytes("S.WF", Record('\x01') + Record('\x02') + Record('\xFF') + Record('\x44').substr(0, 1700));
  ASSERT_EQ(InfoFile_Read("C:\\S.WF", &head_, &count_), 4);
  // The fourth record is reached as head_ + 3, so the records read lie side by side in one block.
  const unsigned char* last = reinterpret_cast<unsigned char*>(head_ + 3);
  EXPECT_EQ(last[1699], 0x44);
  // The piece had 1700 bytes, so 1699 is its last; from 1700 on every byte must be zero rather
  // than the 0xFF of the record before.
  for (int at = 1700; at < kInfoFileRecordSize; ++at) ASSERT_EQ(last[at], 0) << "byte " << at;
}

TEST_F(InfoFile, MissingUnopenableAndOverlongFramesGiveNoList) {
  EXPECT_EQ(InfoFile_Read("C:\\NONE.WF", &head_, &count_), 0);
  EXPECT_EQ(head_, nullptr);
  WriteBytes("EMPTY.WF", "");
  EXPECT_EQ(InfoFile_Read("C:\\EMPTY.WF", &head_, &count_), 0);
  // A path of 300 bytes whose file exists: never read, never rewritten.
  std::string folder = "C:\\" + std::string(200, 'D');
  std::filesystem::create_directories(Native(std::string(200, 'D')));
  // 3 + 200 characters of folder, one backslash and 96 of name make exactly 300.
  std::string long_name = folder + "\\" + std::string(300 - folder.size() - 1, 'N');
  ASSERT_EQ(long_name.size(), 300u);
  WriteBytes(std::string(200, 'D') + "/" + std::string(300 - folder.size() - 1, 'N'), Record('\x05'));
  EXPECT_EQ(InfoFile_Read(long_name.c_str(), &head_, &count_), 0);
  EXPECT_EQ(head_, nullptr);
  // After a refused read no path is kept, so a write of the null list returns 0.
  EXPECT_STREQ(InfoFile_Path(), "");
  EXPECT_EQ(InfoFile_Write(head_), 0);
}

TEST_F(InfoFile, TheLabelOfAMissingDrawingIsShownButNotWritten) {
  WriteBytes("DRAW.DRW", "x");
  WriteBytes("L.WF", Record('\0', "C:\\GONE.DRW", "JOBNAME") + Record('\0', "C:\\DRAW.DRW", "SECOND"));
  ASSERT_EQ(InfoFile_Read("C:\\L.WF", &head_, &count_), 2);
  const std::string before = ReadBytes("L.WF");
  // GONE.DRW does not exist while DRAW.DRW was just written, so only the first record is marked.
  EXPECT_EQ(InfoFile_MarkMissingDrawing(head_), 1);
  char name[40];
  VekSheet_SheetName(head_, name, sizeof name);
  EXPECT_STREQ(name, kInfoFileNoSheetLabel);
  EXPECT_TRUE(SheetList_DrawingExists(head_ + 1));
  ASSERT_EQ(InfoFile_Write(head_), 1);
  // The label lives in memory only: the rewritten file matches the bytes before the write.
  EXPECT_EQ(ReadBytes("L.WF"), before);
}

}  // namespace
