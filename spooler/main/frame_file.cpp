// The frame file: the head job's sheet records handed to a settings tool
// and read back when the tool changed them.
#include <cstdio>
#include <cstring>

#include "base/dbgprt/dbgprt.h"
#include "platform/kernel/crt.h"
#include "spooler/jobs/queue_list.h"
#include "spooler/main/vek_spool.h"

void FrameExe_Init(const char* frame_path) {
  FILE* file = crt_fopen(frame_path, "wb");
  if (!file) {
    DbgPrt_Printf("FrameExe_Init !fopen [%s]\n", frame_path);
    return;
  }
  int sheet = 0;
  for (; VekSheetRecord* record = VekQueue_SheetRecord(1, sheet); ++sheet) {
    VekSheetRecord copy = *record;
    VekSheet_ClearLink(&copy);
    if (std::fwrite(&copy, sizeof copy, 1, file) != 1) {
      DbgPrt_Printf("FrameExe_Init !fwrite\n");
      std::fclose(file);
      return;
    }
  }
  if (sheet == 0) {
    // An empty list: one blank record that carries this machine.
    VekSheetRecord blank;
    std::memset(&blank, 0, sizeof blank);
    blank.device = VekSpool_Ctx().def;
    if (std::fwrite(&blank, sizeof blank, 1, file) != 1) DbgPrt_Printf("FrameExe_Init !fwrite 2\n");
  }
  std::fclose(file);
}

void FrameExe_Finish(const char* frame_path) {
  FILE* file = crt_fopen(frame_path, "rb");
  if (!file) {
    DbgPrt_Printf("FrameExe_Finish !fopen(rb) [%s]\n", frame_path);
    return;
  }
  bool changed = false;
  for (int sheet = 0; VekSheetRecord* record = VekQueue_SheetRecord(1, sheet); ++sheet) {
    VekSheetRecord read;
    if (std::fread(&read, sizeof read, 1, file) != 1) {
      DbgPrt_Printf("FrameExe_Finish !fread\n");
      break;
    }
    // The record's link is the list's, not the file's.
    std::memcpy(&read.link, &record->link, sizeof read.link);
    *record = read;
    changed = true;
  }
  std::fclose(file);
  if (changed) VekQueue_Sync(1);
}
