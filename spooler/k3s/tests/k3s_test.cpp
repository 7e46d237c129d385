/*
 * Tests the chart reader and the sheet functions. Charts are built with the k3stest helpers and
 * fed to K3s_ReadChartBytes: valid, cut, with cells or line records outside the grid, and randomly
 * mutated. A fixture makes a scratch root with spool, data and ini folders and a profile entry,
 * writes received records with PutK3sKeiRec, and checks listing, companion renaming, the paper
 * fix-up and the title merge.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/kernel/ini.h"
#include "spooler/k3s/k3s_chart.h"
#include "spooler/k3s/k3s_sheet.h"
#include "spooler/k3s/tests/k3s_bytes.h"
#include "toolframe/tests/temp_root.h"
#include "tools/k3s/k3s_files.h"

namespace {

using namespace k3stest;

TEST(K3sChart, PaperByTableKind) {
  struct Case {
    int kind, paper, orientation, number;
  };
  // Kinds 3 and 0 are not mapped, so they fall to the default paper.
  const Case cases[] = {{1, 3, 2, 4}, {2, 3, 1, 5}, {3, 2, 1, 4}, {4, 2, 2, 4}, {6, 2, 2, 4},
                        {5, 3, 1, 4}, {7, 2, 1, 3}, {9, 3, 2, 5}, {0, 2, 1, 4}};
  for (const Case& c : cases) {
    uint8_t header[92] = {};
    header[36] = static_cast<uint8_t>(c.kind);
    int16_t paper, orientation, number;
    K3s_PaperOfTable(header, &paper, &orientation, &number);
    EXPECT_EQ(paper, c.paper) << c.kind;
    EXPECT_EQ(orientation, c.orientation) << c.kind;
    EXPECT_EQ(number, c.number) << c.kind;
  }
}

TEST(K3sChart, ReadsThroughCellsInAndOutsideTheGrid) {
  struct Case {
    size_t text;
    int row, column, digits;
  };
  // 128- and 200-byte cell texts, a cell beyond the grid either way, a
  // number cell whose digits byte is negative: all read to the end.
  const Case cases[] = {{128, 1, 1, 2}, {200, 1, 1, 2}, {10, 65, 1, 2}, {10, 1, 77, 2}, {10, -1, -3, -1}};
  for (const Case& c : cases) {
    Bytes chart = Chart(6, c.text, c.row, c.column, c.digits);
    uint8_t header[92], geometry[22];
    EXPECT_EQ(K3s_ReadChartBytes(chart.data(), int64_t(chart.size()), header, nullptr, geometry, nullptr), 1);
    EXPECT_EQ(header[36], 6);
    // The header left byte 0 at zero, so the result is 0 + 40.
    EXPECT_EQ(geometry[0], 40);  // first value + 40
  }
  Bytes chart = Chart(6);
  // The end byte plus the 12-byte L record make 13, and the E record is 24 bytes. So this is the
  // low length byte of the E head: 127 gives payload 125, not 20.
  chart[chart.size() - 13 - 24] = 0x7F;  // the number cell's length fits no kind
  EXPECT_EQ(K3s_ReadChartBytes(chart.data(), int64_t(chart.size()), nullptr, nullptr, nullptr, nullptr), 0);
  // The prefix, page record and "/" record take exactly 200 bytes, so the cut leaves the page
  // without "B" and the next escape read fails.
  Bytes cut(chart.begin(), chart.begin() + 200);
  EXPECT_EQ(K3s_ReadChartBytes(cut.data(), int64_t(cut.size()), nullptr, nullptr, nullptr, nullptr), 0);
}

// Line records as long as a grid row (77 kinds) or longer than any side of
// the grid: the kinds inside the grid are taken, the rest read past, and
// the chart is read to its end.
TEST(K3sChart, LongLineRecordsAreReadThrough) {
  // 60 and 65 kinds fit the kept buffer and 77 fill it. 78 and 300 run past it and are skipped.
  // Index 1 is inside the grid; 0x50 is outside it.
  for (size_t cells : {60, 65, 77, 78, 300}) {
    for (int index : {1, 0x50}) {
      Bytes chart = Chart(6, 10, 1, 1, 2, cells, index);
      uint8_t header[92], geometry[22];
      EXPECT_EQ(K3s_ReadChartBytes(chart.data(), int64_t(chart.size()), header, nullptr, geometry, nullptr), 1)
          << cells << " cells at " << index;
      EXPECT_EQ(header[36], 6);
      EXPECT_EQ(geometry[0], 40);
      // Cut inside the kinds: a short record, not a chart.
      chart.resize(chart.size() - 3);
      EXPECT_EQ(K3s_ReadChartBytes(chart.data(), int64_t(chart.size()), nullptr, nullptr, nullptr, nullptr), 0)
          << cells << " cells at " << index;
    }
  }
}

TEST(K3sChart, RandomAndMutatedChartsStayInBounds) {
  // A fixed seed makes each round repeatable, and VEK_FUZZ_ROUNDS changes the count. Nothing is
  // asserted, so the test fails only if reading crashes.
  std::mt19937 random(3125);
  int rounds = std::getenv("VEK_FUZZ_ROUNDS") ? std::atoi(std::getenv("VEK_FUZZ_ROUNDS")) : 2000;
  Bytes valid = Chart(4);
  for (int round = 0; round < rounds; ++round) {
    Bytes b = valid;
    // Every fourth round uses up to 399 random bytes. Other rounds flip 1 to 6 bits, and those
    // whose number is a multiple of 3 are also truncated.
    if (round % 4 == 0) {
      b.resize(random() % 400);
      for (auto& x : b) x = static_cast<uint8_t>(random());
    } else {
      for (int flips = 1 + random() % 6; flips > 0; --flips) b[random() % b.size()] ^= uint8_t(1 << (random() % 8));
      if (round % 3 == 0) b.resize(random() % b.size());
    }
    uint8_t header[92], page[14], geometry[22], record8[8];
    K3s_ReadChartBytes(b.data(), int64_t(b.size()), header, page, geometry, record8);
  }
}

class K3sSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"/spool", "/data", "/ini"}) std::filesystem::create_directories(root_.dir() + dir);
    // The tests then find files written under data, so this entry is where the data directory for
    // "C:\\data" paths comes from.
    ASSERT_TRUE(WritePrivateProfileString("QUZKORBASE", "KEI3S", "C:\\data", "C:\\ini\\QUZOS2.INI"));
  }
  // Names on disk are UTF-8; the literals of this file are CP932.
  static std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
  void Write(const std::string& rel, const Bytes& bytes) const {
    std::ofstream(root_.dir() + "/" + rel, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  Bytes Read(const std::string& rel) const {
    std::ifstream in(root_.dir() + "/" + rel, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A received long record in the spool folder: title, paper and table paths.
  void WriteReceived(const std::string& sheet_name, const Bytes& paper) {
    Write("spool/J.T0", Title(sheet_name));
    Write("spool/J.0", paper);
    Write("spool/J.1", Bytes(20, 'r'));
    ASSERT_EQ(PutK3sKeiRec("C:\\spool\\J.001", k3stest::ReceivedLongRecord().data()), 1);
  }
  // The new-form signature, then padding up to 40 bytes.
  static Bytes NewPaper() {
    Bytes b = {'@', '@', '@', '2', 0};
    b.resize(40, 'n');
    return b;
  }
  tftest::ScratchRoot root_{"vek-k3s-test"};
};

// Chart kind 6 gives paper 2 and orientation 2. The short record reaches its title through T.T0.
// Without the table the listing fails with the information emptied, and stdout is captured because
// the open failure prints.
TEST_F(K3sSheetTest, ListInfoOfEitherForm) {
  WriteReceived("TAB", Bytes(8, 'o'));
  Bytes chart = Chart(6);
  Write(Utf8(u8"data/TAB.表"), chart);
  K3sListInfo info;
  ASSERT_EQ(GetK3sListInfo("C:\\spool\\J.001", &info), 1);
  EXPECT_STREQ(info.name, "CALC");
  EXPECT_EQ(int{info.paper_kind}, 2);
  EXPECT_EQ(int{info.orientation}, 2);
  EXPECT_EQ(int{info.valid}, 1);

  Bytes short_record(kK3sShortSize, 0);
  short_record[13] = 5;
  std::memcpy(&short_record[14], "SHORT", 5);
  short_record[kK3sShortEntries] = 4;
  std::memcpy(&short_record[kK3sShortEntries + 1], "T.T0", 4);
  Write("spool/S.001", short_record);
  Write("spool/T.T0", Title("TAB"));
  ASSERT_EQ(GetK3sListInfo("C:\\spool\\S.001", &info), 1);
  EXPECT_STREQ(info.name, "SHORT");

  std::filesystem::remove(root_.dir() + Utf8(u8"/data/TAB.表"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(GetK3sListInfo("C:\\spool\\J.001", &info), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(int{info.paper_kind}, -1);
  EXPECT_STREQ(info.name, "");
}

// n 4 is related path 2 and raises the count from 1 to 3, while related path 0 keeps its title
// path. n 28 and an 81-byte name are rejected.
TEST_F(K3sSheetTest, CompanionNamesGoIntoTheirReferences) {
  WriteReceived("TAB", Bytes(8, 'o'));
  EXPECT_EQ(K3sFileNameChange(0, "C:\\spool\\J.001", "C:\\spool\\N.0"), 1);
  EXPECT_EQ(K3sFileNameChange(1, "C:\\spool\\J.001", "C:\\spool\\N.1"), 1);
  EXPECT_EQ(K3sFileNameChange(4, "C:\\spool\\J.001", "C:\\spool\\N.4"), 1);
  EXPECT_EQ(K3sFileNameChange(28, "C:\\spool\\J.001", "C:\\spool\\N.28"), 0);
  EXPECT_EQ(K3sFileNameChange(3, "C:\\spool\\J.001", std::string(81, 'x').c_str()), 0);
  Bytes record(kK3sLongSize);
  ASSERT_EQ(GetK3sHeadRec("C:\\spool\\J.001", record.data()), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(&record[kK3sLongPaper]), "C:\\spool\\N.0");
  EXPECT_STREQ(reinterpret_cast<char*>(&record[kK3sLongTable]), "C:\\spool\\N.1");
  EXPECT_STREQ(K3s_RelatedPath(record.data(), 2), "C:\\spool\\N.4");
  EXPECT_STREQ(K3s_RelatedPath(record.data(), 0), "C:\\spool\\J.T0");
  EXPECT_EQ(record[kK3sLongCount], 3);
}

TEST_F(K3sSheetTest, FixupCopiesOnlyANewLocalPaperOfAPlainName) {
  Write(Utf8(u8"data/TAB.紙"), NewPaper());
  Write(Utf8(u8"data/TAB.表"), Bytes(30, 't'));
  struct Case {
    std::string name;
    Bytes received;
    bool copied;
  };
  // Only the plain name with an old-form received paper is copied. The name "NONE" has no local
  // paper.
  const Case cases[] = {
      {"TAB", Bytes(8, 'o'), true},
      {"TAB", NewPaper(), false},  // a received new-form paper stays
      {"..\\data\\TAB", Bytes(8, 'o'), false},
      {"x/TAB", Bytes(8, 'o'), false},
      {"NONE", Bytes(8, 'o'), false},
  };
  for (const Case& c : cases) {
    WriteReceived(c.name, c.received);
    Bytes record(kK3sLongSize);
    ASSERT_EQ(GetK3sHeadRec("C:\\spool\\J.001", record.data()), 1);
    EXPECT_EQ(K3s_ReceiveFixup(record.data()), c.copied ? 1 : 0) << c.name;
    // J.0 becomes the local new paper only when copied; otherwise it stays as received.
    EXPECT_EQ(Read("spool/J.0"), c.copied ? NewPaper() : c.received) << c.name;
  }
}

TEST_F(K3sSheetTest, TitleWrittenBackOnlyAfterARead) {
  WriteReceived("TAB", Bytes(8, 'o'));
  Bytes bad = Title("TAB", "XXXX");
  Write("spool/J.T0", bad);
  Bytes block(kK3sSettingsBlockSize, 0x11);
  // A title with another signature gives 0, and the title file is left byte for byte.
  EXPECT_EQ(K3s_TitleIntoSheet("C:\\spool\\J.001", block.data()), 0);
  EXPECT_EQ(Read("spool/J.T0"), bad);
  Write("spool/J.T0", Title("TAB"));
  Bytes good(kK3sSettingsBlockSize, 0);
  EXPECT_EQ(K3s_TitleIntoSheet("C:\\spool\\J.001", good.data()), 1);
}

}  // namespace
