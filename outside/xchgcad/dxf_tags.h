// DXF group tags: ASCII and binary DXF read whole into one compact table.
//
// Every count and length is checked as it is read: a value never runs past
// the end of the file, a line is at most 65536 bytes, numbers must parse in
// the C locale and be finite. Text values stay in the file's bytes (the
// code page is decided later, from the header).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class DxfValueType : uint8_t { kString, kDouble, kInt, kBinary };

// The value type of a group code (codes 0..1071).
DxfValueType Dxf_ValueType(int code);

struct DxfTag {
  int32_t code = 0;
  uint32_t where = 0;        // line of the code (ASCII) or byte offset (binary)
  DxfValueType type = DxfValueType::kString;
  double number = 0;         // doubles, and integers as doubles
  int64_t integer = 0;       // integers (doubles truncated)
  uint32_t text_at = 0;      // strings and binary chunks: bytes in DxfTags::pool
  uint32_t text_len = 0;
};

struct DxfTags {
  bool binary = false;
  std::vector<DxfTag> tags;
  std::string pool;
  std::string_view Text(const DxfTag& t) const { return {pool.data() + t.text_at, t.text_len}; }
  // "line N" or "offset N" of a tag, for messages.
  std::string Where(const DxfTag& t) const;
};

enum class DxfReadResult { kOk, kNotDxf, kDwg, kMalformed };

// Reads a DXF image. On kMalformed, `error` holds "line N: what" or
// "offset N: what"; on kNotDxf / kDwg a reason.
DxfReadResult Dxf_ReadTags(std::string_view bytes, DxfTags* out, std::string* error);

// Whether the bytes start like a DWG file ("AC1" and digits).
bool Dxf_LooksLikeDwg(std::string_view bytes);

constexpr size_t kDxfMaxLine = 65536;
