// The start of vekpen: reading the frame file, the checks and their boxes.
// The start codes are also the exit codes the spooler reads (it deletes the
// frame file on any code but 0).
#pragma once

#include <string>

#include "tools/pen/pen_job.h"

enum VekPenStart : int {
  kVekPenStartOk = 0,
  kVekPenStartBadArgs = 1,      // no file or no record
  kVekPenStartNotDrawing = 2,   // sheet class is not 1
  kVekPenStartAppPens = 3,      // application pens kept
  kVekPenStartFromDrawing = 4,  // colours and widths from the drawing (vekpen), or not (vekpenwd)
};

// What the three tools share before their own checks: argv[1] read into
// the job (a failure names the path on standard error as `program`), the
// start mode from argv[2], the critical-error boxes off. 0 or 1.
int VekPen_StartJob(const char* program, int argc, char** argv, VekPenJob* job);
// Why a frame file gives no record, in words (UTF-8) that end the message:
// missing, a folder, unreadable, or shorter than half a record.
std::string VekPen_WhyNoRecord(const char* path);
// One line on standard error for start codes 2 to 4, naming the frame file.
void VekPen_ReportStart(const char* program, int code, const VekPenJob& job);

// vekpen's start on VekPen_Job(): the codes above; an application-pens
// sheet asks the operator first (OK clears the bit in the first record).
int VekPen_Init(int argc, char** argv);
// The box of a start code (none for 0).
void VekPen_InitMessage(int code);
// The box of a start code with the tool's own text for code 4.
void VekPen_StartMessage(int code, const char* from_drawing_text);
// The box text of a start code; `from_drawing_text` is code 4's.
const char* VekPen_StartText(int code, const char* from_drawing_text);
