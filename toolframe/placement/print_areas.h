// Margins and printable areas of the paper: on a printer of the print layer
// (from its page caps) and on a machine (from its output kind). Margins are
// in whole mm.
#pragma once

#include "toolframe/printsheet/print_condition.h"

// Margins of the named printer's default paper in the given orientation (1
// or 2; another value keeps the printer's own): the unprintable strips
// rounded half away from zero to whole mm. 1, or 0 (outputs unchanged) when
// the name is missing, the printer or its paper is unknown or a resolution
// is not above 0. Out pointers may be null.
int VekPrn_WinPrinterMargins(const char* printer_name, int orientation, int* left, int* bottom,
                             int* right, int* top);

// The paper less the printer's margins (each difference rounded half away
// from zero), asked in the paper's orientation (2 when it is wider than
// high). 1, or 0 (outputs unchanged) without a printer name or its margins.
int VekPrn_PrinterPrintArea(const char* printer_name, const VekPaperDesc* paper,
                            double* out_width, double* out_height);

// Unprintable margins of a machine by its output kind: m1 and m2 along x,
// m3 and m4 along y. Output kinds 4 and 5 have their rules (the machine id
// itself and the orientation decide); any other kind, and a machine without
// a definition, gives 0, 0, 0, 0. Returns the output kind used (-1 without
// a definition). Out pointers may be null.
int VekPrn_MachineMargins(int machine_id, int orientation, int* m1, int* m2, int* m3, int* m4);

// The paper less the machine's margins: height - (m3 + m4), width -
// (m1 + m2), the orientation being 1 when the paper is higher than wide.
// Returns VekPrn_PaperSize's answer.
int VekPrn_MachinePrintArea(int machine_id, const VekPaperDesc* paper, double* out_height,
                            double* out_width);

// Output kind of machine |machine_id| (the device definition's common-record
// byte 84), or -1 when the machine has no definition. A machine entered in
// the table below answers from it without reading the definition files.
int VekPrn_MachineOutputKind(int machine_id);
// Fills and empties that table (tests and the benchmark; -1 enters a
// machine without a definition).
void VekPrn_SetMachineOutputKind(int machine_id, int output_kind);
void VekPrn_ClearMachineOutputKinds();

// The pen/raster question asked for the no-margin rule: by default the
// device information library (DevInf_VekMachine_IdCheckPenRast). Tests and
// the benchmark install their own answer; nullptr restores the default.
using VekPrnPenRastQuery = int (*)(int machine_id);
void VekPrn_SetPenRastQuery(VekPrnPenRastQuery query);
int VekPrn_PenRast(int machine_id);
