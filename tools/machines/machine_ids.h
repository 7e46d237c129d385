// Machine id tables: which machines are RIP-driven or print on both sides,
// their default image gamma, their model code (DMY_PEN.BIN of the sheet
// folder) and their output class.
#pragma once

#include <cstdint>

// DMY_PEN.BIN: 8-byte records {i32 mid, i32 model}, no header; the first
// record of a key counts, a trailing piece shorter than 8 bytes is ignored.
struct VekDmyPenEntry {
  int32_t key;
  int32_t value;
};
static_assert(sizeof(VekDmyPenEntry) == 8);

// The value paired with key in the sheet folder's DMY_PEN.BIN; 0 when none
// (a missing file prints "VekPrn_PSheetNameHeadGet fopen Error\n").
int VekPrn_DmyPenLookup(int key);
int VekPrn_PSheetNameHeadGet(const char* path, int key);
// Writes the records to path, replacing the file. 1 on success.
int VekPrn_DmyPenWrite(const char* path, const VekDmyPenEntry* entries, int count);

// 1 for 8651, 8653 and 8655..8667.
int VekDev_IsRipMachine(int mid);
// 1 for 222, 223, 8030 and 8031.
int VekDev_IsDuplexMachine(int mid);
double VekDev_DefaultGamma(int mid);
// The machine's model code from DMY_PEN.BIN when it is a known model code
// (DevInf_IsModelCode), else 0.
int VekDev_ModelCode(int mid);
// 1 with the output class when the machine's definition can be read, else
// 0 with class 0.
int VekDev_OutputClass(int mid, int* out_class);
