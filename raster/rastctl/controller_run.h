// One run of the raster controller, as far as it goes without planning: the
// job's files, the clean-up after an image job, and the information-only
// pass.
#pragma once

#include <string>

#include "raster/job/raster_job.h"

// The machine's temporary folder (with its trailing backslash) and this
// thread's target and RTL names in it: "Target.BM<n>", "Target.RT<n>".
// False when the folder cannot be had.
bool RastCtl_MakeTargetNames(RasterJob* job, std::string* folder);

// The clean-up after an image job: every "*.<ext>" of the machine's
// temporary folder for PRM, BIN, IMG, CMY, BM*, RT*, MI*, SRC, OLN and MFB,
// in that order, then the record file. Always 0.
int RastCtl_CleanUp(const RasterJob& job, const std::string& folder);

// The run for a parameter file: 1 unreadable parameter file, 2 unreadable
// record, 0 after the clean-up (empty print sheet line) or an
// information-only pass (-1), 8 the information file not written; 3 for
// every pass that needs planning, which this controller cannot do yet
// (traced). The .BI file goes to the common temporary folder. *failure
// receives what could not be read, in words with its path.
int RastCtl_RunJob(RasterJob* job, const char* param_path, std::string* failure = nullptr);

// The program: exactly one argument, else exit 0 at once with a trace
// line; --help and wrong options as every program.
int RastCtl_Main(int argc, char** argv);
