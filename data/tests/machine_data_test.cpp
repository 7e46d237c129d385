// The demonstration machines' files, checked byte by byte against the
// record layout (offsets worked out from the layout, not from the reader).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/datagen.h"
#include "data/machine_table.h"
#include "drawlib/tests/record_bytes.h"

namespace {

namespace fs = std::filesystem;

using recordbytes::F32;
using recordbytes::I16;
using recordbytes::I32;
using recordbytes::ReadAll;
using recordbytes::U8;

// Generates the machines once per test and reads the index and the four record files whole into
// strings, so the tests can read bytes at computed offsets.
class MachineDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-machines-XXXXXX";
    dir_ = mkdtemp(pattern);
    fs::create_directory(dir_ + "/vek");
    fs::create_directory(dir_ + "/sheets");
    std::string error;
    ASSERT_TRUE(DataGen_Machines(dir_ + "/vek", dir_ + "/sheets", &error)) << error;
    idx_ = ReadAll(dir_ + "/vek/VEKMACHI.IDX");
    com_ = ReadAll(dir_ + "/vek/VEKMACHI.COM");
    prm_ = ReadAll(dir_ + "/vek/VEKMACHI.PRM");
    pen_ = ReadAll(dir_ + "/vek/VEKMACHI.PEN");
    fon_ = ReadAll(dir_ + "/vek/VEKMACHI.FON");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The record number of mid's common record, from the index.
  int Record(int mid) {
    // Index entries are 12 bytes: the int32 mid at 0, then int16 fields from 4. It returns -1 when
    // the mid is not listed. For example, 8030 is the fourth entry, so it is read at offset 36.
    for (size_t at = 0; at + 12 <= idx_.size(); at += 12)
      if (I32(idx_, at) == mid) return I16(idx_, at + 4);
    return -1;
  }

  std::string dir_, idx_, com_, prm_, pen_, fon_;
};

TEST_F(MachineDataTest, SevenMachinesInTableOrder) {
  const int mids[] = {101, 102, 103, 8030, 8651, 12001, 12003};
  // Seven entries of 12 bytes, 84 in all. All four int16 fields of entry i equal i, so machine i's
  // records sit at i*256 in every file.
  ASSERT_EQ(idx_.size(), 7u * 12);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(I32(idx_, i * 12), mids[i]);
    for (int field = 0; field < 4; ++field) EXPECT_EQ(I16(idx_, i * 12 + 4 + field * 2), static_cast<int>(i));
  }
  // Each record file holds 7 records of 256 bytes (1792 bytes). The FON file must be all zero
  // bytes.
  for (const std::string* file : {&com_, &prm_, &pen_, &fon_}) EXPECT_EQ(file->size(), 7u * 256);
  EXPECT_EQ(fon_, std::string(7 * 256, '\0'));
}

TEST_F(MachineDataTest, EveryRecordCarriesItsTableRow) {
  for (const DataGenMachine& m : DataGen_MachineTable()) {
    SCOPED_TRACE(m.mid);
    // The same offset serves COM, PRM and PEN, since the index gives one record number for all of
    // them.
    const size_t at = static_cast<size_t>(Record(m.mid)) * 256;
    EXPECT_EQ(I32(com_, at), m.model);
    // Length-prefixed texts, whole and within their fields.
    EXPECT_EQ(static_cast<size_t>(U8(com_, at + 8)), std::strlen(m.name));
    EXPECT_LE(U8(com_, at + 8), 32);
    EXPECT_EQ(com_.substr(at + 9, U8(com_, at + 8)), m.name);
    EXPECT_LE(U8(com_, at + 41), 10);
    EXPECT_EQ(com_.substr(at + 42, U8(com_, at + 41)), m.short_name);
    EXPECT_EQ(com_.substr(at + 125, U8(com_, at + 124)), m.cut_frame);
    EXPECT_EQ(com_.substr(at + 138, U8(com_, at + 137)), m.roll_frame);
    EXPECT_EQ(U8(com_, at + 52), m.device_class);
    EXPECT_EQ(U8(com_, at + 54), m.connection_kind);
    // Byte +83 is 1 for every machine, whatever its table row.
    EXPECT_EQ(U8(com_, at + 83), 1);
    EXPECT_EQ(U8(com_, at + 84), m.output_kind);
    // PRM holds floats: width at +0, height at +4 and dot pitch at +96. They are compared as
    // floats because the table's doubles are narrowed on writing.
    EXPECT_FLOAT_EQ(F32(prm_, at + 0), static_cast<float>(m.width_mm));
    EXPECT_FLOAT_EQ(F32(prm_, at + 4), static_cast<float>(m.height_mm));
    EXPECT_FLOAT_EQ(F32(prm_, at + 96), static_cast<float>(m.dot_pitch_mm));
    EXPECT_EQ(U8(pen_, at + 0), m.pen_count);
    EXPECT_EQ(U8(pen_, at + 1), m.numbered_stockers);
    EXPECT_EQ(U8(pen_, at + 34), m.uses_pen_no);
    EXPECT_EQ(U8(pen_, at + 35), m.dot_stocker);
  }
}

// The set bytes are bit masks where bit n marks choice n. So 0x02 is choice 1 alone, and 0x3C at
// +77 is codes 2 to 5.
TEST_F(MachineDataTest, PlotterAndRipBits) {
  // Plotter 102: sheet kind 1 only, holders 1, 3, 9, 10, 13 flagged,
  // pencil (9) thickness set at +77 with codes 2..5, feed kind 1.
  size_t at = static_cast<size_t>(Record(102)) * 256;
  EXPECT_EQ(U8(com_, at + 80), 0x02);
  EXPECT_EQ(U8(com_, at + 81), 0);
  for (int flag : {36, 46, 75, 81, 89}) EXPECT_EQ(U8(pen_, at + flag), 1) << flag;
  for (int flag : {41, 51, 92, 120}) EXPECT_EQ(U8(pen_, at + flag), 0) << flag;
  EXPECT_EQ(U8(pen_, at + 77), 0x3C);
  EXPECT_EQ(U8(pen_, at + 79), 0x02);  // pencil colour 1
  EXPECT_EQ(U8(pen_, at + 112), 0x02);
  // Office sheets 1, 2, 4, 9, 10, 12 on 101; ISO holder thickness 1..18.
  at = static_cast<size_t>(Record(101)) * 256;
  // 0x16 sets bits 1, 2 and 4. In the first byte that gives sheets 1, 2 and 4; in the second byte
  // the same bits give 9, 10 and 12.
  EXPECT_EQ(U8(com_, at + 80), 0x16);
  EXPECT_EQ(U8(com_, at + 81), 0x16);
  EXPECT_EQ(U8(pen_, at + 120), 1);
  // 0xFE, 0xFF and 0x07 set bits 1 to 7, 8 to 15 and 16 to 18, which together make 1 to 18.
  EXPECT_EQ(U8(pen_, at + 121), 0xFE);
  EXPECT_EQ(U8(pen_, at + 122), 0xFF);
  EXPECT_EQ(U8(pen_, at + 123), 0x07);
  EXPECT_EQ(U8(pen_, at + 124), 0xFE);  // colours 1..15
  EXPECT_EQ(U8(pen_, at + 125), 0xFF);
  // Roll plotter 103: feed kinds 1 and 2. RIP 8651: materials 1..10.
  EXPECT_EQ(U8(pen_, static_cast<size_t>(Record(103)) * 256 + 112), 0x06);
  at = static_cast<size_t>(Record(8651)) * 256;
  EXPECT_EQ(U8(pen_, at + 113), 0xFE);
  EXPECT_EQ(U8(pen_, at + 114), 0x07);
  EXPECT_EQ(U8(pen_, at + 115), 0);
}

TEST_F(MachineDataTest, ModelsAndCapabilityTable) {
  // DMY_PEN.BIN holds seven pairs of int32 values, 8 bytes each. The second pair (offset 8) maps
  // 102 to 61 and the fifth (offset 32) maps 8651 to 8551, the same numbers as their SERIES keys
  // below.
  const std::string dmy = ReadAll(dir_ + "/sheets/DMY_PEN.BIN");
  ASSERT_EQ(dmy.size(), 7u * 8);
  EXPECT_EQ(I32(dmy, 8), 102);
  EXPECT_EQ(I32(dmy, 12), 61);
  EXPECT_EQ(I32(dmy, 32), 8651);
  EXPECT_EQ(I32(dmy, 36), 8551);
  const std::string table = ReadAll(dir_ + "/vek/DEVINFO.INI");
  // Sections are searched as exact CRLF text, so key order and line endings matter. The 8030
  // section must hold SERIES alone, followed by an empty line.
  EXPECT_NE(table.find("[102]\r\nSERIES=61\r\nPENRAST=1\r\nCOLOR=1\r\n"), std::string::npos) << table;
  EXPECT_NE(table.find("[8030]\r\nSERIES=8021\r\n\r\n"), std::string::npos) << table;
  EXPECT_NE(table.find("[8651]\r\nSERIES=8551\r\nPENRAST=2\r\nCOLOR=1\r\nCOLORMODE=1\r\nUI=2,3,4\r\nRESCOUNT=3\r\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("[12003]\r\nSERIES=8026\r\nPRINTDRIVER=1\r\nCOLOR=1\r\nPRINTER=VEK PDF MAKER\r\n"),
            std::string::npos)
      << table;
}

// Each machine's pen pallet: line n gives colour code n's colour, as the
// plot driver reads it (" %hd %hd %hd %hd"); without the file every pen of
// every sheet printed black.
TEST_F(MachineDataTest, EveryMachineHasAPenPalletOfTheFifteenColourCodes) {
  // Pallets are written to a folder of their own, one file per mid named after it.
  fs::create_directory(dir_ + "/cabinet2");
  std::string error;
  ASSERT_TRUE(DataGen_PenPallets(dir_ + "/cabinet2", &error)) << error;
  for (const DataGenMachine& m : DataGen_MachineTable()) {
    SCOPED_TRACE(m.mid);
    const std::string text = ReadAll(dir_ + "/cabinet2/" + std::to_string(m.mid) + ".CLR");
    std::vector<std::array<short, 4>> lines;
    size_t at = 0;
    // The text is split at each CRLF, and every line must scan as four shorts. Ending with at
    // equal to the size means the file ends with CRLF and has no unterminated line.
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
      std::array<short, 4> v{};
      ASSERT_EQ(std::sscanf(text.substr(at, end - at).c_str(), " %hd %hd %hd %hd", &v[0], &v[1], &v[2], &v[3]), 4);
      lines.push_back(v);
    }
    EXPECT_EQ(at, text.size());
    ASSERT_EQ(lines.size(), 15u);
    // The first number of line n is colour code n, running 1 to 15.
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i][0], static_cast<short>(i + 1));
    EXPECT_EQ(lines[0], (std::array<short, 4>{1, 0, 0, 0}));    // black
    EXPECT_EQ(lines[1], (std::array<short, 4>{2, 0, 0, 255}));  // blue
    EXPECT_EQ(lines[2], (std::array<short, 4>{3, 255, 0, 0}));  // red
  }
}

}  // namespace
