// A drawing sheet made from a drawing file, as vekthrow submits it: the
// sheet record a spooler's dialog would build for the drawing.
#pragma once

#include <string>

#include "toolframe/printsheet/sheet_job.h"
#include "toolframe/printsheet/sheet_record.h"

// Fills record for the drawing: its full path (a native path inside the
// suite root by its drive letter: VekSheet_DrawingPathFor), its file name
// (cut to 34 bytes) as the sheet name, extents and size from the drawing's
// frame; the print sheet from ps_path, else the one made for the drawing
// (its base name as the title, its kind, the machine's pens) with one copy,
// every print item, A3 landscape, fitted; machine at 1694, net index at 2946, the continuous
// flag, and the file flags of an existing ".PPP", ".PPT", ".EXI". 1, or 0
// with *why (UTF-8).
int VekThrow_DrawingSheet(VekSheetRecord* record, long machine_id, const char* drawing, const char* ps_path,
                          int net_index, bool continuous, std::string* why);
// Drawings sent together go out each on a page of its own: every sheet of a
// job of several whose sub-kind is 0 gets 5 (one page job per sheet). A
// sub-kind a given print sheet chose stays; a job of one sheet is left alone.
void VekThrow_SheetsOnOwnPages(VekSheetJob* job);
// The net id of a configured computer name (case ignored); -1 unknown.
int VekThrow_NetIdOfName(const char* name);
