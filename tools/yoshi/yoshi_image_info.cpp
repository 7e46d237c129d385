/*
 * Reads a drawing's background image record and its pasted image records into a heap object, lets
 * callers reach them by index, and writes them back. Open keeps each pasted record's position next
 * to it, in step, so that Save can replace every record where it was read. Index 0 is the
 * background and 1..N are the pasted records. The object comes from new, so Free must release it.
 */
#include "tools/yoshi/yoshi_image_info.h"

#include <cstring>

#include "drawlib/db_image_requests.h"
#include "drawlib/images/paste_list.h"
#include "drawlib/meta_files.h"
#include "maker/drawdb/reader.h"
#include "toolframe/dbcal.h"

namespace {

// A background record before it is filled: no crop, unit factors.
PasteRecord newBackground() {
  // Zero-filled first, so every field not set below starts at zero.
  PasteRecord r{};
  r.kind = 20;
  r.crop_flag = -1;
  r.y_factor = 1.0;
  r.x_factor = 1.0;
  r.rotation = 0.0;
  return r;
}

}  // namespace

PasteRecord* VekYoshiImg_Record(VekYoshiImgInfo* info, int index) {
  if (!info || index < 0) return nullptr;
  // Index 0 answers only when the drawing had a background, so with no background it gives null.
  if (index == 0) return info->has_background ? &info->background : nullptr;
  // Index n maps to pasted[n-1]; with three pasted records, 3 gives pasted[2] and 4 gives null.
  return size_t(index) <= info->pasted.size() ? &info->pasted[size_t(index) - 1] : nullptr;
}

bool VekYoshiImg_IsMetafile(const VekYoshiImgInfo* info, int index) {
  const PasteRecord* r = VekYoshiImg_Record(const_cast<VekYoshiImgInfo*>(info), index);
  // An empty path is false without calling Meta_Check, and only a return of 0 from Meta_Check
  // counts as a metafile.
  return r && r->path[0] && Meta_Check(r->path) == 0;
}

VekYoshiImgInfo* VekYoshiImg_Open(const char* drawing_path) {
  if (!drawing_path) return nullptr;
  DBCB dbcb{};
  ODBX_DLL_INIT(&dbcb);
  // The reader's init is paired with FIN on both exits, including a drawing that fails to open.
  if (ODB_OPEN_LONG(&dbcb, drawing_path) != 0) {
    ODBX_DLL_FIN(&dbcb);
    return nullptr;
  }
  auto* info = new VekYoshiImgInfo;
  info->drawing = drawing_path;
  info->background = newBackground();
  char name[kPasteRecordPathSize] = "";
  int32_t x = 0, y = 0;
  uint8_t four[4] = {0, 0, 0, 0};
  // Only a return of 0 marks a background; otherwise the record keeps the defaults from
  // newBackground.
  if (ODB_GET_IMAGE_File_Inf2(&dbcb, name, &x, &y, four) == 0) {
    info->has_background = true;
    std::memcpy(info->background.path, name, sizeof name);
    PasteRecord_Terminate(&info->background);
    info->background.x = x;
    info->background.y = y;
    std::memcpy(&info->background.spare, four, sizeof four);
  }
  const int count = ODB_GET_IMAGE_File_PasteCount(&dbcb);
  for (int n = 1; n <= count; ++n) {
    PasteRecord record{};
    const int32_t position = VekDb_PasteRec_Read(&dbcb, n, &record);
    // Reading stops at the first negative position, so later records are dropped and positions and
    // pasted stay the same length.
    if (position < 0) break;
    info->positions.push_back(position);
    info->pasted.push_back(record);
  }
  ODB_CLOSE(&dbcb);
  ODBX_DLL_FIN(&dbcb);
  return info;
}

int VekYoshiImg_Save(const VekYoshiImgInfo* info) {
  if (!info) return 0;
  DBCB dbcb{};
  // Save opens through the manager, not the reader; when that open fails, nothing is closed and
  // the result is 0.
  if (DB_OPEN(&dbcb, info->drawing.c_str()) != 0) return 0;
  bool whole = true;
  if (info->has_background) {
    const PasteRecord& b = info->background;
    whole = DB_Put_IMAGE_File_Inf(&dbcb, b.path, b.x, b.y, b.spare, b.red, b.green, b.blue) == 0;
  }
  // The loop stops at the first failed replace, so later records are not written.
  for (size_t i = 0; whole && i < info->pasted.size(); ++i)
    whole = VekDb_PasteRec_Replace(&dbcb, info->positions[i], &info->pasted[i]) == 0;
  // The close commits what was written.
  const bool closed = DB_CLOSE(&dbcb) == 0;
  return whole && closed ? 1 : 0;
}

void VekYoshiImg_Free(VekYoshiImgInfo* info) { delete info; }
