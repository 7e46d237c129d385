/*
 * Scans a drawing once through the drawing reader, marking each layer and pen that an element
 * uses. It then reads each defined layer's text, which sorts layers into used, defined but unused,
 * and undefined. VekPen_ScanDrawing fills a VekPenScan, which VekPen_LayerUsed and VekPen_PenUsed
 * query afterwards. A scan that holds no drawing makes both queries answer true.
 * VekPen_ReaderElementPen chooses the reader call by the attribute class of the element's kind and
 * keeps only the pen it returns.
 */
#include "tools/pen/pen_scan.h"

#include <cstring>
#include <memory>

#include "maker/drawdb/pen_class.h"
#include "maker/drawdb/reader.h"
#include "platform/kernel/text.h"

namespace {

// The text cut to the field, never between the two bytes of a character.
void CopyName(const char* text, std::array<char, kVekPenLayerNameSize>* out) {
  // The field is zeroed first so that the copied bytes always end in a terminator; room keeps one
  // byte for it, so a size of 17 gives a room of 16.
  out->fill(0);
  size_t n = 0;
  const size_t room = out->size() - 1;
  while (text[n]) {
    const auto c = static_cast<unsigned char>(text[n]);
    const bool lead = Kernel_IsLeadByte(c);
    // A lead byte followed by the terminator counts as one byte, so the scan never steps past the
    // end of the string.
    const size_t width = lead && text[n + 1] ? 2 : 1;
    // The loop stops before any character that would cross room: with 15 bytes taken and a
    // two-byte character next, 17 > 16 breaks, and the name keeps 15 bytes.
    if (n + width > room) break;
    n += width;
  }
  std::memcpy(out->data(), text, n);
}

}  // namespace

int16_t VekPen_ReaderElementPen(void* dbcb_ptr, int kind, int16_t attr) {
  auto* dbcb = static_cast<DBCB*>(dbcb_ptr);
  int16_t pen = 0, a = 0;
  // Only pen is returned; a, d and pitches just receive the other values the reader calls write.
  double d = 0, pitches[3];
  switch (DrawDb_PenAttrClass(kind)) {
    case kAttrPoint:
      OGET_ATT_PNT(dbcb, attr, &pen);
      break;
    case kAttrText:
      OGET_ATT_SYMB(dbcb, attr, &pen, &a, &d);
      break;
    case kAttrMark:
      OGET_ATT_MARK(dbcb, attr, &pen, &a, &d);
      break;
    case kAttrLine:
      OGET_ATT_LINE(dbcb, attr, &pen, &a, pitches);
      break;
    default:
      break;
  }
  return pen;
}

int VekPen_ScanDrawing(const char* path, VekPenScan* scan) {
  *scan = VekPenScan{};
  auto dbcb = std::make_unique<DBCB>();
  // On failure the scan is left cleared, so has_drawing stays false and every layer and pen counts
  // as used.
  if (!path || ODB_OPEN_LONG(dbcb.get(), path) != 0) return 2;
  scan->has_drawing = true;
  ODB_HEAD(dbcb.get());
  int16_t head[4];
  while (ODB_RTN(dbcb.get(), nullptr) == 0) {
    // head[0] is the element kind, head[1] its layer and head[3] its attribute; short reads and
    // layers of 0 or below are skipped but the walk still moves on.
    if (ODB_GET(dbcb.get(), head, sizeof head) == static_cast<int>(sizeof head) && head[1] > 0) {
      const int layer = head[1];
      const int pen = VekPen_ReaderElementPen(dbcb.get(), head[0], head[3]);
      if (layer <= kVekPenMaxLayer) scan->layer_state[layer] = kVekPenStateUsed;
      if (pen >= 1 && pen <= kVekPenMaxPen) {
        scan->pen_state[pen] = kVekPenStateUsed;
        // A min_pen of 0 means no pen has been seen yet.
        if (scan->min_pen == 0 || pen < scan->min_pen) scan->min_pen = pen;
        if (pen > scan->max_pen) scan->max_pen = pen;
      }
    }
    ODB_SKP(dbcb.get());
  }
  const int max_layer = OMAX_LAYER(dbcb.get());
  // Clamped to 0..999 so the layer loop below stays inside layer_state and layer_name.
  scan->max_layer = max_layer > kVekPenMaxLayer ? kVekPenMaxLayer : (max_layer < 0 ? 0 : max_layer);
  char text[280];
  for (int layer = 1; layer <= scan->max_layer; ++layer) {
    // Status starts at 1, so the layer stays undefined unless the reader sets it to 0.
    int16_t status = 1;
    OREP_LAYER(dbcb.get(), static_cast<int16_t>(layer), nullptr, nullptr, nullptr, text, &status);
    if (status != 0) continue;
    CopyName(text, &scan->layer_name[layer]);
    // Used wins over unused: only layers that no figure marked become unused.
    if (scan->layer_state[layer] != kVekPenStateUsed) scan->layer_state[layer] = kVekPenStateUnused;
  }
  for (int layer = 1; layer <= kVekPenMaxLayer; ++layer)
    if (scan->layer_state[layer] == kVekPenStateUsed) ++scan->used_layers;
  ODB_CLOSE(dbcb.get());
  return 0;
}

bool VekPen_LayerUsed(const VekPenScan& scan, int layer) {
  if (!scan.has_drawing) return true;
  return layer >= 1 && layer <= kVekPenMaxLayer && scan.layer_state[layer] == kVekPenStateUsed;
}

bool VekPen_PenUsed(const VekPenScan& scan, int pen) {
  if (!scan.has_drawing) return true;
  return pen >= 1 && pen <= kVekPenMaxPen && scan.pen_state[pen] == kVekPenStateUsed;
}
