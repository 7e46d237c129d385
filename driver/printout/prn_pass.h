// One run of the printer output stage and how it reads a file: the run's
// state in one object, each script or page file checked whole and then read
// through a pass, with the sheet's progress window and Cancel looked at as
// the records go by.
#pragma once

#include <cstdint>
#include <string>

#include "driver/pmp/pmp_reader.h"
#include "driver/printout/prn_output.h"
#include "driver/printout/prn_records.h"
#include "platform/user/user_types.h"

// The PDF book pass: the machine file's paths and the part being written.
struct DrvPdfPass {
  std::string pdfPath, jobOptions;
  PmpInitRecord savedInit{};
  int32_t savedPaperX = 0, savedPaperY = 0;
  int startFailed = 0;
  int machineFileBad = 0;  // a PDF machine file that is short or malformed
};

struct DrvPrnRun {
  const char* script = nullptr;
  int keepGoing = 0;
  long machineId = 0;
  unsigned bookFlags = 0;
  int firstInitPending = 0;
  int bookFirstPending = 0;
  int pageFlags = 0;     // print-start flags of the book page being read
  HWND progress = 0;      // the book's window (pages)
  HWND sheetProgress = 0; // the sheet's window (records), after a second of work
  int sheetWindowDecided = 0;  // made, or left to the spooler's progress window
  std::string sheetName;  // TITLE of the last INITIALIZE read (the first, from the check on)
  int nameChecked = 0;    // the check of the file being read has found its first INITIALIZE
  long sheetMachine = 0;  // VEK_ID of that INITIALIZE
  PmpReadCallback pass = nullptr;  // the pass a read hands its codes to
  long recordsTotal = 0, recordsDone = 0;  // of the file being read
  double started = 0, lastTick = 0;        // seconds
  int stopped = 0;       // the stop flag or Cancel ended the run
  int startFailed = 0;
  // The pass's document was ended at its script's end: a stop or Cancel
  // seen from then on stops nothing, and the run that put it out is no
  // stopped run (its sheet would be printed again).
  int documentOut = 0;
  int unread = 0;        // a script or page file could not be read or was no page script
  // Images that could not be placed: each was left off its page, which
  // printed on; the sheet fails.
  int placeFailed = 0;
  DrvOutState out;
  DrvRecAttributes attr;
  DrvPdfPass pdf;
};

// The run a pass's context holds.
inline DrvPrnRun& DrvPrn_RunOf(void* context) { return *static_cast<DrvPrnRun*>(context); }

// The run's clock starts: its sheet window shows a second from now.
void DrvPrn_StartClock(DrvPrnRun& run);

// The drawing codes every pass handles alike: PAINT and DRAFT records,
// IMAGE records; other codes do nothing. An image that cannot be placed is
// left off and told (standard error, trace, the stage's box once a run); the
// page goes on and the run fails.
void DrvPrn_Draw(DrvPrnRun& run, int code, const void* record);

// Reads one script or page file through a pass's callback with the run as
// its context. False (with the message shown) when the file cannot be read
// or is no page script.
bool DrvPrn_ReadPass(DrvPrnRun& run, const char* path, PmpReadCallback pass);
