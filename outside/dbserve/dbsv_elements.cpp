// Element requests: positioning, header and data access, writing and the
// monitor's parameter packets.
#include <algorithm>
#include <cstring>
#include <cstdlib>

#include "base/dbgprt/dbgprt.h"
#include "maker/drawdb/records.h"
#include "outside/dbserve/dbsv_elements.h"
#include "outside/dbserve/dbsv_state.h"

using namespace dbsv;

namespace {

constexpr size_t kHeadAt = 290;
constexpr size_t kHeadSize = 138;  // 136-byte header and the extra word at 426
constexpr size_t kPieceMax = 256;

int32_t count(const DbsvOpen& o) { return DrawDb_ElementCount(o.file->draw); }

const DrawDbBytes* currentRecord(const DbsvOpen& o) {
  if (o.pos < 1 || o.pos > count(o)) return nullptr;
  return DrawDb_Record(o.file->draw, o.pos);
}

// The bytes DB_READ_DATA reads from: the record, or a group's header-path
// data.
const DrawDbBytes* readable(const DbsvOpen& o) { return o.group_view ? &o.view : currentRecord(o); }

// Group records keep name and forty bytes at +4 and members from +60; the
// header path carries them as data with four bytes between, read as zero.
constexpr size_t kGroupName = 4;
constexpr size_t kGroupFixed = 60;
constexpr size_t kGroupGap = 4;

DrawDbBytes groupDataOf(const DrawDbBytes& r) {
  DrawDbBytes v;
  if (r.size() <= kGroupName) return v;
  size_t fixed = std::min(r.size(), kGroupFixed);
  v.assign(r.begin() + kGroupName, r.begin() + fixed);
  v.resize(kGroupFixed - kGroupName, ' ');
  v.resize(v.size() + kGroupGap, 0);
  if (r.size() > kGroupFixed) v.insert(v.end(), r.begin() + kGroupFixed, r.end());
  return v;
}

// The record of a group written through DB_PUT_HEAD: kind and layer from the
// header, then the data without its four gap bytes (a short head padded
// with blanks).
DrawDbBytes groupRecordOf(const uint8_t* head, const std::vector<uint8_t>& data) {
  DrawDbBytes r(head, head + kGroupName);
  size_t fixed = kGroupFixed - kGroupName;
  r.insert(r.end(), data.begin(), data.begin() + std::min(data.size(), fixed));
  r.resize(kGroupFixed, ' ');
  if (data.size() > fixed + kGroupGap) r.insert(r.end(), data.begin() + fixed + kGroupGap, data.end());
  return r;
}

// Where the readable data starts for the current state.
void setDataIndices(DbsvOpen& o, DbsvBlock& b) {
  const DrawDbBytes* r = readable(o);
  size_t len = r ? r->size() : 0;
  size_t start = std::min(o.read_at, len);
  put<uint16_t>(b, kDataStart, static_cast<uint16_t>(start + 1));
  put<uint16_t>(b, kDataEnd, static_cast<uint16_t>(len));
}

void answerPosition(DbsvOpen& o, DbsvBlock& b) {
  put<int32_t>(b, kRecordPos, encodePosition(o.pos));
  b[kEndFlag] = (o.pos > count(o) || o.read_end) ? 1 : 0;
  setDataIndices(o, b);
}

void positionAt(DbsvOpen& o, int32_t n) {
  int32_t total = count(o);
  o.pos = (n >= 1 && n <= total) ? n : total + 1;
  o.after_head = false;
  o.read_at = 0;
  o.read_end = false;
  o.group_view = false;
  o.view.clear();
  o.writing = false;
  o.write_refused = false;
  o.have_head = false;
  o.wdata.clear();
}

// The record's attribute values laid into the header.
void attrIntoHeader(const DrawDbDrawing& d, int16_t number, uint8_t* h, bool second) {
  const DrawDbAttr* a = DrawDb_FindAttr(d, number);
  if (!a) return;
  if (second) {
    std::memcpy(h + 34, &a->v1, 2);
    std::memcpy(h + 36, &a->v2, 2);
    if (a->cls == kAttrArrow) std::memcpy(h + 38, a->data, 8);
    return;
  }
  std::memcpy(h + 6, &a->v1, 2);
  if (a->cls == kAttrPoint) return;
  std::memcpy(h + 8, &a->v2, 2);
  std::memcpy(h + 10, a->data, a->cls == kAttrLine ? 24 : 8);
}

int16_t registerFromHeader(DrawDbDrawing& d, uint8_t cls, const uint8_t* h, bool second) {
  int16_t v1 = 0, v2 = 0;
  uint8_t data[24] = {};
  if (second) {
    std::memcpy(&v1, h + 34, 2);
    std::memcpy(&v2, h + 36, 2);
    if (cls == kAttrArrow) std::memcpy(data, h + 38, 8);
  } else {
    std::memcpy(&v1, h + 6, 2);
    if (cls != kAttrPoint) {
      std::memcpy(&v2, h + 8, 2);
      std::memcpy(data, h + 10, cls == kAttrLine ? 24 : 8);
    }
  }
  return DrawDb_RegisterAttr(&d, static_cast<DrawDbAttrClass>(cls), v1, v2, data);
}

void sendPackets(const DbsvOpen& o, const DbsvBlock& b, int32_t n, std::vector<DbsvBlock>* packets) {
  const DrawDbBytes* r = DrawDb_Record(o.file->draw, n);
  if (!packets || !r || r->empty()) return;
  for (size_t at = 0; at < r->size(); at += kPieceMax) {
    DbsvBlock p = b;
    put<int16_t>(p, kCode, 0);
    put<uint16_t>(p, kDataEnd, static_cast<uint16_t>(r->size()));
    put<int32_t>(p, kRecordPos, encodePosition(n));
    size_t piece = std::min(kPieceMax, r->size() - at);
    std::memset(p.data() + kArgs, 0, kDbsvBlockSize - kArgs);
    std::memcpy(p.data() + kArgs, r->data() + at, piece);
    packets->push_back(p);
  }
}

int32_t finishRecord(DbsvOpen& o, DrawDbBytes r, int32_t max_elements);

// Finishes the element being written: a new one past the end, else a
// rewrite of the current one. The element number, 0 when refused.
int32_t finishElement(DbsvOpen& o, int32_t max_elements) {
  DrawDbDrawing& d = o.file->draw;
  DrawDbBytes r;
  if (o.have_head) {
    int16_t kind = 0;
    std::memcpy(&kind, o.head.data(), 2);
    DbsvKindLayout k = Dbsv_KindLayout(kind);
    if (std::abs(kind) == 13) return finishRecord(o, groupRecordOf(o.head.data(), o.wdata), max_elements);
    // Refused before its attributes are registered: a refused element leaves
    // nothing behind.
    const size_t total = k.fstart + k.hlen + o.wdata.size();
    if (total > kDrawDbMaxRecord) {
      DbgPrt_Printf("dbserve  element of %zu bytes refused\n", total);
      return 0;
    }
    r.assign(o.head.begin(), o.head.begin() + std::min<size_t>(k.fstart, 6));
    r.resize(k.fstart, 0);
    if (k.cls1) {
      int16_t n1 = registerFromHeader(d, k.cls1, o.head.data(), false);
      std::memcpy(r.data() + 6, &n1, 2);
    }
    if (k.cls2) {
      int16_t n2 = registerFromHeader(d, k.cls2, o.head.data(), true);
      std::memcpy(r.data() + 8, &n2, 2);
    }
    r.insert(r.end(), o.head.begin() + k.goff, o.head.begin() + k.goff + k.hlen);
    r.insert(r.end(), o.wdata.begin(), o.wdata.end());
    // Data short of the fixed part (a text without its length word) reads
    // as zeros rather than leaving a record the readers skip.
    if (r.size() < k.fixed) r.resize(k.fixed, 0);
  } else {
    r = o.wdata;
    const DrawDbBytes* old = currentRecord(o);
    // A short raw rewrite changes the record's first bytes only.
    int16_t old_kind = 0;
    if (old) DrawDb_RecI16(*old, 0, &old_kind);
    if (old && r.size() < old->size() && r.size() < Dbsv_KindLayout(old_kind).fixed) {
      DrawDbBytes merged = *old;
      std::copy(r.begin(), r.end(), merged.begin());
      r = merged;
    }
  }
  return finishRecord(o, std::move(r), max_elements);
}

int32_t finishRecord(DbsvOpen& o, DrawDbBytes r, int32_t max_elements) {
  DrawDbDrawing& d = o.file->draw;
  if (o.pos > count(o) && max_elements > 0 && count(o) >= max_elements) {
    DbgPrt_Printf("dbserve  element refused: the drawing holds its %d elements\n", max_elements);
    return 0;
  }
  if (r.size() >= 2) {
    int16_t kind = 0;
    std::memcpy(&kind, r.data(), 2);
    if (std::abs(kind) == 20 && r.size() >= 327) r[326] = 0;
  }
  int32_t n = 0;
  if (o.pos > count(o)) n = DrawDb_Append(&d, r);
  else if (DrawDb_Rewrite(&d, o.pos, r.data(), r.size())) n = o.pos;
  if (n == 0) DbgPrt_Printf("dbserve  element of %zu bytes refused\n", r.size());
  else Dbsv_MarkChanged(o);
  return n;
}

}  // namespace

DbsvKindLayout Dbsv_KindLayout(int16_t kind_word) {
  int kind = std::abs(static_cast<int>(kind_word));
  DbsvKindLayout k;
  switch (kind) {
    case 1: k = {kAttrPoint, 0, 8, 8}; break;
    case 2: case 3: case 4: case 17: case 18: k = {kAttrLine, 0, 34, 8}; break;
    case 5: case 6: case 16: k = {kAttrLine, kAttrFace, 38, 10}; break;
    case 7: case 8: case 19: k = {kAttrText, 0, 18, 8}; break;
    case 9: k = {kAttrMark, 0, 18, 8}; break;
    case 10: case 11: case 12: k = {kAttrLine, kAttrArrow, 46, 10}; break;
    case 13: k = {0, 0, 4, 4}; break;
    default: k = {0, 0, 6, 6}; break;
  }
  uint32_t fixed = (kind >= 1 && kind <= kDrawDbKindMax) ? DrawDb_KindFixedLength(kind) : 0;
  k.fixed = std::max<uint32_t>(fixed, k.fstart);
  // A group's header holds kind and layer only: name and forty bytes travel
  // as data.
  k.hlen = kind == 13 ? 0 : std::min<uint32_t>(k.fixed - k.fstart, kHeadSize - k.goff);
  // The client's text writers send the text as data with its i16 length in
  // front (base line or centre and angle in the header), so the length word
  // that ends the fixed part travels as data.
  if (kind == 7 || kind == 8) k.hlen -= 2;
  return k;
}

bool Dbsv_ElementRequest(DbsvServer& s, DbsvOpen& o, DbsvBlock& b, std::vector<DbsvBlock>* packets) {
  const int16_t code = i16(b, kCode);
  DrawDbDrawing& d = o.file->draw;
  switch (code) {
    case 11:  // DB_SEEK
      positionAt(o, i32(b, kArgs));
      break;
    case 12:  // DB_REWIND
      positionAt(o, 1);
      break;
    case 13:  // DB_APPEND
      positionAt(o, count(o) + 1);
      break;
    case 14:    // DB_NEXT
    case 15: {  // DB_REWRITE
      int32_t at = o.pos;
      if (o.writing) {
        int32_t n = o.write_refused ? 0 : finishElement(o, s.options.max_elements);
        if (n == 0) {
          // Nothing of the element was stored: the cursor stays where the
          // element would have gone, and the answer says so.
          positionAt(o, at);
          put<int32_t>(b, kFinishResult, kFinishRefused);
          break;
        }
        at = n;
        if (o.monitor) sendPackets(o, b, n, packets);
      }
      positionAt(o, code == 14 ? at + 1 : at);
      put<int32_t>(b, kFinishResult, 0);
      break;
    }
    case 17:
    case 977: {  // DB_READ_DATA
      uint16_t want = u16(b, kArgs);
      std::memset(b.data() + 292, 0, kDbsvBlockSize - 292);
      if (want > kPieceMax) {
        o.read_end = true;
        break;
      }
      const DrawDbBytes* r = readable(o);
      size_t len = r ? r->size() : 0;
      size_t from = std::min(o.read_at, len);
      size_t take = std::min<size_t>(want, len - from);
      if (take) std::memcpy(b.data() + 292, r->data() + from, take);
      o.read_at = from + take;
      if (take < want) o.read_end = true;
      answerPosition(o, b);
      // The indices describe the whole readable data, not what is left.
      return true;
    }
    case 18:
    case 976: {  // DB_WRITE_DATA
      uint16_t n = u16(b, kArgs);
      o.writing = true;
      if (o.write_refused) break;
      if (n > kPieceMax || o.wdata.size() + n > kDrawDbMaxRecord) {
        DbgPrt_Printf("dbserve  write piece of %u bytes refused: the element is dropped\n", n);
        o.write_refused = true;
        o.wdata.clear();
        break;
      }
      o.wdata.insert(o.wdata.end(), b.begin() + 292, b.begin() + 292 + n);
      break;
    }
    case 21: {  // DB_DELETE
      int32_t n = i32(b, kArgs);
      if (DrawDb_Delete(&d, n)) Dbsv_MarkChanged(o);
      break;
    }
    case 26: {  // DB_HEAD
      std::memset(b.data() + kHeadAt, 0, kHeadSize);
      const DrawDbBytes* r = currentRecord(o);
      o.after_head = true;
      o.read_end = false;
      o.read_at = 0;
      o.group_view = false;
      o.view.clear();
      if (r && r->size() >= 2) {
        uint8_t* h = b.data() + kHeadAt;
        int16_t kind = 0;
        std::memcpy(&kind, r->data(), 2);
        DbsvKindLayout k = Dbsv_KindLayout(kind);
        std::memcpy(h, r->data(), std::min<size_t>({r->size(), 6, k.fstart}));
        int16_t attr = 0;
        if (k.cls1 && DrawDb_RecI16(*r, 6, &attr)) attrIntoHeader(d, attr, h, false);
        if (k.cls2 && DrawDb_RecI16(*r, 8, &attr)) attrIntoHeader(d, attr, h, true);
        if (r->size() > k.fstart)
          std::memcpy(h + k.goff, r->data() + k.fstart, std::min<size_t>(k.hlen, r->size() - k.fstart));
        o.read_at = std::min<size_t>(r->size(), k.fstart + k.hlen);
        if (std::abs(kind) == 13) {
          o.view = groupDataOf(*r);
          o.group_view = true;
          o.read_at = 0;
        }
      }
      break;
    }
    case 27: {  // DB_PUT_HEAD
      std::memcpy(o.head.data(), b.data() + kHeadAt, kHeadSize);
      o.have_head = true;
      o.writing = true;
      o.write_refused = false;
      o.wdata.clear();
      break;
    }
    case 23:  // DB_GET_CURCOORD
      put<int16_t>(b, kArgs, DrawDb_HeaderI16(d, drawdb_hdr::kCurrentCoord));
      return true;
    case 24:  // DB_SET_CURCOORD
      DrawDb_SetHeaderI16(&d, drawdb_hdr::kCurrentCoord, i16(b, kArgs));
      o.file->header_changed = true;
      Dbsv_MarkChanged(o);
      return true;
    case 121:
    case 122: {  // header block pieces
      int16_t off = i16(b, kArgs);
      uint16_t n = u16(b, 292);
      if (off < 0 || n > kPieceMax || static_cast<size_t>(off) + n > kDrawDbBlock) {
        DbgPrt_Printf("dbserve  header block range %d+%u refused\n", off, n);
        if (code == 121) std::memset(b.data() + 294, 0, kPieceMax);
        return true;
      }
      if (code == 121) {
        std::memcpy(b.data() + 294, d.header.data() + off, n);
        return true;
      }
      // The level word stays: a template written whole has nothing there.
      for (size_t i = 0; i < n; ++i)
        if (off + i >= 2) d.header[off + i] = b[294 + i];
      // Rectangle B written through the block is the drawing's rectangle B.
      constexpr int kRectBEnd = drawdb_hdr::kRectB + static_cast<int>(sizeof d.items.rect_b);
      if (off < kRectBEnd && off + n > drawdb_hdr::kRectB)
        std::memcpy(d.items.rect_b, d.header.data() + drawdb_hdr::kRectB, sizeof d.items.rect_b);
      o.file->header_changed = true;
      Dbsv_MarkChanged(o);
      return true;
    }
    default:
      return false;
  }
  answerPosition(o, b);
  return true;
}
