/*
 * Tests appending a serialized image to a RecList. The image holds a header of kRecListImageHeader
 * bytes, a table of 32-bit little-endian item lengths, and then the item bytes. MakeImage writes
 * the tag at offset 0, the table offset and size at 8 and 12, and the data offset and size at 16
 * and 20. The tests check that items land after the existing ones in order, that each array grows
 * once, and that a malformed image is refused with nothing appended.
 */
#include "spooler/reclist_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes value little-endian whatever the host order; 0x01020304, for example, becomes 04 03 02
// 01.
void PutU32(std::vector<uint8_t>& block, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// An image of the items: header, length table, then the data.
std::vector<uint8_t> MakeImage(const std::vector<std::string>& items) {
  // For items "ab" and "cde" the table is 8 bytes and the data 5 bytes, and the data starts at
  // kRecListImageHeader + 8.
  size_t table_size = 4 * items.size();
  size_t data_size = 0;
  for (const auto& item : items) data_size += item.size();
  std::vector<uint8_t> block(kRecListImageHeader + table_size + data_size);
  PutU32(block, 0, kRecListImageTag);
  PutU32(block, 8, kRecListImageHeader);
  PutU32(block, 12, static_cast<uint32_t>(table_size));
  PutU32(block, 16, static_cast<uint32_t>(kRecListImageHeader + table_size));
  PutU32(block, 20, static_cast<uint32_t>(data_size));
  size_t at = kRecListImageHeader + table_size;
  for (size_t i = 0; i < items.size(); ++i) {
    PutU32(block, kRecListImageHeader + 4 * i, static_cast<uint32_t>(items[i].size()));
    std::memcpy(block.data() + at, items[i].data(), items[i].size());
    at += items[i].size();
  }
  return block;
}

struct ListDeleter {
  void operator()(RecList* list) const { RecList_Destroy(list); }
};
using ListPtr = std::unique_ptr<RecList, ListDeleter>;

// Asks first for the length with a null buffer, then fetches into a string of that size. Records
// are numbered from 1, so record 1 is "first".
std::string Record(const RecList* list, int n) {
  uint32_t length = 0;
  EXPECT_EQ(RecList_Get(list, n, nullptr, &length), 0);
  std::string out(length, '\0');
  EXPECT_EQ(RecList_Get(list, n, out.data(), nullptr), 0);
  return out;
}

TEST(RecListImageTest, AppendsItemsInOrderGrowingOnce) {
  ListPtr list(RecList_Create());
  ASSERT_TRUE(list);
  ASSERT_EQ(RecList_Append(list.get(), "first", 5), 0);
  std::vector<std::string> items;
  // 1500 items of lengths 0 to 6, empty ones included, then one item of 10000 bytes.
  for (int i = 0; i < 1500; ++i) items.push_back(std::string(static_cast<size_t>(i % 7), char('a' + i % 26)));
  items.push_back(std::string(10000, 'z'));
  auto image = MakeImage(items);

  ASSERT_EQ(RecList_AppendImage(list.get(), image.data(), image.size()), 0);
  EXPECT_EQ(RecList_Count(list.get()), 1 + static_cast<int>(items.size()));
  EXPECT_EQ(Record(list.get(), 1), "first");
  for (size_t i = 0; i < items.size(); ++i) ASSERT_EQ(Record(list.get(), static_cast<int>(i) + 2), items[i]);
  // One growth each: the index to the old step plus the item count, the data
  // by the old step plus the image's data size.
  size_t data_size = 0;
  for (const auto& item : items) data_size += item.size();
  EXPECT_EQ(list->capacity, kRecListDefaultRecordStep + static_cast<int32_t>(items.size()));
  EXPECT_EQ(list->data_capacity, 2 * kRecListDefaultByteStep + static_cast<int32_t>(data_size));
  // The raised steps are put back.
  EXPECT_EQ(list->record_step, kRecListDefaultRecordStep);
  EXPECT_EQ(list->byte_step, kRecListDefaultByteStep);
}

// Each case changes one header field or shortens the block, and every case must give
// kRecListImageErrBad.
TEST(RecListImageTest, RefusesMalformedImages) {
  ListPtr list(RecList_Create());
  ASSERT_TRUE(list);
  const auto good = MakeImage({"ab", "cde"});
  struct Case {
    const char* what;
    int field;  // header field to change, or -1
    uint32_t value;
    size_t length;  // 0: the whole block
  } cases[] = {
      {"short header", -1, 0, kRecListImageHeader - 1},
      {"wrong tag", 0, 0x11111112u, 0},
      {"table beyond the block", 8, 0xFFFFFFF0u, 0},
      {"table size beyond the block", 12, 0x7FFFFFFCu, 0},
      {"table size not a multiple of 4", 12, 7, 0},
      {"data beyond the block", 16, 0xFFFFFFFFu, 0},
      {"data size beyond the block", 20, 0xFFFFFFFFu, 0},
      {"data cut short", -1, 0, good.size() - 1},
  };
  for (const auto& c : cases) {
    // Exactly as long as said, so the sanitizers see any read beyond it.
    std::vector<uint8_t> block(good);
    // A field of -1 leaves the header alone, so only the shortened length applies.
    if (c.field >= 0) PutU32(block, static_cast<size_t>(c.field), c.value);
    // A length of 0 in a case stands for the whole block.
    size_t length = c.length ? c.length : block.size();
    auto exact = std::make_unique<uint8_t[]>(length);
    std::memcpy(exact.get(), block.data(), length);
    EXPECT_EQ(RecList_AppendImage(list.get(), exact.get(), length), kRecListImageErrBad) << c.what;
  }
  // Item lengths that wrap in 32 bits yet pass the data in 64.
  std::vector<uint8_t> wrap = MakeImage({"ab", "cd"});
  // The first length, 0xFFFFFFFF, plus the second, 5, is 4 in 32 bits and so matches the 4 data
  // bytes of "ab" and "cd", while the 64-bit sum far exceeds them.
  PutU32(wrap, kRecListImageHeader, 0xFFFFFFFFu);
  PutU32(wrap, kRecListImageHeader + 4, 5);
  EXPECT_EQ(RecList_AppendImage(list.get(), wrap.data(), wrap.size()), kRecListImageErrBad);
  // After every refused image the list still holds no records.
  EXPECT_EQ(RecList_Count(list.get()), 0);  // nothing half-appended

  EXPECT_EQ(RecList_AppendImage(list.get(), nullptr, 0), kRecListImageErrNoBlock);
  EXPECT_EQ(RecList_AppendImage(nullptr, good.data(), good.size()), kRecListImageErrList);
  // A zeroed list that has only the right magic is still refused as a list.
  RecList fake{};
  fake.magic = kRecListMagic;
  EXPECT_EQ(RecList_AppendImage(&fake, good.data(), good.size()), kRecListImageErrList);
}

// An image with no items passes the checks and leaves the count at 0.
TEST(RecListImageTest, EmptyImageAppendsNothing) {
  ListPtr list(RecList_Create());
  ASSERT_TRUE(list);
  auto image = MakeImage({});
  EXPECT_EQ(RecList_AppendImage(list.get(), image.data(), image.size()), 0);
  EXPECT_EQ(RecList_Count(list.get()), 0);
}

}  // namespace
