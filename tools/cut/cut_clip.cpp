/*
 * Writes the clipped form of one monitor-drawing element into a result drawing. The element is
 * read, CutClip_Plan splits it against the store's regions into output elements, and each output
 * is appended with the source's extended values and, where the plan asks, its fill outlines.
 * Reading moves the monitor, so the header must be read before the data.
 */
#include "tools/cut/cut_clip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/cutgeometry/cut_geometry.h"
#include "tools/dbops/cut_requests.h"
#include "tools/drawedit/element_copy.h"

namespace {

constexpr int kDataPiece = 100;

// Writes in pieces of at most kDataPiece bytes, so 250 bytes go out as 100, 100 and 50; any piece
// that fails stops the write with -1.
int WriteData(DBCB* result, const uint8_t* data, int length) {
  for (int done = 0; done < length; done += kDataPiece) {
    if (DB_WRITE_DATA(result, data + done, std::min(kDataPiece, length - done)) != 0) return -1;
  }
  return 0;
}

// Appends one element (header and extra word); its number, or -1.
int32_t Append(DBCB* result, const uint8_t* head, const uint8_t* data, int length) {
  int16_t extra;
  // CutClip_ReadHead stores the extra word just past the header; it is passed to DB_PUT_HEAD as a
  // separate argument.
  std::memcpy(&extra, head + kDbHeadSize, 2);
  if (DB_APPEND(result) || DB_PUT_HEAD(result, head, extra)) return -1;
  if (WriteData(result, data, length) || DB_NEXT(result)) return -1;
  int32_t after = 0;
  DB_EOF(result, &after);
  // After DB_NEXT, the count that DB_EOF reports includes the new element, so the new element's
  // number is that count minus one.
  return after - 1;
}

}  // namespace

bool CutClip_ReadHead(DBCB* monitor, int32_t element, uint8_t head[kCutHeadBytes]) {
  int16_t extra = 0;
  if (DB_SEEK(monitor, element) || DB_HEAD(monitor, head, &extra)) return false;
  // The caller's buffer must hold kDbHeadSize bytes plus two more for the extra word.
  std::memcpy(head + kDbHeadSize, &extra, 2);
  return true;
}

bool CutClip_ReadData(DBCB* monitor, std::vector<uint8_t>* data) {
  // A negative data length counts as no data, and empty data is a success without any read.
  data->assign(std::max(0, DB_DATALEN(monitor)), 0);
  return data->empty() || DB_READ_DATA(monitor, data->data(), static_cast<int>(data->size())) == 0;
}

int CutClip_Element(CutWorkStore* store, DBCB* monitor, int32_t element, DBCB* result, double far,
                    CutClipWork* work) {
  // Region outlines are never clipped or copied.
  if (store->IsOutline(element)) return 0;
  uint8_t head[kCutHeadBytes];
  std::vector<uint8_t> data;
  if (!CutClip_ReadHead(monitor, element, head) || !CutClip_ReadData(monitor, &data)) return -1;
  return CutClip_ElementRead(store, monitor, element, head, data, result, far, work);
}

int CutClip_ElementRead(CutWorkStore* store, DBCB* monitor, int32_t element, const uint8_t head[kCutHeadBytes],
                        const std::vector<uint8_t>& data, DBCB* result, double far, CutClipWork* work,
                        CutClipExtValues ext) {
  if (store->IsOutline(element)) return 0;
  int16_t kind;
  std::memcpy(&kind, head, 2);
  // The sign of the kind word is ignored, so -7 counts as 7.
  const bool copy_ext = ext == kCutClipExtAll || std::abs(kind) == 7 || std::abs(kind) == 8;
  const int length = static_cast<int>(data.size());
  std::vector<CutOutElement> out;
  const int rc = CutClip_Plan(store, work, head, data.data(), length, far, &out);
  // A skipped kind and unusable geometry both count as nothing written, not as a failure.
  if (rc == kCutDecompSkip) {
    DbgPrt_Printf("CutClip skip kind %d element %ld\n", kind, static_cast<long>(element));
    return 0;
  }
  if (rc != kCutDecompOk) {
    DbgPrt_Printf("CutClip unusable geometry kind %d element %ld\n", kind, static_cast<long>(element));
    return 0;
  }
  if (out.empty()) return 0;
  // The source's extended values are asked for once: every part it is cut
  // into carries the same, and each question is a round trip to the manager.
  Mtx identity;
  Mtx_Identity(&identity);
  double ext_a = 0, ext_b = 0, ext_c = 0;
  int32_t ext_n = 0;
  const bool has_ext = copy_ext && DB_GET_EXTVAL(monitor, element, &ext_a, &ext_n, &ext_b, &ext_c) == 0;
  if (has_ext) ext_c = Mtx_ScaleLength(&identity, ext_c);
  int written = 0;
  for (const CutOutElement& o : out) {
    const int32_t number = o.whole ? Append(result, head, data.data(), length)
                                   : Append(result, o.head, o.data.data(), static_cast<int>(o.data.size()));
    // Parts already appended stay in the result when a later append fails.
    if (number < 0) return -1;
    if (has_ext) DB_PUT_EXTVAL(result, number, ext_a, ext_n, ext_b, ext_c);
    if (o.fill_outlines) VekDb_CopyFillOutlines(monitor, result, element, number, &identity);
    ++written;
  }
  return written;
}
