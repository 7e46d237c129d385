// Building element records: the common head {i16 kind, layer, coordinate
// system, attribute number}, then the kind's fields appended in order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "maker/drawdb/drawing.h"

class DrawDbRecordBuilder {
 public:
  // `capacity`: the record's expected length, so a writer of many records
  // allocates each once.
  DrawDbRecordBuilder(int16_t kind, int16_t layer, int16_t coord, int16_t attr, size_t capacity = 0) {
    bytes_.reserve(capacity > 8 ? capacity : 8);
    I16(kind).I16(layer).I16(coord).I16(attr);
  }
  DrawDbRecordBuilder& I16(int16_t v) { return Raw(&v, 2); }
  DrawDbRecordBuilder& I32(int32_t v) { return Raw(&v, 4); }
  DrawDbRecordBuilder& F32(float v) { return Raw(&v, 4); }
  DrawDbRecordBuilder& F64(double v) { return Raw(&v, 8); }
  DrawDbRecordBuilder& Zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); return *this; }
  DrawDbRecordBuilder& Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
    return *this;
  }
  // A fixed field of `size` bytes: the text, cut to the field, zero-padded.
  DrawDbRecordBuilder& Field(const std::string& text, size_t size) {
    size_t n = text.size() < size ? text.size() : size;
    Raw(text.data(), n);
    return Zeros(size - n);
  }
  // i16 length, then the bytes.
  DrawDbRecordBuilder& Text(const std::string& text) {
    I16(static_cast<int16_t>(text.size()));
    return Raw(text.data(), text.size());
  }
  size_t Size() const { return bytes_.size(); }
  const DrawDbBytes& Bytes() const { return bytes_; }
  // Hands the bytes over (to be appended without a copy); the builder is empty after.
  DrawDbBytes Take() { return std::move(bytes_); }

 private:
  DrawDbBytes bytes_;
};

// A pasted-image record (kind 20, layer 1, 327 bytes) at (x, y) in pixels of
// the image's own resolution: no crop, unit factors, no rotation, the colour
// of a two-level image's set pixels and the file name cut to its 257 bytes.
DrawDbBytes DrawDb_PasteRecord(int32_t x, int32_t y, const std::string& file, uint8_t r, uint8_t g, uint8_t b);

// Fixed-width reads from a record (false when the record is too short).
inline bool DrawDb_RecI16(const DrawDbBytes& r, size_t off, int16_t* v) {
  if (off + 2 > r.size()) return false;
  std::memcpy(v, r.data() + off, 2);
  return true;
}
inline bool DrawDb_RecI32(const DrawDbBytes& r, size_t off, int32_t* v) {
  if (off + 4 > r.size()) return false;
  std::memcpy(v, r.data() + off, 4);
  return true;
}
inline bool DrawDb_RecF64(const DrawDbBytes& r, size_t off, double* v) {
  if (off + 8 > r.size()) return false;
  std::memcpy(v, r.data() + off, 8);
  return true;
}

// The kind-20 (pasted image) record: 327 bytes, byte 326 always 0.
constexpr size_t kDrawDbPasteRecord = 327;

// The sample drawings of `vekdb sample`: every kind 1-20 (KINDS.DRW), a
// background and two pasted images with their BMP files (IMAGES.DRW), a STEP
// drawing (STEP.DRW). `folder` is a Windows text. False with a reason.
bool DrawDb_WriteSamples(const std::string& folder, std::string* error);
// The drawing of KINDS.DRW (also used by the tests); its pasted image is
// `image_path`, a file the tests' in-memory drawings need not have.
void DrawDb_BuildKindsSample(DrawDbDrawing* d, const std::string& image_path = "C:\\IMG\\SAMPLE.BMP");
