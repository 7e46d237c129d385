// The files between the division job and the cutting program: the
// parameter file it is started with and the part list it leaves. Both are
// packed little-endian records whose memory form is their file form, so
// the job, the cutting program and the automatic division tool share one
// layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/division/div_table.h"

constexpr int kLSeatPathField = 100;

#pragma pack(push, 1)
// VEKLSEAT.INF.
struct VekLSeatInf {
  char drawing[kLSeatPathField];    // the drawing to cut
  char print_sheet[kLSeatPathField];  // <dir>/<name>.PS
  DivTable table;
  char end_list[kLSeatPathField];   // <dir>/<name>.END
};

// One record of the part list (.END), one per part.
struct DivEndRecord {
  char drawing[133];      // the part's drawing
  double width;
  double height;
  char print_sheet[100];  // the part's print sheet (2048 bytes)
};
#pragma pack(pop)

static_assert(sizeof(VekLSeatInf) == 2870);
static_assert(offsetof(VekLSeatInf, print_sheet) == 100 && offsetof(VekLSeatInf, table) == 200 &&
              offsetof(VekLSeatInf, end_list) == 2770);
static_assert(sizeof(DivEndRecord) == 249);
static_assert(offsetof(DivEndRecord, width) == 133 && offsetof(DivEndRecord, height) == 141 &&
              offsetof(DivEndRecord, print_sheet) == 149);

// Copies `path` into a field with its NUL; false (field cleared) when it
// does not fit.
bool DivFile_PutPath(char* field, size_t size, const std::string& path);
// Whether the field holds its NUL.
bool DivFile_PathFits(const char* field, size_t size);

// Fills the parameter record. False when a path does not fit its field.
bool VekLSeatInf_Make(VekLSeatInf* inf, const std::string& drawing, const std::string& print_sheet,
                      const DivTable& table, const std::string& end_list);
// Writes the record in one piece. 0; -1 when the file cannot be created
// (trace "fopen Error"), -2 when it is not fully written (trace "fwrite
// Error").
int VekLSeatInf_Write(const std::string& path, const VekLSeatInf& inf);
// Reads a record of exactly 2870 bytes. Empty message, or why not.
std::string VekLSeatInf_Read(const std::string& path, VekLSeatInf* inf);

// Reads a whole part list, checked: its size a multiple of 249 and every
// path holding its NUL inside its field. Empty message, or why not.
std::string DivEnd_Read(const std::string& path, std::vector<DivEndRecord>* records);
// Writes the list through a temporary file renamed over it, so a failure
// leaves the old list whole. Empty message, or why not.
std::string DivEnd_Write(const std::string& path, const std::vector<DivEndRecord>& records);
