/*
 * Google tests for reading and converting the calculation-sheet record and title files, and for
 * the comma-splitting and drive-directory helpers. K3sFilesTest makes calc and ini folders under a
 * temporary root. It writes files there by native path, while the code under test is handed the
 * path "C:\calc\<name>" for the same file; the data-folder settings go to "C:\ini\QUZOS2.INI". The
 * record tests check that every string stays inside its field for random, damaged and overlong
 * input. Standard output is captured wherever ReadK3sFile would print an error line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/ini.h"
#include "toolframe/tests/temp_root.h"
#include "tools/k3s/k3s_files.h"
#include "toolframe/path_drive_dir.h"
#include "toolframe/str_split_comma.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class K3sFilesTest : public ::testing::Test {
 protected:
  // Both folders must exist before any test writes a file or a setting.
  void SetUp() override {
    std::filesystem::create_directories(root_.dir() + "/calc");
    std::filesystem::create_directories(root_.dir() + "/ini");
  }
  std::string Native(const std::string& name) const { return root_.dir() + "/calc/" + name; }
  static std::string Suite(const std::string& name) { return "C:\\calc\\" + name; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(Native(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::vector<uint8_t> Read(const std::string& name) const {
    std::ifstream in(Native(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The on-disk form: a length byte, then the text, with no terminator.
  static void PString(std::vector<uint8_t>& bytes, int offset, const std::string& text) {
    bytes[offset] = static_cast<uint8_t>(text.size());
    std::memcpy(bytes.data() + offset + 1, text.data(), text.size());
  }
  // A short-form record naming the title file and further entries.
  std::vector<uint8_t> ShortRecord(const std::vector<std::string>& entries) const {
    // Everything after the names and entries stays zero, so the conversion's entry loop stops at
    // the first empty 16-byte slot.
    std::vector<uint8_t> bytes(kK3sShortSize, 0);
    PString(bytes, 0, "SECOND");
    PString(bytes, 13, "NAME");
    for (size_t i = 0; i < entries.size(); ++i) PString(bytes, kK3sShortEntries + 16 * int(i), entries[i]);
    return bytes;
  }
  // Writes a 19-byte header and a zeroed 258-byte title record. A 15-byte name fills its field
  // with no zero after it.
  void WriteTitle(const std::string& name, const std::string& head_name, const char* signature = "S@*2") const {
    std::vector<uint8_t> bytes(kK3sTitleHeadSize + kK3sTitleRecSize, 0);
    std::memcpy(bytes.data(), signature, 4);
    std::memcpy(bytes.data() + 4, head_name.data(), std::min<size_t>(head_name.size(), 15));
    Write(name, bytes);
  }
  void SetDataDir(const char* section, const char* value) {
    // An ASSERT inside this void helper ends only the helper, and the test goes on.
    ASSERT_TRUE(WritePrivateProfileString(section, "KEI3S", value, "C:\\ini\\QUZOS2.INI"));
  }

  TempRoot root_;
};

// Records of either size with random bytes, and valid ones with bits flipped:
// a record read is accepted only with every text ending inside its field and
// at most 26 related paths, and it converts back and forth within the record.
TEST_F(K3sFilesTest, RandomRecordsStayInTheirFields) {
  // A fixed seed makes a failing round reproducible. VEK_FUZZ_ROUNDS changes the number of rounds.
  std::mt19937 random(5125);
  const int rounds = std::getenv("VEK_FUZZ_ROUNDS") ? std::atoi(std::getenv("VEK_FUZZ_ROUNDS")) : 400;
  const std::pair<int, int> texts[] = {{kK3sLongName, 21}, {kK3sLongName2, 21}, {kK3sLongText46, 97},
                                       {kK3sLongText143, 81}, {kK3sLongPaper, kK3sPathSize},
                                       {kK3sLongTable, kK3sPathSize}};
  CaptureStdout();
  for (int round = 0; round < rounds; ++round) {
    std::vector<uint8_t> bytes;
    // Even rounds use random bytes, long when round % 4 is 0 and short otherwise; every eighth
    // round sets a count below 30, so both accepted and refused counts occur. Odd rounds flip 1 to
    // 8 bits of a valid short record.
    if (round % 2 == 0) {
      bytes.resize(round % 4 == 0 ? kK3sLongSize : kK3sShortSize);
      for (auto& b : bytes) b = static_cast<uint8_t>(random());
      if (round % 8 == 0) bytes[kK3sLongCount] = random() % 30, bytes[kK3sLongCount + 1] = 0;
    } else {
      bytes = ShortRecord({"TITLE.T0", "A.R1", "B.R2"});
      for (int flips = 1 + random() % 8; flips > 0; --flips) bytes[random() % bytes.size()] ^= uint8_t(1 << (random() % 8));
    }
    Write("random.k3s", bytes);
    std::vector<uint8_t> record(kK3sLongSize);
    // A refused record is skipped; only an accepted one must keep the invariants below.
    if (!GetK3sHeadRec(Suite("random.k3s").c_str(), record.data())) continue;
    uint16_t count = 0;
    std::memcpy(&count, &record[kK3sLongCount], 2);
    ASSERT_LE(count, kK3sMaxPaths) << "round " << round;
    for (auto [offset, size] : texts)
      ASSERT_LT(strnlen(reinterpret_cast<char*>(&record[offset]), size), size_t(size)) << "round " << round;
    for (int k = 0; k < count; ++k)
      ASSERT_LT(strnlen(K3s_RelatedPath(record.data(), k), kK3sPathSize), size_t(kK3sPathSize)) << "round " << round;
    // Converting to the length-prefixed form and back must both be accepted within the same
    // record.
    ASSERT_EQ(K3sRecStrConv(0, record.data()), 1);
    ASSERT_EQ(K3sRecStrConv(1, record.data()), 1);
  }
  GetCapturedStdout();
}

TEST(K3sStrings, LengthPrefixedToTerminatedStaysInItsField) {
  struct Case {
    std::string bytes;  // field contents, length byte first
    size_t field;
    std::string expect;
  };
  // The second case caps a length byte of 255 at 10 bytes. In the third the tenth byte is a lead
  // byte whose trail would fall outside the 11-byte field, so only 9 bytes stay.
  const Case cases[] = {
      {"\x03" "abc", 11, "abc"},
      {"\xFF" "abcdefghijklmn", 11, "abcdefghij"},   // a lying length byte is cut to the field
      {"\x0A" "abcdefghi\x95\x5C", 11, "abcdefghi"},  // never half of "表"
      {std::string(1, '\0'), 11, ""},
  };
  for (const Case& c : cases) {
    // Eight guard bytes past the field reveal any write beyond it.
    std::vector<char> field(c.field + 8, 'Z');
    std::memcpy(field.data(), c.bytes.data(), std::min(c.bytes.size(), c.field));
    K3sPStrConv(1, field.data(), c.field);
    EXPECT_EQ(std::string(field.data()), c.expect);
    EXPECT_EQ(field[c.field], 'Z') << "wrote past the field";
  }
}

TEST(K3sStrings, TerminatedToLengthPrefixedRoundTrips) {
  char field[81] = {};
  // 80 bytes and a zero is the longest text an 81-byte field holds, and its length byte reads 80.
  std::memset(field, 'x', 80);  // 80 bytes and the terminator: the field full
  K3sPStrConv(0, field, sizeof field);
  EXPECT_EQ(static_cast<uint8_t>(field[0]), 80);
  K3sPStrConv(1, field, sizeof field);
  EXPECT_EQ(std::string(field), std::string(80, 'x'));
  // An unterminated field loses its last byte rather than running on.
  char full[11];
  std::memset(full, 'y', sizeof full);
  // Without a zero the field length is 11, which is cut to 10 so the length byte fits.
  K3sPStrConv(0, full, sizeof full);
  EXPECT_EQ(static_cast<uint8_t>(full[0]), 10);
}

TEST(K3sStrings, RecordWithTooManyPathsIsRefusedUntouched) {
  std::vector<uint8_t> record(kK3sLongSize, 0);
  record[kK3sLongName] = 3;
  std::memcpy(&record[kK3sLongName + 1], "abc", 3);
  uint16_t count = 27;
  std::memcpy(&record[kK3sLongCount], &count, 2);
  std::vector<uint8_t> before = record;
  // A count of 27 is refused before any string is converted.
  EXPECT_EQ(K3sRecStrConv(1, record.data()), 0);
  EXPECT_EQ(record, before);
  count = 26;
  std::memcpy(&record[kK3sLongCount], &count, 2);
  for (int k = 0; k < 26; ++k) {  // every path claims its whole field and more
    // Each length byte of 200 is cut to 80, the field size less one.
    record[kK3sLongPaths + 81 * k] = 200;
    std::memset(&record[kK3sLongPaths + 81 * k + 1], 'q', 80);
  }
  // The 81 'p' bytes run up to the table field; reading zero-ends them at byte 80.
  std::memset(&record[kK3sLongPaper], 'p', 81);                      // paper path unterminated
  EXPECT_EQ(K3sRecStrConv(1, record.data()), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(&record[kK3sLongName]), "abc");
  EXPECT_EQ(strlen(K3s_RelatedPath(record.data(), 25)), 80u);
  EXPECT_EQ(strlen(reinterpret_cast<char*>(&record[kK3sLongPaper])), 80u);
}

TEST_F(K3sFilesTest, OnlyTheTwoSizesAreRecordFiles) {
  for (int size : {3071, 3072, 3073, 511, 512, 0}) {
    Write("size.k3s", std::vector<uint8_t>(size, 0));
    int kind = -1, flag = 0;
    int expect_kind = size == 3072 ? 1 : size == 512 ? 2 : -1;
    EXPECT_EQ(GetK3sFileKind(Suite("size.k3s").c_str(), &kind, &flag), expect_kind > 0 ? 1 : 0) << size;
    // kind stays -1 when the size is refused, since it is written only on success.
    EXPECT_EQ(kind, expect_kind) << size;
  }
  CaptureStdout();
  std::vector<uint8_t> record(kK3sLongSize, 0xAA);
  // The last loop round left size.k3s empty, so the kind check fails, yet the record has already
  // been zeroed.
  EXPECT_EQ(GetK3sHeadRec(Suite("size.k3s").c_str(), record.data()), 0);
  EXPECT_EQ(record, std::vector<uint8_t>(kK3sLongSize, 0)) << "the record is cleared first";
  EXPECT_EQ(ReadK3sFile(Suite("missing.k3s").c_str(), record.data(), 10), 0);
  // Only the missing file prints; the size refusal above printed nothing.
  EXPECT_EQ(GetCapturedStdout(), "     ファイルの有無 Error\n");
}

TEST_F(K3sFilesTest, ShortFormBecomesLongWithPathsBesideTheFile) {
  // A data folder containing a blank.
  SetDataDir("QUZKORBASE", "C:\\data dir");
  Write("sheet.k3s", ShortRecord({"TITLE.T", "A.1", "B.2", "C.3", "D.4"}));
  WriteTitle("TITLE.T", "TAB LE 1");
  std::vector<uint8_t> record(kK3sLongSize);
  // A 512-byte file runs through ReadK3sShortRec and K3sShortToLong with form 0, so the strings
  // end up zero-terminated.
  ASSERT_EQ(GetK3sHeadRec(Suite("sheet.k3s").c_str(), record.data()), 1);
  uint16_t count = 0;
  std::memcpy(&count, &record[kK3sLongCount], 2);
  // One path per entry, each prefixed with the folder of sheet.k3s.
  EXPECT_EQ(count, 5);
  EXPECT_STREQ(K3s_RelatedPath(record.data(), 0), "C:\\calc\\TITLE.T");
  EXPECT_STREQ(K3s_RelatedPath(record.data(), 4), "C:\\calc\\D.4");
  EXPECT_STREQ(reinterpret_cast<char*>(&record[kK3sLongName]), "NAME");
  EXPECT_STREQ(reinterpret_cast<char*>(&record[kK3sLongName2]), "SECOND");
  // The name loses its blanks, the data folder keeps them.
  EXPECT_STREQ(reinterpret_cast<char*>(&record[kK3sLongPaper]), "C:\\data dir\\TABLE1.紙");
  // The paper and table names come from the title file's header name, not from the record's names.
  EXPECT_STREQ(reinterpret_cast<char*>(&record[kK3sLongTable]), "C:\\data dir\\TABLE1.表");
  EXPECT_EQ(record[kK3sLongConverted], 1);
}

// A data folder too deep for the field (the current folder of a program
// started deep down, when the settings name none) leaves the paper and table
// names empty; the sheet is still read.
TEST_F(K3sFilesTest, ADataFolderPastTheFieldLeavesThePaperAndTableEmpty) {
  // The folder alone is 83 bytes, already past the 80 a path field holds.
  const std::string deep = "C:\\" + std::string(80, 'd');
  SetDataDir("QUZKORBASE", deep.c_str());
  Write("sheet.k3s", ShortRecord({"TITLE.T", "A.1"}));
  WriteTitle("TITLE.T", "TABLE1");
  std::vector<uint8_t> record(kK3sLongSize);
  ASSERT_EQ(GetK3sHeadRec(Suite("sheet.k3s").c_str(), record.data()), 1);
  EXPECT_STREQ(K3s_RelatedPath(record.data(), 0), "C:\\calc\\TITLE.T");
  EXPECT_STREQ(K3s_RelatedPath(record.data(), 1), "C:\\calc\\A.1");
  EXPECT_EQ(std::vector<uint8_t>(&record[kK3sLongPaper], &record[kK3sLongPaper] + kK3sPathSize),
            std::vector<uint8_t>(kK3sPathSize, 0));
  EXPECT_EQ(std::vector<uint8_t>(&record[kK3sLongTable], &record[kK3sLongTable] + kK3sPathSize),
            std::vector<uint8_t>(kK3sPathSize, 0));
}

TEST_F(K3sFilesTest, PathsPastTheFieldFailTheConversion) {
  // Here "C:\calc\" and 70 'd' and "\" make 79 bytes. Even the title entry gives 86, so the first
  // related path fails the conversion.
  std::string deep = "calc/" + std::string(70, 'd');
  std::filesystem::create_directories(root_.dir() + "/" + deep);
  std::string path = "C:\\calc\\" + std::string(70, 'd') + "\\sheet.k3s";
  std::ofstream(root_.dir() + "/" + deep + "/sheet.k3s", std::ios::binary)
      .write(reinterpret_cast<const char*>(ShortRecord({"TITLE.T", "ABCDEFGHIJKLMNO"}).data()), kK3sShortSize);
  std::vector<uint8_t> record(kK3sLongSize);
  // The title file is missing, and reading it prints an error line.
  CaptureStdout();
  EXPECT_EQ(GetK3sHeadRec(path.c_str(), record.data()), 0);
  GetCapturedStdout();
}

TEST_F(K3sFilesTest, TitleNameOfAFullHeaderIsCopiedBounded) {
  Write("sheet.k3s", ShortRecord({"TITLE.T"}));
  WriteTitle("TITLE.T", "ABCDEFGHIJKLMNO");  // 15 bytes, no terminator
  std::vector<uint8_t> short_record(kK3sShortSize);
  ASSERT_EQ(ReadK3sShortRec(Suite("sheet.k3s").c_str(), short_record.data()), 1);
  char name[32];
  std::memset(name, 'Z', sizeof name);
  ASSERT_EQ(GetK3sTitleName(Suite("sheet.k3s").c_str(), short_record.data(), name), 1);
  // The 15-byte name is read as 14 bytes, the field size less one.
  EXPECT_STREQ(name, "ABCDEFGHIJKLMN");
}

TEST_F(K3sFilesTest, DataDirectoryByKind) {
  SetDataDir("QUZKORBASE", "C:\\kor");
  SetDataDir("QUZCAMBAS", "C:\\cam");
  char dir[260];
  // An empty path with an explicit kind never opens a file. Kind 2 has no section, hence 0.
  EXPECT_EQ(GetK3sDataDir("", 0, dir), 1);
  EXPECT_STREQ(dir, "C:\\kor\\");
  EXPECT_EQ(GetK3sDataDir("", 1, dir), 1);
  EXPECT_STREQ(dir, "C:\\cam\\");
  EXPECT_EQ(GetK3sDataDir("", 2, dir), 0);
  std::vector<uint8_t> record(kK3sLongSize, 0);
  // On a little-endian machine this makes the i16 kind 1, which selects QUZCAMBAS.
  record[0] = 1;
  Write("long.k3s", record);
  EXPECT_EQ(GetK3sDataDir(Suite("long.k3s").c_str(), -1, dir), 1);
  EXPECT_STREQ(dir, "C:\\cam\\");
}

TEST_F(K3sFilesTest, TitleRecordRoundTrip) {
  // The wrong signature makes the first read fail.
  WriteTitle("TITLE.T", "T1", "XXXX");  // a wrong signature is repaired by the write
  std::vector<uint8_t> record(kK3sLongSize, 0);
  std::strcpy(K3s_RelatedPath(record.data(), 0), "C:\\calc\\TITLE.T");
  std::vector<uint8_t> block(kK3sSettingsBlockSize, 0);
  std::vector<uint8_t> out(kK3sSettingsBlockSize, 0x55);
  // The 0x55 fill shows that the failed read still copied block.
  EXPECT_EQ(GetK3sTitleRec(record.data(), block.data(), out.data()), 0);
  EXPECT_EQ(out, block) << "a failed read leaves a plain copy";

  block[241] = 1;
  int16_t first_page = 17, range = 99;
  std::memcpy(&block[221], &first_page, 2);
  // The range at 271 lands in title bytes 30..31, which the read does not copy back.
  std::memcpy(&block[271], &range, 2);
  std::strcpy(reinterpret_cast<char*>(&block[246]), "0123456789");
  // No zero in the 11 bytes, so 10 survive the round trip.
  std::memcpy(&block[257], "ABCDEFGHIJK", 11);  // unterminated: keeps 10 bytes
  std::string title(80, 'T');
  // Block 44 maps to title offset 39, an 81-byte field: 80 'T' bytes and the zero.
  std::memcpy(&block[37 + 7], title.c_str(), 81);
  ASSERT_EQ(PutK3sTitleRec(record.data(), block.data()), 1);
  std::vector<uint8_t> file = Read("TITLE.T");
  // The header name "T1" is kept behind the repaired signature.
  EXPECT_EQ(std::memcmp(file.data(), "S@*2T1", 6), 0);
  EXPECT_EQ(file.size(), 19u + 258u);

  // Read back into the same block, as the spooler does with a sheet record.
  std::vector<uint8_t> same(kK3sSettingsBlockSize, 0);
  // With out_block equal to block the copy is skipped and the fields are merged in place.
  ASSERT_EQ(GetK3sTitleRec(record.data(), same.data(), same.data()), 1);
  int16_t read_first = 0, read_range = 0;
  std::memcpy(&read_first, &same[221], 2);
  std::memcpy(&read_range, &same[271], 2);
  EXPECT_EQ(read_first, 17);
  EXPECT_EQ(read_range, 0) << "the page range is not read back";
  EXPECT_EQ(same[241], 1);
  EXPECT_STREQ(reinterpret_cast<char*>(&same[246]), "0123456789");
  EXPECT_STREQ(reinterpret_cast<char*>(&same[257]), "ABCDEFGHIJ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&same[37 + 7])), title);
}

TEST_F(K3sFilesTest, DamagedTitleLengthsStayInTheirFields) {
  // Every length byte reads 255, far beyond any field.
  std::vector<uint8_t> bytes(kK3sTitleHeadSize + kK3sTitleRecSize, 0xFF);
  std::memcpy(bytes.data(), "S@*2", 4);
  Write("TITLE.T", bytes);
  std::vector<uint8_t> record(kK3sLongSize, 0);
  std::strcpy(K3s_RelatedPath(record.data(), 0), "C:\\calc\\TITLE.T");
  std::vector<uint8_t> block(kK3sSettingsBlockSize, 0);
  ASSERT_EQ(GetK3sTitleRec(record.data(), block.data(), block.data()), 1);
  // Block 246 holds the 11-byte field at title 5, so at most 10 bytes may remain.
  EXPECT_LE(strnlen(reinterpret_cast<char*>(&block[246]), 11), 10u);
  EXPECT_LE(strnlen(reinterpret_cast<char*>(&block[37 + 7]), 81), 80u);
}

TEST(StrSplitCommaNo, SplitsAtTheLastComma) {
  struct Case {
    const char* text;
    size_t size;
    const char* name;
    int number;
    int found;
  };
  // The 4-byte buffer holds 3 bytes and a zero. The second double-byte character would end at byte
  // 4, so only the first stays. Without a comma the result is 0, with the whole text and number 0.
  const Case cases[] = {
      {"WALL,3", 32, "WALL", 3, 1},
      {"A,B,12", 32, "A,B", 12, 1},
      {"NOCOMMA", 32, "NOCOMMA", 0, 0},
      {"表示,7", 32, "表示", 7, 1},
      {"表示,7", 4, "表", 7, 1},  // cut on a character boundary
      {",x", 32, "", 0, 1},
  };
  for (const Case& c : cases) {
    char name[32];
    int number = -1;
    EXPECT_EQ(Str_SplitCommaNo(c.text, name, c.size, &number), c.found) << c.text;
    EXPECT_STREQ(name, c.name) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
  }
}

TEST(PathGetDriveDir, KeepsTheTrailingSeparator) {
  char out[260];
  // Returns 0, and the directory with its separator.
  EXPECT_EQ(Path_GetDriveDir("C:\\a\\表\\b.txt", out, sizeof out), 0);
  EXPECT_STREQ(out, "C:\\a\\表\\");
  char small[4];
  // A buffer too small for "C:\abc\" returns -9230 and leaves out empty.
  EXPECT_EQ(Path_GetDriveDir("C:\\abc\\d", small, sizeof small), -9230);
  EXPECT_STREQ(small, "");
}

}  // namespace
