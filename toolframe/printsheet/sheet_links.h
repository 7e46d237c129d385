// Links between the sheet records of one job, kept outside the records.
//
// A record's own link bytes (3206) are always 0. Who holds a sequence of
// records registers it here, and VekSheet_Next answers the record that
// follows. The registry is process-wide and locked, so reception, list and
// dialog threads may ask at once. Two kinds of sequence exist:
// - a job (sheet_job.h): separately allocated records, linked one by one;
// - a frame block of a tool: `count` records side by side in one block.
#pragma once

#include <cstddef>

struct VekSheetRecord;

// The next record of the sequence that holds `record`; null for the last
// record, a null record or one that no sequence holds.
VekSheetRecord* VekSheet_Next(const VekSheetRecord* record);

// A block of `count` records side by side: record i is followed by i + 1.
// Linking a block again replaces its count. Nothing for a null block or a
// count below 1.
void VekSheet_LinkBlock(VekSheetRecord* block, int count);
void VekSheet_UnlinkBlock(VekSheetRecord* block);

// One link of a job's chain: `record` follows `previous` (null: `record`
// starts a chain) and ends the chain until something is linked after it.
void VekSheet_LinkAfter(VekSheetRecord* previous, VekSheetRecord* record);
// Forgets `record` and its own link; a record that pointed at it ends its
// chain.
void VekSheet_Unlink(VekSheetRecord* record);
