// Bounded reads of element records: every field is read only when the
// record holds it, so a short or damaged record can never be read past.
#pragma once

#include <cstdint>
#include <cstring>

#include "toolframe/geometry/plane.h"

class RecordFields {
 public:
  RecordFields(const uint8_t* bytes, int length) : bytes_(bytes), length_(bytes ? length : 0) {}
  int length() const { return length_; }
  bool Has(int offset, int size) const {
    return offset >= 0 && size >= 0 && offset <= length_ - size;
  }
  int16_t I16(int offset) const { return Read<int16_t>(offset); }
  int32_t I32(int offset) const { return Read<int32_t>(offset); }
  float F32(int offset) const { return Read<float>(offset); }
  double F64(int offset) const { return Read<double>(offset); }
  MathPt Pt(int offset) const { return {F64(offset), F64(offset + 8)}; }
  const char* Bytes(int offset) const {
    return Has(offset, 0) ? reinterpret_cast<const char*>(bytes_ + offset) : "";
  }
  // The length of a text stored as an int16 count before it: negative
  // counts are 0, and the text never runs past the record or `cap` bytes.
  int TextLength(int count_offset, int cap) const {
    int n = I16(count_offset);
    int room = length_ - (count_offset + 2);
    if (n < 0 || room < 0) n = 0;
    if (n > room) n = room;
    if (cap > 0 && n > cap) n = cap;
    return n;
  }

 private:
  template <typename T>
  T Read(int offset) const {
    T v{};
    if (Has(offset, int(sizeof(T)))) std::memcpy(&v, bytes_ + offset, sizeof(T));
    return v;
  }
  const uint8_t* bytes_;
  int length_;
};

// Bytes an element record of a kind needs before it can be drawn (its fixed
// fields and, for point lists, two points); 0 for kinds that are never
// drawn from their own record (13's members are read by position).
int Render_FixedLength(int kind);
// The longest text of a kind-7 record.
constexpr int kTextMaxBytes = 80;
