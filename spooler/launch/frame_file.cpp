// The frame file: the head job's sheet records handed to a settings tool
// and read back when the tool changed them.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "base/devdef/device_def.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/ini.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/launch/vek_spool.h"
#include "toolframe/dos_files.h"

namespace {

// The frame file: the head job's sheet records, whole, one after the other,
// with no header; their links mean nothing outside the list.
class FrameExeFile {
 public:
  FrameExeFile(const char* path, const char* mode) : file_(crt_fopen(path, mode)) {}
  ~FrameExeFile() {
    if (file_) std::fclose(file_);
  }
  FrameExeFile(const FrameExeFile&) = delete;
  FrameExeFile& operator=(const FrameExeFile&) = delete;
  explicit operator bool() const { return file_ != nullptr; }
  bool Write(const VekSheetRecord& record) { return std::fwrite(&record, sizeof record, 1, file_) == 1; }
  bool Read(VekSheetRecord* record) { return std::fread(record, sizeof *record, 1, file_) == 1; }

 private:
  FILE* file_;
};

// The sheet's print-condition file: its drawing path with ".PSH" (empty
// when that does not fit).
std::string PshPathOf(const VekSheetRecord* record) {
  char drawing[MAX_PATH] = "";
  char psh[MAX_PATH] = "";
  VekSheet_DrawingPath(record, drawing, sizeof drawing);
  if (!drawing[0] || VekDos_ChangeExt(drawing, ".PSH", psh, sizeof psh) != 0) return "";
  return psh;
}

}  // namespace

int VekSpool_ListPshReady() {
  if (VekDevDef_DeviceClass(&VekSpool_Ctx().def) == 1) return 0;
  const VekSheetRecord* record = VekQueue_SheetRecord(1, 0);
  if (!record) return 0;
  for (int sheet = 0; (record = VekQueue_SheetRecord(1, sheet)); ++sheet) {
    const int kind = record->print.block.tail.source_kind;
    if (kind != 2 && kind != 3) return 0;
    const std::string psh = PshPathOf(record);
    if (psh.empty() || crt_access(psh.c_str(), 0) != 0) return 0;
  }
  return 1;
}

void FrameExe_Init(const char* frame_path, const char* list_path) {
  const bool with_list = list_path && *list_path;
  FrameExeFile file(frame_path, "wb");
  if (!file) {
    DbgPrt_Printf("FrameExe_Init !fopen [%s]\n", frame_path);
    return;
  }
  int sheet = 0;
  for (; VekSheetRecord* record = VekQueue_SheetRecord(1, sheet); ++sheet) {
    VekSheetRecord copy = *record;
    VekSheet_ClearLink(&copy);
    if (!file.Write(copy)) {
      DbgPrt_Printf("FrameExe_Init !fwrite\n");
      return;
    }
    if (with_list) {
      char key[16];
      std::snprintf(key, sizeof key, "%s%d", "PSH_", sheet + 1);
      WritePrivateProfileString("CALL", key, PshPathOf(record).c_str(), list_path);
    }
  }
  if (sheet == 0) {
    // An empty list: one blank record that carries this machine, its
    // device definition and its id, so a tool that links to the record's
    // machine (the special printing tool) can still reach the device.
    VekSheetRecord blank;
    std::memset(&blank, 0, sizeof blank);
    blank.device = VekSpool_Ctx().def;
    blank.print.machine_id = static_cast<int32_t>(VekSpool_Ctx().mid);
    if (!file.Write(blank)) DbgPrt_Printf("FrameExe_Init !fwrite 2\n");
  }
}

void FrameExe_Finish(const char* frame_path) {
  FrameExeFile file(frame_path, "rb");
  if (!file) {
    DbgPrt_Printf("FrameExe_Finish !fopen(rb) [%s]\n", frame_path);
    return;
  }
  bool changed = false;
  for (int sheet = 0; VekSheetRecord* record = VekQueue_SheetRecord(1, sheet); ++sheet) {
    VekSheetRecord read;
    if (!file.Read(&read)) {
      DbgPrt_Printf("FrameExe_Finish !fread\n");
      break;
    }
    // The record's link is the list's, not the file's.
    std::memcpy(&read.link, &record->link, sizeof read.link);
    *record = read;
    changed = true;
  }
  if (changed) VekQueue_Sync(1);
}
