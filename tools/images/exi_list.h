// A sheet's image print settings: one entry per image of its drawing (the
// background image, then the pasted images in drawing order; entry n is
// image n - 1). Entries 1 to 11 live in the print condition's image slots;
// entries 12 and on in the drawing's ".EXI" file beside it, one 1024-byte
// record per entry with the entry's 10 bytes at its start and zeros after.
// The file has no header and holds (pasted images - 10) records.
//
// The list is the one road the tools and the raster stages read and write
// these through. Every call checks its list first; a freed or foreign list
// is refused, never read.
#pragma once

#include <cstdint>

#include "toolframe/printsheet/print_condition.h"

// One entry, laid out as a print-condition image slot (10 bytes).
using VekExiEntry = VekSheetImageSlot;

inline constexpr int kVekExiSlots = 11;
inline constexpr int kVekExiRecordBytes = 1024;

struct VekExiList {
  int32_t slot_count;        // always 11
  int32_t file_count;        // pasted images - 10, at least 0
  VekPrintCondition* sheet;  // the sheet's print condition
  char exi_path[260];
  uint8_t* entries;          // (11 + file_count) records of 1024 bytes
};

// The list of the drawing's images for the sheet: null for a missing
// argument or when the drawing's paste list cannot be opened. Entries past
// the file's end (or all of them, when it is missing) keep the defaults
// (channel mask 7, everything else 0); of an entry the file's end cuts, the
// fields before the cut are read.
VekExiList* VekExi_Load(const char* drawing_path, VekPrintCondition* sheet);
// 1 when 1 <= n <= 11 + file_count (the 10 bytes copied out when out is
// given), else 0.
int VekExi_GetEntry(const VekExiList* list, VekExiEntry* out, int n);
// The same range; copies the 10 bytes in.
int VekExi_SetEntry(VekExiList* list, const VekExiEntry* entry, int n);
// Entries 1 to 11 into the sheet's slots; with file entries, the ".EXI"
// written whole under a temporary name and renamed over the old one, and
// only then the sheet's ".EXI" bit (kVekFileFlagImageList) set. 1, or 0 for an invalid list or a
// file that could not be written whole (the old file then stays as it was).
// A list without file entries neither deletes an existing file nor clears
// the bit.
int VekExi_Save(VekExiList* list);
// Frees the entry block and the list; an invalid list is left alone.
void VekExi_Free(VekExiList* list);
