// The suite's print settings carried inside a CAD file: up to four entries
// "QUZVEK_PRN1".."QUZVEK_PRN4" of a 2048-byte print condition each, with
// the pen settings of the same number in "QUZVEK_TPRN1".."4", read through
// the exchange converter XCHGSTD.
#pragma once

#include "docprint/docjob/cad_command.h"
#include "toolframe/printsheet/print_condition.h"

// Reads one entry into the 2048-byte buffer: 0 when XCHGSTD ran, exited 0
// and left exactly 2048 bytes (a shorter or longer exchange file is no
// entry, so no stale bytes are taken for a condition); else the start
// failure code, the converter's exit code or -1.
int CadPrn_ReadEntry(const char* cad_file, CadKind kind, const char* entry, unsigned char* out2048);
// Writes a pen-setting entry into pen_settings (the exchange file is the
// pen-settings file itself). 0, or as above.
int CadPrn_ReadPenEntry(const char* cad_file, CadKind kind, const char* entry, const char* pen_settings);

// Looks at all four entries; the last whose device class equals the
// machine's is brought to version 300 for the machine and copied out (the
// higher number wins). The form with pens also reads that entry's pen
// settings into pen_settings. 1 when one matched.
int CadPrn_FindForDevice(const char* cad_file, long machine_id, CadKind kind, VekPrintCondition* out);
int CadPrn_FindForDeviceWithPens(const char* cad_file, long machine_id, CadKind kind, VekPrintCondition* out,
                                 const char* pen_settings);

// Test seam: the command runner (VekProc_RunCommand waiting when null).
// Returns the start failure code, else the exit code.
using CadPrnRunFn = int (*)(const char* command_line);
void CadPrn_SetRunner(CadPrnRunFn run);
