// Calculation sheets in the spooler: the list's name and paper of a job,
// the received files' references kept pointing at the received copies, and
// the title brought into the sheet record.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct K3sListInfo {
  char name[21];
  int16_t paper_kind;
  int16_t orientation;
  int16_t paper_number;
  uint8_t valid;
  uint8_t zero;
};
#pragma pack(pop)
static_assert(sizeof(K3sListInfo) == 29);

// Empties the information (name "", kind -1, orientation 0, number -1, flag
// 0), then GetK3sHyouRec.
int GetK3sListInfo(const char* path, K3sListInfo* info);
// Name and paper of a calculation sheet from its record, title and table
// files. 1, or 0 with the information left empty.
int GetK3sHyouRec(const char* path, K3sListInfo* info);
// Paper of a chart by its table kind (header byte 36).
void K3s_PaperOfTable(const uint8_t* chart_header, int16_t* kind, int16_t* orientation, int16_t* number);

// Writes size bytes ("wb"). 1 or 0.
int K3s_WriteFile(const char* path, const void* buffer, int size);
// Writes a zero-terminated long record with its strings length-prefixed
// (the caller's record is left as it is). 1 when written.
int PutK3sKeiRec(const char* path, const uint8_t* record);
// Companion n of a received calculation sheet: the paper path for n 0, the
// table path for n 1, related path n - 2 for n 2..27. Stores new_name there
// and writes the record back. 1, or 0 for n outside 0..27, a name over 80
// bytes or a record that cannot be read or written.
int K3sFileNameChange(int n, const char* path, const char* new_name);

// The name text of the title file's header (related path 0) into out (at
// least 15 bytes).
int K3s_TitleSheetName(const uint8_t* record, char* out_name);
// 1 when the file starts with "@@@2" and a zero byte.
int K3s_IsNewPaperFile(const char* path);
// When the received paper file is of the old form and the data directory
// holds a new-form paper file of the title's sheet name, copies it and its
// table file over the received ones. A sheet name that could leave the data
// directory ("\", "/", "..", a drive) stops the fix-up. 1 when copied.
int K3s_ReceiveFixup(const uint8_t* record);
// Reception of a calculation sheet: reads the received record, runs the
// fix-up and merges the title into block (the sheet record's 1021 bytes at
// 1920); only a title that was read is written back. 1 when the title was read.
int K3s_TitleIntoSheet(const char* path, uint8_t* block);
