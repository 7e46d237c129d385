/*
 * Walks the monitor drawing's elements page by page with request 407. FetchPage sends a block
 * carrying the last element handed out, then receives the pair packet and the answered block.
 * VekPen_NextElementLayerPen deals out that page one element at a time. A full page of 99 may be
 * followed by another page, while a shorter page is the last. Once ended is set, every later call
 * answers 0.
 */
#include "tools/pen/pen_elements.h"

#include <cstring>

#include "base/dbgprt/dbgprt.h"

namespace {

template <typename T>
T At(const void* base, size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof v);
  return v;
}

// The next page after reader->last; false when the walk ends.
bool FetchPage(VekPenElementReader* r) {
  DbcalRequest& b = r->block;
  std::memset(&b, 0, sizeof b);
  b.code = 407;
  b.dbcb = *r->dbcb;
  // The request asks for the elements after r->last, which is 0 before the first page.
  std::memcpy(reinterpret_cast<uint8_t*>(&b) + 332, &r->last, 4);
  if (Client_Send(r->dbcb, &b, kDbcalRequestSize) != 0 ||
      Client_Receive(r->dbcb, r->pairs.data(), kVekPenPairPacket) != 0 ||
      Client_Receive(r->dbcb, &b, kDbcalRequestSize) != 0) {
    DbgPrt_Printf("VekPen_NextElementLayerPen  transport failed after element %d\n", r->last);
    return false;
  }
  const int count = At<int16_t>(&b, 340);
  if (count < 0 || count > kVekPenPageMax) {
    DbgPrt_Printf("VekPen_NextElementLayerPen  count %d outside 0..%d: list ended\n", count, kVekPenPageMax);
    return false;
  }
  r->count = count;
  r->index = 0;
  r->fetched = true;
  return true;
}

}  // namespace

void VekPen_StartElementWalk(VekPenElementReader* reader, DBCB* dbcb) {
  *reader = VekPenElementReader{};
  reader->dbcb = dbcb;
  reader->ended = !dbcb;
}

int VekPen_NextElementLayerPen(VekPenElementReader* r, int32_t* element, int16_t* layer, int16_t* pen) {
  if (r->ended) return 0;
  if (r->index >= r->count) {
    // A full page may have more after it; a shorter one was the last.
    const bool more = !r->fetched || r->count == kVekPenPageMax;
    if (!more || !FetchPage(r) || r->count == 0) {
      r->ended = true;
      return 0;
    }
  }
  // Entry i of the page has its element number at byte 342+4i of the block, and its layer and pen
  // at bytes 4i and 4i+2 of the packet. For example, index 3 reads bytes 354, 12 and 14.
  const int32_t e = At<int32_t>(&r->block, 342 + 4 * r->index);
  if (e == -1) {
    r->ended = true;
    return 0;
  }
  *element = e;
  *layer = At<int16_t>(r->pairs.data(), 4 * r->index);
  *pen = At<int16_t>(r->pairs.data(), 4 * r->index + 2);
  ++r->index;
  r->last = e;
  return 1;
}
