// Books through drvvkprn: pages collected run by run and put out as one
// document, their image copies kept inside the book folder, the stop flag,
// and a queue that refuses the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/printout/tests/stage_root.h"
#include "spooler/state/vek_state.h"

namespace {

// A 2 x 2 24-bit BMP, all red.
void WriteBmp(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  unsigned char bmp[54 + 16] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  put32(2, sizeof bmp), put32(10, 54), put32(14, 40), put32(18, 2), put32(22, 2);
  bmp[26] = 1, bmp[28] = 24;
  put32(34, 16);
  for (int row = 0; row < 2; ++row)
    for (int px = 0; px < 2; ++px) bmp[54 + row * 8 + px * 3 + 2] = 255;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(bmp), sizeof bmp);
}

}  // namespace

class BookIntegration : public StageRoot {
 protected:
  // A one-page script of machine 101 with the BOOK value, a text, and the
  // image C:\data\pic.bmp; the title holds a path that is no file value.
  std::string Script(int book, const std::string& name) {
    std::filesystem::create_directories(root_ + "/data");
    std::string path = dir_ + "/" + name + ".pmp";
    std::ofstream out(path, std::ios::binary);
    out << "DRVVKPRN_START\r\nINITIALIZE_SECTION_START\r\nVEK_ID = 101\r\nCOPIES = 1\r\nTITLE = [C:\\keep.txt]\r\n"
           "PAPER_X = 210\r\nPAPER_Y = 297\r\nFREE_SIZE = 0\r\nPROPERTY_FILE = []\r\nBOOK = "
        << book
        << "\r\nGO_INITIALIZE\r\nINITIALIZE_SECTION_END\r\n"
           "IMAGE_SECTION_START\r\nFILENAME = [C:\\data\\pic.bmp]\r\nOFFSET_SX = 1000\r\nOFFSET_SY = 1000\r\n"
           "OFFSET_EX = 5000\r\nOFFSET_EY = 5000\r\nKAKUDO_ID = 1\r\nGO_IMAGE\r\nIMAGE_SECTION_END\r\n"
           "DRAFT_SECTION_START\r\nGO_DRAFT\r\n2 1000 1000 20000 1000\r\nFINISH_DRAFT\r\nDRAFT_SECTION_END\r\n"
           "DRVVKPRN_OUTPUT\r\nDRVVKPRN_END\r\n";
    return path;
  }
  std::string Book() const { return root_ + "/tmp/101/book"; }
  int Pages(const std::string& pdf) {
    auto info = Tool("/usr/bin/pdfinfo", {pdf});
    size_t at = info.out.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.out.c_str() + at + 6);
  }
};

TEST_F(BookIntegration, ThreeScriptsBecomeOneDocumentAndTheBookGoes) {
  WriteBmp(root_ + "/data/pic.bmp");
  std::ofstream(root_ + "/keep.txt") << "mine";
  ASSERT_EQ(Run("drvvkprn", {Script(3, "a")}).code, 0);
  ASSERT_EQ(Run("drvvkprn", {Script(1, "b")}).code, 0);
  EXPECT_TRUE(Files("print/pdf").empty());
  // Each page file points at its own copy of the image inside the book.
  std::vector<std::string> inBook = Files("tmp/101/book");
  EXPECT_EQ(inBook.size(), 4u);
  std::ifstream page(Book() + "/00100001.PMP");
  std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("C:\\data\\pic.bmp"), std::string::npos);
  EXPECT_NE(text.find("TITLE = [C:\\keep.txt]"), std::string::npos);

  auto last = Run("drvvkprn", {Script(5, "c")});
  ASSERT_EQ(last.code, 0) << last.err;
  std::vector<std::string> pdfs = Files("print/pdf");
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(Pages(pdfs[0]), 3);
  EXPECT_FALSE(std::filesystem::exists(Book()));
  EXPECT_TRUE(std::filesystem::exists(root_ + "/data/pic.bmp"));
  EXPECT_TRUE(std::filesystem::exists(root_ + "/keep.txt"));
}

TEST_F(BookIntegration, ScriptPrintedAtOnceDropsAnUnfinishedBook) {
  WriteBmp(root_ + "/data/pic.bmp");
  ASSERT_EQ(Run("drvvkprn", {Script(3, "a")}).code, 0);
  ASSERT_EQ(Run("drvvkprn", {Script(0, "b")}).code, 0);
  EXPECT_FALSE(std::filesystem::exists(Book()));
  std::vector<std::string> pdfs = Files("print/pdf");
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(Pages(pdfs[0]), 1);
}

TEST_F(BookIntegration, StopFlagLeavesNoFile) {
  ASSERT_EQ(VekState_StopGetInit(), 1);
  ASSERT_LT(VekState_ClaimSlot(101), VEKSTATE_SLOTS);
  ASSERT_EQ(VekState_StopSet(101, 1), 1);
  auto run = Run("drvvkprn", {Script(0, "a")});
  VekState_StopSet(101, 0);
  VekState_StopGetTerm();
  EXPECT_EQ(run.code, 3) << run.err;
  EXPECT_TRUE(Files("print/pdf").empty());
  EXPECT_TRUE(Files("print/unsent").empty());
}

TEST_F(BookIntegration, UnknownPrinterShowsThePrinterWarning) {
  std::ofstream(root_ + "/sheets/PRNDRV.INI") << "[SUBSTITUTE_PRNDRV]\r\n101=vektest_a\r\n";
  auto run = Run("drvvkprn", {Script(0, "a")});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find(reinterpret_cast<const char*>(u8"プリンタの準備に失敗しました")), std::string::npos) << run.err;
}
