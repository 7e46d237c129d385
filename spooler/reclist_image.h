// Appending a whole record-list image (a block read from a file or a
// resource) to a record list.
//
// Image layout, little-endian u32 fields: 0 tag 0x11111115; 4 not read;
// 8 offset of the length table; 12 byte size of the length table (one u32
// length per item); 16 offset of the item data; 20 byte size of the item
// data. Items lie back to back in the data in the table's order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drawlib/reclist.h"

constexpr uint32_t kRecListImageTag = 0x11111115u;
constexpr size_t kRecListImageHeader = 24;

constexpr int kRecListImageErrList = -9805;
constexpr int kRecListImageErrNoBlock = -9806;
// Wrong tag, or a block that does not hold what its header says: shorter
// than the header, a table or data range outside the block, a table size
// that is not a multiple of 4, item lengths beyond the data.
constexpr int kRecListImageErrBad = -9807;

// Appends every item of the image (`length` bytes) in order; the list grows
// at most once. 0; the codes above; else the first append's failure (the
// items before it stay appended).
int RecList_AppendImage(RecList* list, const void* image, size_t length);
