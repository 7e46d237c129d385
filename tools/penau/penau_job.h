// vekpenau's records and work copies: the list file ("/P2:") names each
// sheet's print-condition file ([CALL] PSH_i); the tool edits copies of them
// ([WORK] PSH_i, and PSH_0 for the combined entry) and copies them back only
// after OK.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolframe/printsheet/sheet_record.h"

struct VekPenAuWork {
  std::string list_path;
  int count = 0;
  std::vector<std::string> call;  // [1..count]: the sheets' files ("" none)
  std::vector<std::string> work;  // [0..count]: the work copies ("" none)
  // The setter calls made on PSH_0, in order: replayed on every sheet's
  // copy at OK when the combined entry is the chosen one, so its pen
  // settings reach every file without overwriting the rest of each.
  std::vector<std::function<int(const char* path)>> combined_calls;
};

VekPenAuWork& VekPenAu_Work();

// 0 go on; 1 argc of 3 or less, no "/P2:" (any case) from argv[3] on, or no
// record; 2 the first sheet's class is not 1. The work copies made so far
// are deleted on 1 or 2.
int VekPenAu_Init(int argc, char** argv);
// MessageBeep(MB_ICONQUESTION), then the box of the code (none for 0).
void VekPenAu_InitMessage(int code);
// The records (VekPen_Job) and the work copies with the list file's
// [WORK] keys and COUNT. 1, or 0 when the frame file yields no record.
int VekPenAu_ReadRecords(const char* frame, const char* list);
// With `write`: the records written back (VekPen_FinishJob), the combined
// entry's calls replayed, and each work copy copied back over its file
// (a temporary file beside it, renamed over it). Whatever the flag, the
// work copies are deleted. 0, or 1 when the records could not be written
// (no file is copied back then).
int VekPenAu_Finish(int write);
// Copies [WORK] PSH_i back onto [CALL] PSH_i for every sheet with a work
// copy; the number of files that could not be replaced.
int VekPenAu_CopyBack();
void VekPenAu_DeleteWork();

// The work copy a sheet-combo entry edits ("" none): PSH_0 for the combined
// record, PSH_i for the host's record i - 1.
std::string VekPenAu_WorkPathOf(const VekSheetRecord* record);

// The setters the dialog uses: calls on PSH_0 are recorded.
int VekPenAu_SetMode(const std::string& path, int mode);
int VekPenAu_SetPen(const std::string& path, int16_t pen, uint8_t r, uint8_t g, uint8_t b, double width);
int VekPenAu_SetLayer(const std::string& path, const std::string& name, uint8_t r, uint8_t g, uint8_t b,
                      double width);
