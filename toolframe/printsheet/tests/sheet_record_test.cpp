// Sheet records and their links: the texts stay within their fields, link
// bytes never lead anywhere, and VekSheet_Next walks a job's records and a
// tool's frame block alike.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "toolframe/printsheet/sheet_job.h"
#include "toolframe/printsheet/sheet_links.h"
#include "toolframe/printsheet/sheet_record.h"

TEST(SheetRecord, TextsAreReadWithinTheirFields) {
  VekSheetRecord record;
  // With 'A' in every byte, neither text field holds a zero.
  std::memset(&record, 'A', sizeof record);  // no zero anywhere
  char out[200];
  // All 81 field bytes come back, and out gets its own terminating zero.
  EXPECT_EQ(VekSheet_DrawingPath(&record, out, sizeof out), 81u);
  EXPECT_EQ(std::strlen(out), 81u);
  EXPECT_EQ(VekSheet_SheetName(&record, out, sizeof out), 35u);
  // A double-byte character across the output's end is left out whole.
  record.sheet_name[0] = 'x';
  record.sheet_name[1] = '\x95';
  record.sheet_name[2] = '\x5c';
  // An out of 3 leaves room for two bytes; x plus the lead byte would split the character, so only
  // 1 byte is returned.
  EXPECT_EQ(VekSheet_SheetName(&record, out, 3), 1u);
  EXPECT_STREQ(out, "x");

  VekSheet_SetSheetName(&record, "0123456789012345678901234567890123456789");
  // The 40-character name is stored as 34 bytes plus the zero in the 35-byte field.
  EXPECT_EQ(VekSheet_SheetName(&record, out, sizeof out), 34u);
}

TEST(SheetRecord, FieldsAtTheirOffsets) {
  VekSheetRecord record;
  std::memset(&record, 0, sizeof record);
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  const int32_t mid = 8551;
  std::memcpy(bytes + 1694, &mid, 4);
  const uint16_t kind = 9;
  std::memcpy(bytes + 1918, &kind, 2);
  // The origin is read signed, so the stored byte 0xFD comes back as -3.
  bytes[2948] = static_cast<uint8_t>(-3);
  EXPECT_EQ(VekSheet_MachineId(&record), 8551);
  EXPECT_EQ(VekSheet_Kind(&record), 9);
  EXPECT_EQ(VekSheet_Origin(&record), -3);
  VekSheet_SetReceivedBytes(&record, 0x01020304u);
  uint32_t stored;
  std::memcpy(&stored, bytes + 1557, 4);
  EXPECT_EQ(stored, 0x01020304u);
  // Totals beyond 32 bits are stored as the largest 32-bit value; smaller ones are stored as they
  // are.
  EXPECT_EQ(VekSheetJob_StoredTotal(uint64_t{1} << 40), 0xFFFFFFFFu);
  EXPECT_EQ(VekSheetJob_StoredTotal(12345), 12345u);
}

TEST(SheetLinks, NextWalksAJobAndAFrameBlockAlike) {
  VekSheetJob job;
  std::vector<VekSheetRecord*> sheets;
  for (int i = 0; i < 3; ++i) sheets.push_back(job.AddSheet());
  std::vector<VekSheetRecord> block(3);
  std::memset(block.data(), 0, block.size() * sizeof(VekSheetRecord));
  // A frame block is a plain array of records linked in place.
  VekSheet_LinkBlock(block.data(), 3);

  auto walk = [](VekSheetRecord* first) {
    std::vector<VekSheetRecord*> seen;
    // The cap of 10 keeps a chain that loops from hanging the test.
    for (VekSheetRecord* r = first; r && seen.size() < 10; r = VekSheet_Next(r)) seen.push_back(r);
    return seen;
  };
  EXPECT_EQ(walk(job.First()), sheets);
  EXPECT_EQ(walk(&block[0]), (std::vector<VekSheetRecord*>{&block[0], &block[1], &block[2]}));
  EXPECT_EQ(VekSheet_Next(&block[1]), &block[2]);
  // A pointer inside a block record is no record.
  EXPECT_EQ(VekSheet_Next(reinterpret_cast<VekSheetRecord*>(
                reinterpret_cast<char*>(&block[0]) + 4)),
            nullptr);

  // After unlinking, the walk ends at the first record.
  VekSheet_UnlinkBlock(block.data());
  EXPECT_EQ(VekSheet_Next(&block[0]), nullptr);
  // Job records keep zero link bytes even while they are linked.
  for (VekSheetRecord* s : sheets) {
    uint8_t link[4];
    std::memcpy(link, s->link, 4);
    EXPECT_EQ(link[0] | link[1] | link[2] | link[3], 0);
  }
}

TEST(SheetLinks, StoredLinkBytesNeverLeadAnywhere) {
  VekSheetRecord record;
  std::memset(&record, 0, sizeof record);
  VekSheetRecord* bogus = &record;
  // Writes the record's own address into its link bytes.
  std::memcpy(record.link, &bogus, 4);  // what an old file may hold
  VekSheetJob job;
  // AddSheet stores a copy whose link bytes are cleared and which has no next record.
  VekSheetRecord* copy = job.AddSheet(record);
  EXPECT_EQ(VekSheet_Next(copy), nullptr);
  EXPECT_EQ(copy->link[0] | copy->link[1] | copy->link[2] | copy->link[3], 0);
  EXPECT_EQ(VekSheet_Next(&record), nullptr);
}

TEST(SheetLinks, AFreedJobLeavesNoLinks) {
  VekSheetRecord* first;
  {
    VekSheetJob job;
    first = job.AddSheet();
    job.AddSheet();
    ASSERT_NE(VekSheet_Next(first), nullptr);
  }
  EXPECT_EQ(VekSheet_Next(first), nullptr);  // address only compared, never read
}
