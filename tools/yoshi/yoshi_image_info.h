// A sheet's image information: its drawing's background image and pasted
// images as their image records, read through the drawing-database reader
// and written back through the manager when the host's OK saves them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drawlib/paste_records.h"

struct VekYoshiImgInfo {
  std::string drawing;
  bool has_background = false;
  PasteRecord background{};          // file name, the two i32 and bytes 42-45
  std::vector<int32_t> positions;    // of each pasted record in the drawing
  std::vector<PasteRecord> pasted;   // pasted images 1..N
};

// The image record of index 0 (the background) or 1..N; null outside.
PasteRecord* VekYoshiImg_Record(VekYoshiImgInfo* info, int index);
// Whether index names a metafile (a file Meta_Check accepts).
bool VekYoshiImg_IsMetafile(const VekYoshiImgInfo* info, int index);

// Null when the drawing cannot be opened. A negative paste count reads as
// 0; the pasted records are those the reader finds.
VekYoshiImgInfo* VekYoshiImg_Open(const char* drawing_path);
// The background (when present) and every pasted record at its position,
// in one session of the manager: 1, or 0 for no object, a drawing that
// cannot be opened or a request that failed.
int VekYoshiImg_Save(const VekYoshiImgInfo* info);
void VekYoshiImg_Free(VekYoshiImgInfo* info);
