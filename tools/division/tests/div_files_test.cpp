// The parameter file and the part list: byte layout, paths that must fit
// their fields, and a part list from outside checked whole before use.
#include "tools/division/div_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolframe/tests/db_test_root.h"

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, which the
// size checks then refuse.
std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Truncates first, so the file holds exactly these n bytes and nothing left from an earlier write.
void Put(const std::string& path, const void* data, size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
}

// The record is zeroed first, so every path ends in zero bytes after its text; strcpy needs each
// text shorter than its field.
DivEndRecord Part(const char* drawing, double w, double h, const char* sheet) {
  DivEndRecord r{};
  std::strcpy(r.drawing, drawing);
  r.width = w;
  r.height = h;
  std::strcpy(r.print_sheet, sheet);
  return r;
}

}  // namespace

// The file is 2870 bytes: the drawing path at 0 and the print sheet path at 100, each in a
// 100-byte field, then the 2570-byte table at 200, then the part list path at 2770 (200 + 2570) up
// to 2870.
TEST(DivFiles, TheParameterFileHoldsThePathsAndTheTableByteForByte) {
  DbTestRoot dir;
  DivTable table{};
  table.length = 1000;
  table.count = 3;
  VekLSeatInf inf;
  ASSERT_TRUE(VekLSeatInf_Make(&inf, "/t/LONG.DRW", "/t/LONG.PS", table, "/t/LONG.END"));
  const std::string path = dir.dir() + "/VEKLSEAT.INF";
  ASSERT_EQ(VekLSeatInf_Write(path, inf), 0);
  const std::vector<uint8_t> bytes = Bytes(path);
  ASSERT_EQ(bytes.size(), 2870u);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data()), "/t/LONG.DRW");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 100), "/t/LONG.PS");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 2770), "/t/LONG.END");
  EXPECT_EQ(std::memcmp(bytes.data() + 200, &table, sizeof table), 0);
  VekLSeatInf back;
  // The read returns an empty string on success and an error text otherwise.
  EXPECT_EQ(VekLSeatInf_Read(path, &back), "");
  // The record read back matches the one written in every byte, padding of the fields included.
  EXPECT_EQ(std::memcmp(&back, &inf, sizeof inf), 0);

  // Short by one byte, or a path filling its whole field, is refused.
  Put(path, &inf, sizeof inf - 1);
  EXPECT_NE(VekLSeatInf_Read(path, &back), "");
  // Filling the print sheet field with 'A' leaves it with no zero byte to end the path.
  VekLSeatInf full = inf;
  std::memset(full.print_sheet, 'A', sizeof full.print_sheet);
  Put(path, &full, sizeof full);
  EXPECT_NE(VekLSeatInf_Read(path, &back), "");
  // A folder in the file's place cannot be written.
  EXPECT_EQ(VekLSeatInf_Write(dir.dir(), inf), -1);
}

// A 100-byte field holds at most 99 characters plus the ending zero byte, so 100 characters are
// refused in any of the three fields.
TEST(DivFiles, APathMustFitItsFieldWithItsEnd) {
  DivTable table{};
  VekLSeatInf inf;
  const std::string fits(99, 'a'), too_long(100, 'a');
  EXPECT_TRUE(VekLSeatInf_Make(&inf, fits, "p", table, "e"));
  EXPECT_FALSE(VekLSeatInf_Make(&inf, too_long, "p", table, "e"));
  EXPECT_FALSE(VekLSeatInf_Make(&inf, "d", too_long, table, "e"));
  EXPECT_FALSE(VekLSeatInf_Make(&inf, "d", "p", table, too_long));
}

// Each part record is 249 bytes, so three parts make 747 bytes.
TEST(DivFiles, APartListIsReadOnlyWhole) {
  DbTestRoot dir;
  const std::string path = dir.dir() + "/LONG.END";
  const std::vector<DivEndRecord> parts{Part("/t/A_P01.001", 250, 500, "/t/A_P01.PS"),
                                        Part("/t/A_P02.001", 250, 500, "/t/A_P02.PS"),
                                        Part("/t/A_P03.001", 500, 500, "/t/A_P03.PS")};
  ASSERT_EQ(DivEnd_Write(path, parts), "");
  EXPECT_EQ(Bytes(path).size(), 3u * 249);
  std::vector<DivEndRecord> back;
  ASSERT_EQ(DivEnd_Read(path, &back), "");
  ASSERT_EQ(back.size(), 3u);
  EXPECT_STREQ(back[2].drawing, "/t/A_P03.001");
  // The unary plus reads the packed field by value, so no reference to it is bound.
  EXPECT_EQ(+back[2].width, 500);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // 748 bytes: three whole records and one stray byte, a length that is not a multiple of 249.
  std::vector<uint8_t> odd(3 * 249 + 1, 0);
  std::memcpy(odd.data(), parts.data(), 3 * 249);
  std::vector<DivEndRecord> no_end = parts;
  std::memset(no_end[1].drawing, 'x', sizeof no_end[1].drawing);
  std::vector<DivEndRecord> no_sheet_end = parts;
  std::memset(no_sheet_end[2].print_sheet, 'y', sizeof no_sheet_end[2].print_sheet);
  auto raw = [](const std::vector<DivEndRecord>& r) {
    const auto* p = reinterpret_cast<const uint8_t*>(r.data());
    return std::vector<uint8_t>(p, p + r.size() * sizeof(DivEndRecord));
  };
  for (const Case& c : {Case{"3 x 249 + 1 bytes", odd}, Case{"drawing path without its end", raw(no_end)},
                        Case{"print sheet path without its end", raw(no_sheet_end)}}) {
    Put(path, c.bytes.data(), c.bytes.size());
    // The output starts with one record, so the emptiness check shows that a refused read clears
    // it rather than leaving old contents.
    back.assign(1, DivEndRecord{});
    EXPECT_NE(DivEnd_Read(path, &back), "") << c.name;
    EXPECT_TRUE(back.empty()) << c.name;
  }
  EXPECT_NE(DivEnd_Read(dir.dir() + "/NONE.END", &back), "");
}
