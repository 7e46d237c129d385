// Element records and views for the drawer tests, and a source of groups,
// members and holes held in memory.
#pragma once

#include <map>
#include <vector>

#include "drawlib/render/prim_sink.h"
#include "maker/drawdb/records.h"

namespace rendertest {

// A record with the common head (kind, layer 1, coordinate system 1,
// attribute 1).
inline DrawDbRecordBuilder Rec(int16_t kind) { return DrawDbRecordBuilder(kind, 1, 1, 1); }

// A view over a record kept by the caller.
inline ElementView View(const DrawDbBytes& bytes, int32_t number = 1) {
  ElementView v;
  v.number = number;
  v.kind = bytes.size() >= 2 ? int16_t(bytes[0] | bytes[1] << 8) : 0;
  v.layer = 1;
  v.record = bytes.data();
  v.length = int(bytes.size());
  return v;
}

inline RenderAttr Arrow(int kind, int end_code, double size) {
  RenderAttr a;
  a.kind = kRenderAttrArrow;
  a.value = int16_t(kind);
  a.value2 = int16_t(end_code);
  a.size = size;
  return a;
}

class MemorySource : public ElementSource {
 public:
  void Put(int32_t number, DrawDbBytes record) { records_[number] = std::move(record); }
  void Hole(int32_t number, std::vector<std::vector<uint8_t>> segments) {
    holes_[number].push_back(std::move(segments));
  }
  bool Element(int32_t number, ElementView* out) const override {
    auto it = records_.find(number);
    if (it == records_.end()) return false;
    *out = View(it->second, number);
    return true;
  }
  bool HoleSegment(int32_t number, int hole, int segment, uint8_t out[50]) const override {
    auto it = holes_.find(number);
    if (it == holes_.end() || hole < 1 || hole > int(it->second.size())) return false;
    const auto& segs = it->second[hole - 1];
    if (segment < 1 || segment > int(segs.size())) return false;
    std::copy(segs[segment - 1].begin(), segs[segment - 1].end(), out);
    return true;
  }

 private:
  std::map<int32_t, DrawDbBytes> records_;
  std::map<int32_t, std::vector<std::vector<std::vector<uint8_t>>>> holes_;
};

// A 50-byte boundary segment.
inline std::vector<uint8_t> Segment(int16_t kind, double x1, double y1, double x2, double y2,
                                    double x3 = 0, double y3 = 0) {
  DrawDbRecordBuilder b(kind, 0, 0, 0);
  DrawDbBytes bytes = b.F64(x1).F64(y1).F64(x2).F64(y2).F64(x3).F64(y3).Bytes();
  // The builder starts with four i16; a segment has one.
  bytes.erase(bytes.begin() + 2, bytes.begin() + 8);
  return bytes;
}

}  // namespace rendertest
