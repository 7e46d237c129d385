// TUF documents become drawing databases through TUF2DRW. A TUF file that
// carries the suite's print settings ("VEK_PRINT" lines) needs the machine
// and network ids beside them; the converter is then given a copy that has
// the missing "VEK_MID" and "VEK_NETID" lines after each "VEK_PRINT" line.
#pragma once

#include <string>

// The file TUF2DRW is to convert: the TUF file itself when it has no
// "VEK_PRINT" line, or already has "VEK_PRINT", "VEK_MID" and "VEK_NETID"
// lines; else a copy beside it with the extension ".T#_" (*made set). Lines
// are copied whole, their line ends kept; an inserted line takes the line
// end of the "VEK_PRINT" line before it. 1, or 0 when the file cannot be
// read or the copy cannot be written.
int CadConv_TufPrepare(long machine_id, int network_id, const char* tuf_file, std::string* to_convert,
                       bool* made);

// Converts: non-zero when TUF2DRW exited with 0. The copy is deleted.
int CadConv_TufToDrawing(long machine_id, int network_id, const char* tuf_file, const char* drawing);
