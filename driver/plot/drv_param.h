// The driver parameter file: the one input on the plot driver's command
// line. ALLCOUNT, DESTINATION and PPTFILE make the header, then one
// DRAFTFILE / SHEETFILE pair per sheet, "KEY = VALUE" a line, paths in
// square brackets.
//
// Lines are read whole (a path never arrives in pieces) and a trailing CR is
// dropped, so files written with LF or CR LF read alike. A path that does not
// fit its 260-byte field ends the job instead of being cut: a cut path would
// name another file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

constexpr int kVekDrvPathSize = 260;
constexpr int kVekDrvKeyMax = 40;

constexpr int kVekDrvKeyAllCount = 1101;
constexpr int kVekDrvKeyDestination = 1102;
constexpr int kVekDrvKeyPptFile = 1103;
constexpr int kVekDrvKeyDraftFile = 1201;
constexpr int kVekDrvKeySheetFile = 1202;
// "JOB = [path]" / "JOBPART = [path]": the job whose output this run is, as
// the spooler records it (JOBPART: not the job's last output). A parameter
// file without it, as other programs write them, names none.
constexpr int kVekDrvKeyJob = 1203;
constexpr int kVekDrvKeyJobPart = 1204;

struct VekDrvParamHeader {
  int16_t count = 0;
  char destination[kVekDrvPathSize] = {};
  char ppt_file[kVekDrvPathSize] = {};
  char job[kVekDrvPathSize] = {};
  bool job_part = false;
};

struct VekDrvSheetEntry {
  char drawing[kVekDrvPathSize] = {};
  char sheet[kVekDrvPathSize] = {};
};

// The parameter file as the reader leaves it, owned by the job for its whole
// run: the header and one entry per sheet, in file order.
struct VekDrvParamFile {
  VekDrvParamHeader header;
  std::vector<VekDrvSheetEntry> sheets;
};

// The code of a key (exact, case-sensitive), 0 for any other word.
int VekDrv_ParamKeyCode(const char* key);

// Results of the two reading phases.
constexpr int kVekDrvParamDone = 1;
constexpr int kVekDrvParamShort = 0;   // the file ended first (traced)
constexpr int kVekDrvParamBad = -1;    // a value that ends the job (traced)

// Reads lines until ALLCOUNT, DESTINATION and PPTFILE have all been seen.
// An ALLCOUNT outside 1..32767 is bad.
int VekDrv_ParamReadHeader(FILE* file, VekDrvParamHeader* header);
// Reads `count` complete DRAFTFILE / SHEETFILE entries into `table`.
int VekDrv_ParamReadEntries(FILE* file, std::vector<VekDrvSheetEntry>* table, int count);

// Both phases on the file at a suite path: 1 read; 0 not opened (nothing
// traced) or too short, -1 bad (both traced).
int VekDrv_ParamRead(const char* path, VekDrvParamFile* param);
