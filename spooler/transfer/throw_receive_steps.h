// The reception's steps that go beyond storing a sheet's files: a received
// job's printer property file and papers, and what the maker's programs
// that submit directly (sender kinds 10 and 11) leave to the receiver.
#pragma once

#include <cstdint>
#include <string>

#include "toolframe/printsheet/sheet_job.h"

// A file the reception made or copied: its size, and its bytes on the disk
// when flush is set. -1 when it cannot be opened or flushed.
int64_t ThrowRx_SettleFile(const std::string& path, bool flush);

// A machine that prints through a printer driver (not the PDF maker's
// session machine 12003): the first sheet without a ".PPT" beside its
// drawing gets the machine's default one (its printer-property bit set, its
// size added to the job's total), then every sheet takes its printer's
// paper. made: the file written, for a drop. False when the file written
// cannot be settled.
bool ThrowRx_PrinterProperties(VekSheetJob* job, bool flush, std::string* made);

// Machine 5's calculation sheets: the pen-mode byte of the machine's
// defaults for calculation sheets.
void ThrowRx_CalcPenMode(int machine_id, VekSheetRecord* record);

// A background image sent without a drawing: a drawing of it is made at
// base, and the sheet becomes the machine's drawing sheet for such images,
// keeping the sender's names and output choices. False (nothing changed
// but a removed drawing) when the drawing cannot be made.
bool ThrowRx_BackgroundDrawing(int machine_id, const std::string& image, const std::string& base,
                               VekSheetRecord* record);
