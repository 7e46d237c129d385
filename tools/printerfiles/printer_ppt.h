// Printer property files (".PPT": the DEVMODE of the printer a sheet prints
// on) and the paper of a printer-driver machine's sheet taken from them.
//
// A ".PPT" comes from outside (another computer, an older installation, a
// damaged disk): its bytes are used only when they make a DEVMODE of the
// print layer's form (Prn_DevModeImport); anything else reads as no file.
#pragma once

#include "platform/print/devmode.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/printsheet/sheet_record.h"

// The machine's default property file: the cabinet folder of kind 2,
// "\Pr<mid>.000". The sheet kind and the third value do not change it.
// out: MAX_PATH bytes. 1, or 0 with an empty text when there is no cabinet.
int VekPrn_CabinetPptPath(int machine_id, int sheet_kind, int unused, char* out);

// Reads a property file into a new DEVMODE block the caller frees with
// std::free (or Mem_Free). 1 read; 0 when the file cannot be opened, is not
// a DEVMODE, or is empty: only a file that opened and held no byte is
// deleted (a file that cannot be opened is kept).
int VekPrn_PptRead(const char* path, DEVMODEA** out);
// The same read for a look only: an empty file is left as it is.
int VekPrn_PptPeek(const char* path, DEVMODEA** out);

// The printer a property record names (the whole name of a long one). out:
// 256 bytes. 0, or -1 for a null argument or a long-name mark without the
// name.
int VekPrn_PptPrinterName(const DEVMODEA* devmode, char* out);

// The standard paper (A0-A6, B0-B6 JIS, fanfold 19-23) that holds width x
// height (mm) with the least waste, the first of equal waste. 1 with its
// kind, size number and orientation (2 when the height is the smaller); 0
// with the largest row (B0) when none holds it. Outputs start at 0.
int VekPrn_NearestStdPaper(double width, double height, int* out_kind, int* out_number, int* out_orientation);

// The nearest standard paper into the description, else a free size of
// width x height. Nothing for a null description.
void VekPrn_PaperDescFromSize(double width, double height, VekPaperDesc* paper);

// The printer's colour and paper into a printer-driver machine's sheet:
// colour mode 2 (monochrome) or 1; the paper of the DEVMODE's code and
// orientation as the nearest standard paper, or for a free-size sheet the
// physical page. A paper the printer does not offer changes only the colour.
void VekPrn_PptToSheet(const DEVMODEA* devmode, VekSheetRecord* record);

// Machine of the PDF maker: it prints through a printer driver but chooses
// its own page, so its sheets keep their paper.
constexpr int kVekPdfMakerMachine = 12003;

// 1 when the sheet's machine (record 1694) prints through a printer driver
// and is not the PDF maker's; 0 otherwise or for a null record.
int VekPrn_IsPrinterDriverSheet(const VekSheetRecord* record);

// For a free-size sheet of a printer-driver machine: the sheet's ".PPT"
// (else the machine's default file) applied to the record. 0; -1 null
// record; -2 the file cannot be read.
int VekPrn_SheetPaperFromPrinter(VekSheetRecord* record);
