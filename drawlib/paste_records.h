// Writing pasted-image records (kind-20 elements, 327 bytes) through the
// drawing-database manager.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolframe/dbcal.h"

constexpr int kPasteRecordSize = 327;
constexpr int kPasteRecordPath = 70;     // image file name, zero-terminated
constexpr int kPasteRecordPathSize = 257;

#pragma pack(push, 1)
// The pasted-image record as the drawing stores it (element kind 20). The
// position is in image pixels for bitmaps and 1/100 drawing units for
// metafiles; the two doubles are factors for bitmaps and the size in drawing
// units for metafiles.
struct PasteRecord {
  int16_t kind;         // 20
  int16_t layer;        // 1 in new records
  int16_t coord;        // 0
  int16_t attr;         // 0
  int32_t x;
  int32_t y;
  int16_t crop_flag;    // 0: the crop rectangle applies; -1: none
  int32_t crop[6];      // left, top, right, bottom (pixels), two unused
  uint8_t spare;        // not used for drawing
  uint8_t red;          // colour of a one-bit image's dark pixels
  uint8_t green;
  uint8_t blue;
  double y_factor;      // bitmaps: y factor; metafiles: height
  double x_factor;      // bitmaps: x factor; metafiles: width
  double rotation;      // radians; not applied on the monitor
  char path[kPasteRecordPathSize];
};
#pragma pack(pop)
static_assert(sizeof(PasteRecord) == kPasteRecordSize);
static_assert(offsetof(PasteRecord, x) == 8);
static_assert(offsetof(PasteRecord, y) == 12);
static_assert(offsetof(PasteRecord, crop_flag) == 16);
static_assert(offsetof(PasteRecord, crop) == 18);
static_assert(offsetof(PasteRecord, spare) == 42);
static_assert(offsetof(PasteRecord, red) == 43);
static_assert(offsetof(PasteRecord, y_factor) == 46);
static_assert(offsetof(PasteRecord, x_factor) == 54);
static_assert(offsetof(PasteRecord, rotation) == 62);
static_assert(offsetof(PasteRecord, path) == kPasteRecordPath);

// A record read from a drawing or a peer: the path is cut to its field so
// that no reader runs past the record.
inline void PasteRecord_Terminate(PasteRecord* record) { record->path[kPasteRecordPathSize - 1] = 0; }

// Rewrites the record at the element's position: 0, or -1.
int VekDb_PasteRec_Replace(DBCB* dbcb, int32_t position, const void* record);
// Appends the record; the new element's number, or -1.
int32_t VekDb_PasteRec_Append(DBCB* dbcb, const void* record);
