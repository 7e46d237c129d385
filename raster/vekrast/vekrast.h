// vekrast: the device side of raster machines run by hand, its sample sheet,
// and the tools that read back what the raster road wrote.
#pragma once

#include <string>
#include <vector>

#include "raster/vekrast/job_record.h"

// The copy of a job's sheet record that `vekrast job` leaves in its output
// folder beside the RTL files; `vekrast compare` reads it.
inline constexpr const char* kVekRastRecordFile = "SHEET.REC";

// rtl2png: decodes the RTL files onto one white page and writes it as PNG.
// 0 written; 1 a file that cannot be read or decoded, or the PNG not written
// (said in words with the path as given).
int VekRast_Rtl2Png(const std::string& png, const std::vector<std::string>& rtl_files);

// job: the sheet record and print sheet of the drawing written in the
// machine's temporary folder (the record also as OUTDIR's kVekRastRecordFile),
// the passes run by `threads` controllers at a time into OUTDIR as
// P<pass>.RTL, one line "pass <p> thread <t> exit <c>" per run, then the
// clean-up run. 0 when the job ended with 0; 1 when it ended otherwise or a
// file could not be made (said in words).
int VekRast_Job(const VekRastJobOptions& options, int threads, const std::string& outdir);

int VekRast_Main(int argc, char** argv);
