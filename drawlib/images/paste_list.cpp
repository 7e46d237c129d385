/*
 * Reads a drawing's background image and kind-20 paste records into memory, lets callers edit or
 * add records there, and writes everything back. Open closes the file once it has read it, and
 * Save opens it again. Each list is registered in a shared set, so Valid, and through it every
 * public call, answers 0 for a pointer that was freed or never made. The calls run Open, then
 * edits, then Save (which may repeat), then Free.
 */
#include "drawlib/images/paste_list.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "drawlib/db_image_requests.h"
#include "drawlib/drawing_file_check.h"
#include "maker/drawdb/reader.h"
#include "toolframe/dbcal.h"

// positions[i] is the drawing element of records[i] for each i below positions.size(). Records
// past that point were added and not yet saved, and Save grows positions as it appends them.
struct VekPasteList {
  std::string path;
  bool has_background = false;
  PasteRecord background{};
  std::vector<int32_t> positions;    // of the existing records
  std::vector<PasteRecord> records;  // existing, then added
};

namespace {

// Lists alive: a freed or foreign pointer is an invalid list, answered
// without touching it.
std::mutex g_lists_mutex;
// Guarded by g_lists_mutex. Open inserts into it and Free erases from it.
std::set<const VekPasteList*> g_lists;

bool Valid(const VekPasteList* list) {
  std::lock_guard<std::mutex> lock(g_lists_mutex);
  return list && g_lists.count(list) != 0;
}

PasteRecord NewRecord() {
  PasteRecord r{};
  // All other fields stay zero, so an added record has an empty path until Set fills it.
  r.kind = 20;
  r.layer = 1;
  return r;
}

// The next kind-20 element after `start` and its record.
int32_t NextPaste(DBCB* dbcb, int32_t start, PasteRecord* out) {
  int32_t position = -1;
  // A negative answer from the walk is passed up unchanged, which ends the callers' loops.
  const int32_t found = OPIC_LAYVIEW(dbcb, start, 0, 0, 0, 0, 20, &position, nullptr, nullptr, nullptr);
  if (found < 0) return found;
  std::memset(out, 0, sizeof *out);
  ODB_SEEK(dbcb, position);
  ODB_GET(dbcb, out, kPasteRecordSize);
  ODB_SKP(dbcb);
  PasteRecord_Terminate(out);
  return position;
}

}  // namespace

int32_t VekDb_PasteRec_Read(DBCB* dbcb, int n, PasteRecord* out) {
  int32_t position = 0;
  PasteRecord record{};
  // Each walk resumes from the previous position. For n = 3 there are three walks, and if the
  // second fails, its negative answer is returned.
  for (int i = 0; i < n; ++i) {
    position = NextPaste(dbcb, position, &record);
    if (position < 0) return position;
  }
  // With n < 1 the loop never runs, so out is left untouched.
  if (n < 1) return -1;
  *out = record;
  return position;
}

VekPasteList* VekDb_PasteList_Open(const char* path) {
  if (!path || !VekDb_IsDrawingFileRW(path)) return nullptr;
  DBCB dbcb{};
  ODBX_DLL_INIT(&dbcb);
  if (ODB_OPEN_forREAD(&dbcb, path) != 0) {
    ODBX_DLL_FIN(&dbcb);
    return nullptr;
  }
  auto* list = new VekPasteList;
  list->path = path;
  char name[257] = {};
  int32_t x = 0, y = 0;
  uint8_t four[4] = {};
  // A zero answer means the drawing has a background. It is given crop_flag -1 and factors of 1.0.
  if (ODB_GET_IMAGE_File_Inf2(&dbcb, name, &x, &y, four) == 0) {
    list->has_background = true;
    PasteRecord& b = list->background;
    b = NewRecord();
    b.x = x, b.y = y;
    b.crop_flag = -1;
    b.spare = four[0], b.red = four[1], b.green = four[2], b.blue = four[3];
    b.x_factor = b.y_factor = 1.0;
    std::memcpy(b.path, name, sizeof b.path);
    PasteRecord_Terminate(&b);
  }
  // One walk over the kind-20 elements, as far as the paste count reaches.
  const int count = ODB_GET_IMAGE_File_PasteCount(&dbcb);
  int32_t position = 0;
  for (int i = 0; i < count; ++i) {
    PasteRecord record;
    position = NextPaste(&dbcb, position, &record);
    if (position < 0) break;
    list->positions.push_back(position);
    list->records.push_back(record);
  }
  ODB_CLOSE(&dbcb);
  ODBX_DLL_FIN(&dbcb);
  // The list is registered only after it is fully built.
  std::lock_guard<std::mutex> lock(g_lists_mutex);
  g_lists.insert(list);
  return list;
}

int VekDb_PasteList_Add(VekPasteList* list) {
  if (!Valid(list)) return 0;
  list->records.push_back(NewRecord());
  return 1;
}

int VekImg_PasteTotal(const VekPasteList* list) {
  return Valid(list) ? static_cast<int>(list->records.size()) : 0;
}

int VekDb_PasteList_Get(const VekPasteList* list, PasteRecord* out, int n) {
  // An invalid list has a total of 0, so any n is rejected before records is touched.
  if (!out || n < 1 || n > VekImg_PasteTotal(list)) return 0;
  *out = list->records[static_cast<size_t>(n - 1)];
  return 1;
}

int VekDb_PasteList_Set(VekPasteList* list, const PasteRecord* record, int n) {
  if (!record || n < 1 || n > VekImg_PasteTotal(list)) return 0;
  PasteRecord& slot = list->records[static_cast<size_t>(n - 1)];
  slot = *record;
  PasteRecord_Terminate(&slot);
  return 1;
}

int VekDb_PasteList_GetBackground(const VekPasteList* list, PasteRecord* out) {
  if (!Valid(list) || !list->has_background) return 0;
  if (out) *out = list->background;
  return 1;
}

int VekDbImg_GetMainImage(const VekPasteList* list, PasteRecord* out) {
  if (!out) return 0;
  return VekDb_PasteList_GetBackground(list, out);
}

int VekDb_PasteList_SetBackgroundPath(VekPasteList* list, const char* path) {
  if (!path || !Valid(list) || !list->has_background) return 0;
  PasteRecord& b = list->background;
  const size_t length = std::strlen(path);
  // The path must leave room for its terminator. The rest of the field is zeroed.
  if (length >= sizeof b.path) return 0;
  std::memset(b.path, 0, sizeof b.path);
  std::memcpy(b.path, path, length);
  return 1;
}

int VekDb_PasteList_Save(VekPasteList* list) {
  // The count is written as int16_t, so more than 32767 records cannot be saved.
  if (!Valid(list) || list->records.size() > 32767) return 0;
  DBCB dbcb{};
  if (DB_OPEN(&dbcb, list->path.c_str()) != 0) return 0;
  bool ok = true;
  if (list->has_background) {
    const PasteRecord& b = list->background;
    ok = DB_Put_IMAGE_File_Inf(&dbcb, b.path, b.x, b.y, b.spare, b.red, b.green, b.blue) == 0;
  }
  for (size_t i = 0; ok && i < list->positions.size(); ++i)
    ok = VekDb_PasteRec_Replace(&dbcb, list->positions[i], &list->records[i]) == 0;
  // Each appended record becomes an existing one at once, so a save
  // repeated after a failure replaces it rather than appending it again.
  while (ok && list->positions.size() < list->records.size()) {
    // This appends the first unsaved record, the one at index positions.size().
    const int32_t element = VekDb_PasteRec_Append(&dbcb, &list->records[list->positions.size()]);
    ok = element > 0;
    if (ok) list->positions.push_back(element);
  }
  // The count only after every record is in place.
  if (ok) ok = DB_Put_IMAGE_File_PasteCount(&dbcb, static_cast<int16_t>(list->records.size())) == 0;
  // The close runs even after a failed request, and its result counts toward the answer.
  const bool closed = DB_CLOSE(&dbcb) == 0;
  return ok && closed ? 1 : 0;
}

int VekDb_PasteList_Free(VekPasteList* list) {
  {
    std::lock_guard<std::mutex> lock(g_lists_mutex);
    // An unknown or already freed pointer erases nothing, so it is never deleted twice.
    if (!list || g_lists.erase(list) == 0) return 0;
  }
  delete list;
  return 1;
}
