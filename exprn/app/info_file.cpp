/*
 * Reads a frame file of fixed-size sheet records into one heap block, links the block in order,
 * and writes the records back to the same path. One function-local state holds the path, the first
 * record's sheet name as read, and whether that name was relabelled. InfoFile_Read must come
 * first: it resets that state, and InfoFile_Write refuses to run while no path is remembered.
 * InfoFile_MarkMissingDrawing changes only the in-memory name, and the write puts the remembered
 * name back. SheetList_Delete frees the block that the read allocated with new[].
 */
#include "exprn/app/info_file.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/crt.h"
#include "toolframe/printsheet/sheet_links.h"
#include "tools/frame/frame_file.h"

// Each fread fills exactly one record, so the record layout must match the file's piece size.
static_assert(sizeof(VekSheetRecord) == kInfoFileRecordSize);

namespace {

struct Remembered {
  std::string path;
  // Sized like the record field, so the memcpy in both directions copies the whole field and
  // nothing more.
  char first_name[sizeof(VekSheetRecord::sheet_name)] = {};
  // Set only by InfoFile_MarkMissingDrawing, and cleared by every read.
  bool name_marked = false;
};

Remembered& InfoState() {
  static Remembered state;
  return state;
}

void TraceCannotOpen(const char* path) {
  DbgPrt_PrintfNmp("VEKｲﾝﾌｫﾒｰｼｮﾝ･ﾌｧｲﾙを開けません [%s]\n", path ? path : "");
}

// Closes the stream on every return path of the read, including the path where the open gave null.
class File {
 public:
  explicit File(FILE* file) : file_(file) {}
  ~File() {
    if (file_) std::fclose(file_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  FILE* get() const { return file_; }

 private:
  FILE* file_;
};

}  // namespace

// The vector moves its elements as it grows, so links are never made here. They are made once, by
// VekSheet_LinkBlock, after the records are copied into their final block.
int SheetList_Append(std::vector<VekSheetRecord>* pieces, const VekSheetRecord* record) {
  try {
    pieces->push_back(*record);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  VekSheet_ClearLink(&pieces->back());
  return 1;
}

int InfoFile_Read(const char* path, VekSheetRecord** head, int* count) {
  *head = nullptr;
  *count = 0;
  Remembered& state = InfoState();
  // A read that fails leaves the path empty, so a later InfoFile_Write refuses instead of writing
  // over a file from an earlier run.
  state = Remembered();
  if (!path) return 0;
  const bool too_long = std::strlen(path) > size_t(kInfoFilePathMax);
  // A path that is too long skips the existence check and reaches the open as null, so it gets the
  // trace line. A file that is merely missing returns 0 with no trace line.
  if (!too_long && crt_access(path, 0) != 0) return 0;
  File file(too_long ? nullptr : crt_fopen(path, "rb"));
  if (!file.get()) {
    TraceCannotOpen(path);
    return 0;
  }
  std::vector<VekSheetRecord> pieces;
  for (;;) {
    // Each piece starts from zeros: a short last piece never shows bytes of
    // the record before it.
    VekSheetRecord piece;
    std::memset(&piece, 0, sizeof piece);
    const size_t got = std::fread(&piece, 1, sizeof piece, file.get());
    if (got == 0) break;
    if (got < sizeof piece)
      DbgPrt_Printf("InfoFile_Read: last piece of %zu bytes in %s, zero beyond them\n", got, path);
    if (!SheetList_Append(&pieces, &piece)) DbgPrt_Printf("InfoFile_Read: no memory for a record, skipped\n");
  }
  if (!pieces.empty()) {
    // Allocated with new[], to match the delete[] in SheetList_Delete.
    VekSheetRecord* block = new (std::nothrow) VekSheetRecord[pieces.size()];
    if (!block) {
      DbgPrt_Printf("InfoFile_Read: no memory for %zu records\n", pieces.size());
      // The path stays unremembered here, so nothing can be rewritten from an incomplete read.
      return 0;
    }
    std::memcpy(static_cast<void*>(block), pieces.data(), pieces.size() * sizeof(VekSheetRecord));
    *head = block;
    *count = static_cast<int>(pieces.size());
    VekSheet_LinkBlock(block, *count);
    std::memcpy(state.first_name, block->sheet_name, sizeof state.first_name);
  }
  // The path is remembered even for an empty file that gave zero records, so a later write can
  // still fill it.
  state.path = path;
  return *count;
}

int InfoFile_MarkMissingDrawing(VekSheetRecord* head) {
  // Only the head record is checked; a missing drawing on later records leaves their names alone.
  if (!head || SheetList_DrawingExists(head)) return 0;
  VekSheet_SetSheetName(head, kInfoFileNoSheetLabel);
  InfoState().name_marked = true;
  return 1;
}

int InfoFile_Write(const VekSheetRecord* head) {
  const Remembered& state = InfoState();
  if (state.path.empty()) {
    TraceCannotOpen("");
    return 0;
  }
  std::vector<VekSheetRecord> records;
  for (const VekSheetRecord* record = head; record; record = VekSheet_Next(record)) {
    records.push_back(*record);
    VekSheet_ClearLink(&records.back());
  }
  // The label was for the display: the file keeps the name it had.
  if (!records.empty() && state.name_marked)
    std::memcpy(records[0].sheet_name, state.first_name, sizeof state.first_name);
  if (!FrameExeFile_Write(state.path.c_str(), records.data(), static_cast<int>(records.size()))) {
    TraceCannotOpen(state.path.c_str());
    return 0;
  }
  return 1;
}

const char* InfoFile_Path() { return InfoState().path.c_str(); }

// Does nothing when given a null pointer or a null head, so calling it twice is harmless.
void SheetList_Delete(VekSheetRecord** head) {
  if (!head || !*head) return;
  VekSheet_UnlinkBlock(*head);
  delete[] *head;
  *head = nullptr;
}

void SheetList_Free(VekSheetRecord** head) { SheetList_Delete(head); }

bool SheetList_DrawingExists(const VekSheetRecord* record) {
  if (!record) return false;
  // One byte longer than the field and zero-filled, so the path ends in a NUL even when the field
  // is full.
  char path[sizeof record->drawing_path + 1] = {};
  VekSheet_DrawingPath(record, path, sizeof path);
  return path[0] != 0 && crt_access(path, 0) == 0;
}
