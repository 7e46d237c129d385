// The page script reader: framing, sections, values, sizes and hostile
// lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "driver/printout/prn_reader.h"

namespace {

// One callback from the reader: init and image are copied only for their own codes. hasSize is set
// only when a page change carries a record, read as two int32 values, width then height.
struct Call {
  int code;
  std::string line;
  PmpInitRecord init{};
  PmpImageRecord image{};
  bool hasSize = false;
  int32_t w = 0, h = 0;
};

// refuseCode is the one code for which Record answers 0; -1 matches none of the codes these
// scripts produce.
struct Recorder {
  std::vector<Call> calls;
  int refuseCode = -1;
};

// Copies each record into the Call so the tests can check it after the read returns; a null line
// is kept as an empty string.
int Record(int code, const void* record, const char* line, void* context) {
  auto* r = static_cast<Recorder*>(context);
  Call c{code, line ? line : ""};
  if (code == kPmpInitialize && record) c.init = *static_cast<const PmpInitRecord*>(record);
  if (code == kPmpImage && record) c.image = *static_cast<const PmpImageRecord*>(record);
  if (code == kPmpPageChange && record) {
    c.hasSize = true;
    c.w = static_cast<const int32_t*>(record)[0];
    c.h = static_cast<const int32_t*>(record)[1];
  }
  r->calls.push_back(c);
  // Answering 0 refuses the code; RefusalEndsWithOneEnd shows the reader then stops and reports
  // only its end.
  return code == r->refuseCode ? 0 : 1;
}

class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in tmpl itself, so dir_ names a fresh directory.
    char tmpl[] = "/tmp/prnreader-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
  }
  // Only s.pmp is ever written, so once it is removed rmdir finds the directory empty.
  void TearDown() override { std::remove(path_.c_str()), rmdir(dir_.c_str()); }
  Recorder Read(const std::string& text, int refuse = -1) {
    path_ = dir_ + "/s.pmp";
    std::ofstream(path_, std::ios::binary) << text;
    Recorder r;
    r.refuseCode = refuse;
    // The read counts as a success even when the callback refuses a code; only a missing path
    // gives 0.
    EXPECT_EQ(DrvPrn_ReadScript(path_.c_str(), Record, &r), 1);
    return r;
  }
  static std::vector<int> Codes(const Recorder& r) {
    std::vector<int> out;
    for (const Call& c : r.calls) out.push_back(c.code);
    return out;
  }
  std::string dir_, path_;
};

const char* kInit =
    "INITIALIZE_SECTION_START\r\nVEK_ID = 101\r\nCOPIES = 2\r\nTITLE = [印刷テスト]\r\nPAPER_X = 297\r\n"
    "PAPER_Y = 210\r\nBIND_SIZE = 5\r\nBIND_SIZE = 7\r\nPROPERTY_FILE = [C:\\x\\a.PPT]\r\nBOOK = 5\r\n"
    "GO_INITIALIZE\r\nINITIALIZE_SECTION_END\r\n";

}  // namespace

TEST_F(Reader, SectionsRecordsAndLinesInOrder) {
  // The text before the first DRVVKPRN_START and the START after the END give no calls. Lines
  // before GO_PAINT are not passed on. Each GO_DRAFT to FINISH_DRAFT block gives its own 400.
  Recorder r = Read(std::string("junk\nDRVVKPRN_START\r\n") + kInit +
                    "PAINT_SECTION_START\nskipped\nGO_PAINT\n2 0 0 10 10\nFINISH_PAINT\nPAINT_SECTION_END\n"
                    "IMAGE_SECTION_START\nFILENAME = [C:\\p.bmp]\nKAKUDO_ID = 2\nRGB_RED = 255\nGO_IMAGE\n"
                    "IMAGE_SECTION_END\nDRAFT_SECTION_START\nGO_DRAFT\n0 1 2 3 4\nFINISH_DRAFT\nGO_DRAFT\n1 5 5\n"
                    "FINISH_DRAFT\nDRAFT_SECTION_END\nDRVVKPRN_OUTPUT\nDRVVKPRN_END\nDRVVKPRN_START\n");
  EXPECT_EQ(Codes(r), (std::vector<int>{1, 100, 200, 300, 400, 400, 992, 999}));
  const PmpInitRecord& init = r.calls[1].init;
  EXPECT_EQ(+init.vekId, 101);
  EXPECT_EQ(+init.copies, 2);
  EXPECT_STREQ(init.title, "印刷テスト");
  EXPECT_EQ(+init.paperX, 297);
  // Of the two BIND_SIZE lines the later one, 7, is kept, and bindSize2 stays 0.
  EXPECT_EQ(+init.bindSize, 7);
  EXPECT_EQ(+init.bindSize2, 0);
  EXPECT_STREQ(init.propertyFile, "C:\\x\\a.PPT");
  EXPECT_EQ(+init.book, 5);
  EXPECT_EQ(r.calls[2].line, "2 0 0 10 10");
  EXPECT_STREQ(r.calls[3].image.fileName, "C:\\p.bmp");
  EXPECT_EQ(+r.calls[3].image.kakudoId, 2);
  EXPECT_EQ(+r.calls[3].image.colour.red, 255);
  EXPECT_EQ(r.calls[5].line, "1 5 5");
}

TEST_F(Reader, PageSizesPassOnceAndNeverForFreeSize) {
  // The width and height are read across a comma with other bytes around it.
  Recorder r = Read(std::string("DRVVKPRN_START\n") + kInit +
                    "DRVVKPRN_PAGE_SIZE_CHG = 420 ,\x81\x40 297\nDRVVKPRN_PAGE_CHANGE\nDRVVKPRN_PAGE_CHANGE\n"
                    "INITIALIZE_SECTION_START\nFREE_SIZE = 1\nGO_INITIALIZE\nINITIALIZE_SECTION_END\n"
                    "DRVVKPRN_PAGE_SIZE_CHG = 100, 100\nDRVVKPRN_PAGE_CHANGE\nDRVVKPRN_END\n");
  // Only the first page change after a size change carries 420 x 297. Once FREE_SIZE = 1 is in
  // force, the later size change is never passed.
  ASSERT_EQ(Codes(r), (std::vector<int>{1, 100, 991, 991, 100, 991, 999}));
  EXPECT_TRUE(r.calls[2].hasSize);
  EXPECT_EQ(r.calls[2].w, 420);
  EXPECT_EQ(r.calls[2].h, 297);
  EXPECT_FALSE(r.calls[3].hasSize);
  EXPECT_FALSE(r.calls[5].hasSize);
}

TEST_F(Reader, RefusalEndsWithOneEnd) {
  // Refusing the first initialize ends the read: the second is not reported, and 999 comes once.
  Recorder r = Read(std::string("DRVVKPRN_START\n") + kInit + kInit + "DRVVKPRN_END\n", kPmpInitialize);
  EXPECT_EQ(Codes(r), (std::vector<int>{1, 100, 999}));
}

TEST_F(Reader, ValuesWithoutBracketsOrShortLoseTheirEnds) {
  Recorder r = Read(
      "DRVVKPRN_START\nINITIALIZE_SECTION_START\nTITLE = abc\nPROPERTY_FILE = x\nGO_INITIALIZE\n"
      "INITIALIZE_SECTION_END\nDRVVKPRN_END\n");
  ASSERT_EQ(r.calls.size(), 3u);
  // Without brackets, the value's first and last characters are dropped: abc becomes b, and the
  // one-character x becomes empty.
  EXPECT_STREQ(r.calls[1].init.title, "b");
  EXPECT_STREQ(r.calls[1].init.propertyFile, "");
}

TEST_F(Reader, HostileScriptsStayInsideTheirFields) {
  std::string longLine(10000, '7');
  std::string title = "TITLE = [" + std::string(150, 'a') + std::string("漢字", 4) + std::string(146, 'b') + "]\n";
  Recorder r = Read("DRVVKPRN_START\nINITIALIZE_SECTION_START\n" + title + "VEK_ID = " + longLine +
                    "\nPAPER_X = 99999999999999999999\nPROPERTY_FILE = [" + std::string(600, 'p') +
                    "]\nGO_INITIALIZE\nINITIALIZE_SECTION_END\nPAINT_SECTION_START\nGO_PAINT\n" + longLine +
                    "\nFINISH_PAINT\nPAINT_SECTION_END\nDRVVKPRN_END\n");
  ASSERT_GE(r.calls.size(), 3u);
  const PmpInitRecord& init = r.calls[1].init;
  EXPECT_EQ(std::strlen(init.title), 80u);  // cut whole into 81 bytes
  // A number too large for int32 is held at INT32_MAX rather than wrapping.
  EXPECT_EQ(+init.paperX, INT32_MAX);
  EXPECT_LT(std::strlen(init.propertyFile), 260u);
  // The 10 000-byte line arrives in pieces of 499 bytes at most.
  size_t pieces = 0;
  for (const Call& c : r.calls)
    if (c.code == kPmpPaint) {
      EXPECT_LE(c.line.size(), 499u);
      ++pieces;
    }
  // 10 000 bytes in pieces of at most 499: 20 full pieces carry 9 980 bytes, and a 21st carries
  // the last 20.
  EXPECT_EQ(pieces, 21u);
}

TEST_F(Reader, NoFramingReportsNothingAndMissingFileFails) {
  // Without DRVVKPRN_START nothing is reported, not even the sections.
  Recorder r = Read(std::string(kInit) + "DRVVKPRN_END\n");
  EXPECT_TRUE(r.calls.empty());
  Recorder none;
  EXPECT_EQ(DrvPrn_ReadScript((dir_ + "/missing.pmp").c_str(), Record, &none), 0);
  EXPECT_EQ(DrvPrn_ReadScript(nullptr, Record, &none), 0);
}
