// A checked view of a drawing file image (internal to the library): the
// directory copied out, each section's span, and typed reads of items.
// DrawDb_ValidateImage checks every length, count, offset and item field
// that later reads rely on, so a view that passed it can be read without
// further bounds checks on its spans.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "maker/drawdb/format.h"

struct DrawDbSpan {
  uint32_t offset = 0;
  uint32_t length = 0;
  uint32_t count = 0;
};

struct DrawDbImage {
  const uint8_t* base = nullptr;
  size_t size = 0;
  DrawDbDirectory dir{};
  DrawDbSpan sec[kSecIdMax + 1];

  template <class T>
  T Item(uint32_t id, uint32_t i) const {
    T t;
    std::memcpy(&t, base + sec[id].offset + static_cast<size_t>(i) * sizeof(T), sizeof(T));
    return t;
  }
  uint32_t Count(uint32_t id) const { return sec[id].count; }
  const uint8_t* SectionData(uint32_t id) const { return base + sec[id].offset; }
};

bool DrawDb_ValidateImage(const uint8_t* bytes, size_t size, DrawDbImage* out, std::string* error);

// Binary search of the items of a section sorted by their leading i32
// element number: the first index whose element is >= `element`.
uint32_t DrawDb_LowerBoundByElement(const DrawDbImage& img, uint32_t id, int32_t element);
