/*
 * Appends every record held in a packed image block to a RecList. The block opens with a tag and
 * four little-endian 32-bit fields: table offset, table size, data offset and data size. The table
 * holds one 4-byte length per record, and the records lie back to back from the data offset. Both
 * ranges and the sum of the lengths are checked before anything is appended, and the list's growth
 * steps are raised for the appends and then restored.
 */
#include "spooler/reclist_image.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Testing offset first keeps length - offset from wrapping; offset 24, size 8 and length 32 pass
// because 8 <= 8.
bool RangeInside(uint64_t offset, uint64_t size, uint64_t length) {
  return offset <= length && size <= length - offset;
}

// The sum is taken in 64 bits and capped at INT32_MAX, so a huge record count cannot wrap the
// step.
int32_t RaisedStep(int32_t step, uint64_t by) {
  return static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(step) + by, INT32_MAX));
}

}  // namespace

int RecList_AppendImage(RecList* list, const void* image, size_t length) {
  if (!RecList_IsValid(list)) return kRecListImageErrList;
  if (!image) return kRecListImageErrNoBlock;
  const auto* block = static_cast<const uint8_t*>(image);
  if (length < kRecListImageHeader || ReadU32(block) != kRecListImageTag) return kRecListImageErrBad;

  const uint32_t table_offset = ReadU32(block + 8);
  const uint32_t table_size = ReadU32(block + 12);
  const uint32_t data_offset = ReadU32(block + 16);
  const uint32_t data_size = ReadU32(block + 20);
  if (table_size % 4 != 0 || !RangeInside(table_offset, table_size, length) ||
      !RangeInside(data_offset, data_size, length)) {
    return kRecListImageErrBad;
  }
  const uint32_t count = table_size / 4;
  const uint8_t* table = block + table_offset;
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i) total += ReadU32(table + 4 * static_cast<size_t>(i));
  // The lengths are summed in 64 bits, so the check holds for any record count; with total at most
  // data_size, every item read below stays inside the data range.
  if (total > data_size) return kRecListImageErrBad;

  // Raised steps make the first append that needs room take it for the
  // whole image at once.
  const int32_t record_step = list->record_step;
  const int32_t byte_step = list->byte_step;
  list->record_step = RaisedStep(record_step, count);
  list->byte_step = RaisedStep(byte_step, total);

  int result = 0;
  const uint8_t* item = block + data_offset;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t item_length = ReadU32(table + 4 * static_cast<size_t>(i));
    result = RecList_Append(list, item, item_length);
    // Records appended before a failure stay in the list, and the failing append's code is
    // returned.
    if (result != 0) break;
    item += item_length;
  }
  list->record_step = record_step;
  list->byte_step = byte_step;
  return result;
}
