// The sheet record (VekSheetRecord, 3210 bytes): one sheet of a job, laid out
// the same in memory, on the job pipe, in reservation-list save files, in
// frame files and in the engines' parameter files; and the reservation-list
// node (VekQueueNode, 1028 bytes) that is stored before each record in a
// save file.
//
// The 32-bit link and address fields (record 3206, node 0, 1020 and 1024)
// held native pointers once. They are written as 0 and ignored when read:
// the links live outside the bytes (sheet_links.h, sheet_job.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/devdef/device_def.h"
#include "toolframe/printsheet/print_condition.h"

#pragma pack(push, 1)

struct VekSheetRecord {
  char drawing_path[81];        // 0    the sheet's data file; companions by extension
  char sheet_name[35];          // 81   shown in every list
  uint16_t drawing_kind_id;     // 116
  double drawing_width;         // 118  mm
  double drawing_height;        // 126  mm
  VekDeviceDef device;          // 134  the holding spooler's machine
  VekPrintCondition print;      // 1158 the print sheet
  uint8_t link[4];              // 3206 0 in every copy; see sheet_links.h
};
static_assert(sizeof(VekSheetRecord) == 3210);
static_assert(offsetof(VekSheetRecord, sheet_name) == 81);
static_assert(offsetof(VekSheetRecord, drawing_kind_id) == 116);
static_assert(offsetof(VekSheetRecord, drawing_width) == 118);
static_assert(offsetof(VekSheetRecord, drawing_height) == 126);
static_assert(offsetof(VekSheetRecord, device) == 134);
static_assert(offsetof(VekSheetRecord, print) == 1158);
static_assert(offsetof(VekSheetRecord, link) == 3206);
// The print-sheet fields the spooler reads, at their record offsets.
static_assert(offsetof(VekSheetRecord, print) + offsetof(VekPrintCondition, copies) == 1361);
static_assert(offsetof(VekSheetRecord, print) + offsetof(VekPrintCondition, drawing_flag) == 1392);
static_assert(offsetof(VekSheetRecord, print) + offsetof(VekPrintCondition, file_flags) == 1525);
static_assert(offsetof(VekSheetRecord, print) + offsetof(VekPrintCondition, received_bytes) == 1557);
static_assert(offsetof(VekSheetRecord, print) + offsetof(VekPrintCondition, machine_id) == 1694);
static_assert(offsetof(VekSheetRecord, print) + offsetof(VekPrintCondition, file_kb) == 1914);
static_assert(offsetof(VekSheetRecord, print) + offsetof(VekPrintCondition, output_code) == 1918);
static_assert(offsetof(VekSheetRecord, print) + offsetof(VekPrintCondition, remote) == 2946);

struct VekQueueNode {
  uint8_t record_address[4];    // 0    0 in every copy
  char ps_path[84];             // 4    drawing path with ".PS"
  int32_t state;                // 88   first node: 0 waiting, 1 instruction, 2 printing, 3 error
  char display[80];             // 92   first node: the list text
  int32_t selected;             // 172  scratch flag of move and to-head
  uint32_t job_size;            // 176  copy of the first record's received bytes
  uint8_t reserved_180[840];    // 180  carried, not interpreted
  uint8_t next_sheet[4];        // 1020 0 in every copy
  uint8_t next_job[4];          // 1024 0 in every copy
};
static_assert(sizeof(VekQueueNode) == 1028);
static_assert(offsetof(VekQueueNode, ps_path) == 4);
static_assert(offsetof(VekQueueNode, state) == 88);
static_assert(offsetof(VekQueueNode, display) == 92);
static_assert(offsetof(VekQueueNode, selected) == 172);
static_assert(offsetof(VekQueueNode, job_size) == 176);
static_assert(offsetof(VekQueueNode, next_sheet) == 1020);
static_assert(offsetof(VekQueueNode, next_job) == 1024);

#pragma pack(pop)

constexpr size_t kVekSheetRecordSize = 3210;
constexpr size_t kVekQueueNodeSize = 1028;
// One sheet in a save file: its node, then its record.
constexpr size_t kVekQueuePairSize = kVekQueueNodeSize + kVekSheetRecordSize;  // 4238

// Sheet kinds (print sheet output code, record 1918). The engine class is
// VekPrn_OutputClass(kind): 1 device main program or plot driver, 2 engines.
enum VekSheetKind : int {
  kVekSheetDrawing = 1,
  kVekSheetCalc = 2,
  kVekSheetText = 4,
  kVekSheetFtf = 9,
  kVekSheetImage = 10,
  kVekSheetDocument = 12,
};

// Job states of a job's first node.
enum VekJobState : int {
  kVekJobWaiting = 0,
  kVekJobInstruction = 1,
  kVekJobPrinting = 2,
  kVekJobError = 3,
};

// Field access by value (the fields are packed and unaligned).
int VekSheet_Kind(const VekSheetRecord* record);          // 1918
int VekSheet_MachineId(const VekSheetRecord* record);     // 1694
int VekSheet_Origin(const VekSheetRecord* record);        // 2948: 0 local, n client, -n server
uint32_t VekSheet_ReceivedBytes(const VekSheetRecord* record);  // 1557
void VekSheet_SetReceivedBytes(VekSheetRecord* record, uint32_t bytes);

// The texts, read within their fields (a field without its zero gives the
// whole field, never more) and cut on a character boundary to fit out.
size_t VekSheet_DrawingPath(const VekSheetRecord* record, char* out, size_t out_size);
size_t VekSheet_SheetName(const VekSheetRecord* record, char* out, size_t out_size);
size_t VekQueueNode_PsPath(const VekQueueNode* node, char* out, size_t out_size);
size_t VekQueueNode_Display(const VekQueueNode* node, char* out, size_t out_size);
// Stored cut to the field with their zero.
void VekSheet_SetDrawingPath(VekSheetRecord* record, const char* path);
void VekSheet_SetSheetName(VekSheetRecord* record, const char* name);

// Clears the link and address bytes of a record or node (before writing,
// and after reading, so that stored addresses never lead anywhere).
void VekSheet_ClearLink(VekSheetRecord* record);
void VekQueueNode_ClearLinks(VekQueueNode* node);
