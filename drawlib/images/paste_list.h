// The pasted-image list of a drawing: the background image and the
// kind-20 records, read once from the file, changed or added to in memory
// and written back through the drawing-database manager.
#pragma once

#include <cstdint>

#include "drawlib/paste_records.h"
#include "maker/drawdb/dbcb.h"

// Opaque; made by VekDb_PasteList_Open, freed by VekDb_PasteList_Free.
struct VekPasteList;

// Null when the file is no writable drawing or cannot be read.
VekPasteList* VekDb_PasteList_Open(const char* path);
// Appends a zeroed record of kind 20 on layer 1: 1, or 0 for an invalid list.
int VekDb_PasteList_Add(VekPasteList* list);
// Record n (1-based over existing, then added records): 1, or 0 when the
// list is invalid or n is outside 1..VekImg_PasteTotal. A record set is cut
// to its path field.
int VekDb_PasteList_Get(const VekPasteList* list, PasteRecord* out, int n);
int VekDb_PasteList_Set(VekPasteList* list, const PasteRecord* record, int n);
// The background record (name, x, y and the four bytes at 42): 1 when the
// drawing has one, else 0 (also for an invalid list).
int VekDb_PasteList_GetBackground(const VekPasteList* list, PasteRecord* out);
// The drawing's main (background) image record, as the print stages ask
// for it: 1, or 0 when the list is invalid or the drawing has none.
int VekDbImg_GetMainImage(const VekPasteList* list, PasteRecord* out);
// Replaces the background's path (its place and colour bytes stay) for the
// next save: 1, or 0 when the drawing has none, the list is invalid or the
// path does not fit the record.
int VekDb_PasteList_SetBackgroundPath(VekPasteList* list, const char* path);
// Writes the background, replaces the existing records, appends the added
// ones and sets the paste count, stopping at the first request that fails:
// 1, or 0 (no count is written after a failed replace or append). After a
// save the added records are existing ones at their new positions, so a
// second save appends nothing again.
int VekDb_PasteList_Save(VekPasteList* list);
// 1, or 0 for an invalid list.
int VekDb_PasteList_Free(VekPasteList* list);
// Existing plus added records; 0 for an invalid list.
int VekImg_PasteTotal(const VekPasteList* list);

// The n-th kind-20 element of a drawing open for reading: its record (cut
// to its path field) and its position; the walk's negative answer when
// there are fewer than n.
int32_t VekDb_PasteRec_Read(DBCB* dbcb, int n, PasteRecord* out);
