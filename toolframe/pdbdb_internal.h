// Shared pieces of the element writers: the header of a new element and the
// append sequence every new element goes through.
#pragma once

#include <cstring>

#include "toolframe/pdbdb.h"

namespace pdbdb {

struct Header {
  uint8_t bytes[kDbHeadSize] = {};
  template <typename T>
  void put(int offset, T value) { std::memcpy(bytes + offset, &value, sizeof value); }
};

// Header fields every writer shares (type, layer by pen, current coordinate
// system, pen); false when the current coordinate system cannot be read.
bool Begin(DBCB* dbcb, Header& h, int16_t type, int16_t pen);

// Append, header, data, advance; *number is the new element's number (-1
// when nothing was written).
int Write(DBCB* dbcb, const Header& h, const void* data, int length, int32_t* number);

}  // namespace pdbdb
