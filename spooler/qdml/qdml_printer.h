// What document conversion asks of the EMF converter printer: its name from
// PRNDRV.INI, keeping and clearing its queue, and the paper that holds a
// page. Small forms over the print layer, named for this folder, until the
// spooler's printer helpers take them over.
#pragma once

#include <cstddef>

// The printer of key `key` of PRNDRV.INI's [CONVERTER_PRNDRV] (sheet
// folder) into `out` (256 bytes): 1, or 0 with an empty text when there is
// no entry.
int QdmlPrn_ConverterPrinter(const char* key, char* out);
// The first printer whose name holds `part` (without regard to case), else
// the first printer at all, into `out` (256 bytes). 1, or 0 with none.
int QdmlPrn_DriverPrinter(const char* part, char* out);
// Reads the printer's level-2 information and stores it back with
// "keep printed jobs" added. 0; -1 when it cannot be read (not installed);
// -2 when it cannot be stored.
int QdmlPrn_KeepPrintedJobs(const char* printer);
// Pause (1), resume (2) or purge (3); 1 done, 0 refused. A file printer
// refuses, and callers go on as if it had not.
int QdmlPrn_Control(const char* printer, int command);
// The printer paper that holds width x height (0.1 mm) less 1 mm on each
// side, the smallest over both orientations, else the largest paper; its
// size in 0.1 mm in the orientation that holds it. 1, or 0 when the
// printer's paper list cannot be read.
int QdmlPrn_PaperHolding(const char* printer, int width, int height, int* out_width, int* out_height);
