// The job pipe's wire format: every message is a 2048-byte block (header,
// file header or data), except the receiver's 4-byte reply (int32 0).
// Integers are little-endian; the layouts are packed with their offsets
// checked, and are read and written as they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#pragma pack(push, 1)

// One per sheet; the first opens the job.
struct VekThrowHeader {
  char tag[8];               // 0    "HEADINF"
  int16_t destination;       // 8    1 this computer, 2 another; not read
  int16_t control;           // 10   -2 stop, -1 abort, 5 spooler, 10/11 direct
  int32_t zero12;            // 12
  int16_t sheet_kind;        // 16
  uint8_t record_head[134];  // 18   the sheet record's first 134 bytes
  uint16_t file_count;       // 152  file headers of this sheet
  uint16_t sheet_count;      // 154  sheets of the job (first header)
  int32_t job_bytes;         // 156  all files of the job; not read
  uint8_t zero160[1888];     // 160
};

// One per file, followed by ceil(size / 2048) data blocks.
struct VekThrowFileHeader {
  char tag[8];               // 0    "FILEINF" ("FILEOUT": the sender stops)
  int32_t size;              // 8    0..2^31 - 1
  char path[300];            // 12   the file on the sending computer
  int16_t file_id;           // 312
  int16_t command_index;     // 314  FTF companions: command index + 1; 0 not given
  uint8_t zero316[2];        // 316
  int16_t delete_after;      // 318  the sender's own flag; not read
  uint8_t zero320[1728];     // 320
};

#pragma pack(pop)

constexpr size_t kVekThrowBlockSize = 2048;
static_assert(sizeof(VekThrowHeader) == kVekThrowBlockSize);
static_assert(offsetof(VekThrowHeader, control) == 10);
static_assert(offsetof(VekThrowHeader, sheet_kind) == 16);
static_assert(offsetof(VekThrowHeader, record_head) == 18);
static_assert(offsetof(VekThrowHeader, file_count) == 152);
static_assert(offsetof(VekThrowHeader, sheet_count) == 154);
static_assert(offsetof(VekThrowHeader, job_bytes) == 156);
static_assert(sizeof(VekThrowFileHeader) == kVekThrowBlockSize);
static_assert(offsetof(VekThrowFileHeader, size) == 8);
static_assert(offsetof(VekThrowFileHeader, path) == 12);
static_assert(offsetof(VekThrowFileHeader, file_id) == 312);
static_assert(offsetof(VekThrowFileHeader, command_index) == 314);
static_assert(offsetof(VekThrowFileHeader, delete_after) == 318);

constexpr int16_t kVekThrowStop = -2;
constexpr int16_t kVekThrowAbort = -1;
constexpr int16_t kVekThrowFromSpooler = 5;
// Data blocks move in runs of up to this many per read or write call.
constexpr int kVekThrowRunBlocks = 32;
// The job pipe of a machine: "\PIPE\VEK\APM<mid>".
constexpr const char* kVekThrowPipePrefix = "\\PIPE\\VEK\\APM";

// File ids.
enum VekThrowFileId : int {
  kThrowPrintSheet = 1, kThrowDrawing = 2, kThrowCalcRecord = 3, kThrowCalcCompanion = 4,
  kThrowText = 5, kThrowBackground = 6, kThrowBackgroundConvert = 7, kThrowPenProps = 10,
  kThrowPasted = 11, kThrowPastedConvert = 12, kThrowFtf = 13, kThrowFtfOverlay = 14,
  kThrowFtfEscape = 15, kThrowPrinterProps = 16, kThrowDocument = 17, kThrowPasteList = 19,
  kThrowPshPen = 20, kThrowJobOptions = 21,
};

// A run buffer kept per thread between files and jobs (a new one cost a
// zero-filled 64 KB allocation at every file). Each side has its own, so a
// thread that sends into a stream it also receives from never shares one.
constexpr int kVekThrowSending = 0;
constexpr int kVekThrowReceiving = 1;
template <int Side>
char* VekThrow_RunBuffer() {
  thread_local std::vector<char> run(kVekThrowRunBlocks * kVekThrowBlockSize);
  return run.data();
}

// Number of data blocks of a file of `size` bytes.
inline int64_t VekThrow_BlockCount(int64_t size) {
  return size <= 0 ? 0 : (size + static_cast<int64_t>(kVekThrowBlockSize) - 1) / static_cast<int64_t>(kVekThrowBlockSize);
}
