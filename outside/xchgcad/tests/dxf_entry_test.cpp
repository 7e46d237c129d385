// The print-setting entries read out of a DXF file: an entry is handed over
// only when it is whole and of its kind's size, since the conversion stores
// whatever bytes the exchange file holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/xchgcad/dxf_convert.h"
#include "outside/xchgcad/dxf_entry.h"
#include "outside/xchgcad/tests/dxf_writer.h"

namespace {

struct Record {
  std::string key;     // the root dictionary's key
  int64_t count;       // group 90
  std::string bytes;   // the 310 chunks, joined
  bool xrecord = true;
};

std::string Bytes(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + seed) & 0xFF);
  return s;
}

std::string EntriesFile(const std::vector<Record>& records, bool binary) {
  DxfDoc d;
  DxfWriteHead(&d, DxfFileSpec{});
  d.Section("ENTITIES").End().Section("OBJECTS");
  d.S(0, "DICTIONARY").S(5, "C").S(330, "0").S(100, "AcDbDictionary");
  for (size_t i = 0; i < records.size(); ++i) d.S(3, records[i].key).S(i % 2 ? 360 : 350, "1A" + std::to_string(i));
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    d.S(0, r.xrecord ? "XRECORD" : "DICTIONARY").S(5, "1A" + std::to_string(i)).S(330, "C");
    d.I(90, r.count);
    for (size_t at = 0; at < r.bytes.size(); at += 127) d.B(310, r.bytes.substr(at, 127));
  }
  d.End().Eof();
  return binary ? d.Binary(false) : d.Ascii(true);
}

TEST(DxfEntry, OnlyWholeEntriesOfTheirSizeAreHandedOver) {
  const std::vector<Record> records = {
      {"QUZVEK_PRN1", 2048, Bytes(2048, 1)},
      {"QUZVEK_TPRN1", 300, Bytes(300, 2)},
      {"QUZVEK_PRN2", 2000, Bytes(2000, 3)},                 // a short print condition
      {"QUZVEK_PRN3", 2049, Bytes(2049, 4)},                 // a long one
      {"QUZVEK_TPRN2", 300, Bytes(200, 5)},                  // chunks short of the count
      {"QUZVEK_TPRN3", 1, Bytes(2, 6)},                      // chunks beyond it
      {"QUZVEK_TPRN4", (1 << 20) + 1, Bytes((1 << 20) + 1, 7)},  // over 1 MiB
      {"QUZVEK_PRN4", 2048, Bytes(2048, 8), false},          // no XRECORD behind the key
  };
  struct Case {
    const char* entry;
    int code;
  } cases[] = {
      {"QUZVEK_PRN1", kDxfDone},        {"QUZVEK_TPRN1", kDxfDone},     {"QUZVEK_PRN2", kDxfWrongSize},
      {"QUZVEK_PRN3", kDxfWrongSize},   {"QUZVEK_TPRN2", kDxfWrongSize}, {"QUZVEK_TPRN3", kDxfWrongSize},
      {"QUZVEK_TPRN4", kDxfWrongSize},  {"QUZVEK_PRN4", kDxfNothing},   {"QUZVEK_PRN", kDxfNothing},
      {"quzvek_prn1", kDxfNothing},  // keys are matched exactly
  };
  for (bool binary : {false, true}) {
    const std::string file = EntriesFile(records, binary);
    for (const Case& c : cases) {
      std::string data = "untouched", error;
      EXPECT_EQ(Dxf_ReadEntry(file, c.entry, &data, &error), c.code) << c.entry << " binary " << binary;
      if (c.code == kDxfDone) {
        EXPECT_EQ(data, records[c.entry == std::string("QUZVEK_PRN1") ? 0 : 1].bytes) << c.entry;
      } else {
        EXPECT_EQ(data, "untouched") << c.entry;
        EXPECT_FALSE(error.empty()) << c.entry;
      }
    }
  }
}

TEST(DxfEntry, FilesWithoutEntries) {
  DxfDoc r12;
  DxfWriteHead(&r12, DxfSpec("AC1009", ""));
  r12.Section("ENTITIES").End().Eof();
  struct Case {
    std::string bytes;
    int code;
  } cases[] = {
      {r12.Ascii(), kDxfNothing},
      {std::string("AC1032", 6) + std::string(100, '\0'), kDxfForeign},
      {"  0\nSECTION\n  2\nOBJECTS\nABC\n", kDxfMalformed},
      {"", kDxfMalformed},
  };
  for (const Case& c : cases) {
    std::string data, error;
    EXPECT_EQ(Dxf_ReadEntry(c.bytes, "QUZVEK_PRN1", &data, &error), c.code) << c.bytes.substr(0, 20);
    EXPECT_TRUE(data.empty());
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
