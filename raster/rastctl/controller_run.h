// One run of the raster controller: the job's files, the clean-up after an
// image job, the information-only pass, and a pass planned and made by the
// stages.
#pragma once

#include <string>

#include "raster/job/raster_job.h"
#include "raster/rastctl/progress.h"
#include "raster/rastctl/stages.h"

// What a run starts and where its progress goes (null: the driver window).
struct RastCtlRunWith {
  RastCtlPrograms programs;
  RastCtlPost post = nullptr;
};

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
// information-only pass (-1), 8 the information file not written, 50 the
// clip file not written; then the pass planned (3 no such pass or no
// target, traced) and the four stages run with a progress step before and
// after each (4 to 7 for the stage that failed); else 0 for the last pass
// or nothing to raster, 99 when more passes follow. The .BI file goes to
// the common temporary folder. *failure receives what could not be read,
// in words with its path. The target stays for RastCtl_Finish.
int RastCtl_RunJob(RasterJob* job, const char* param_path, std::string* failure = nullptr,
                   const RastCtlRunWith& with = {});

// The end of a run: the error box of the code (none for 0, 3 and 99); when
// the machine was stopped, the RTL file deleted and the code 0; the target
// deleted in every case. The code the process ends with.
int RastCtl_Finish(RasterJob* job, int code);

// The program: exactly one argument, else exit 0 at once with a trace
// line; --help and wrong options as every program.
int RastCtl_Main(int argc, char** argv);
