// The printer output stage's run: the collecting pass over one page
// script, then, when a book is complete, the printer book output (or the
// PDF book output of the PDF machine). Everything a run changes lives in
// one DrvPrnRun.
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
  std::string sheetName;  // TITLE of the last INITIALIZE read
  PmpReadCallback pass = nullptr;  // the pass a read hands its codes to
  long recordsTotal = 0, recordsDone = 0;  // of the file being read
  double started = 0, lastTick = 0;        // seconds
  int stopped = 0;       // the stop flag or Cancel ended the run
  int startFailed = 0;
  int unread = 0;        // a script or page file could not be read or was no page script
  DrvOutState out;
  DrvRecAttributes attr;
  DrvPdfPass pdf;
};

// The whole job for the script; the exit status of the stage's programs
// (prn_util.h: done, output failure, PDF failure, stopped or cancelled,
// script unreadable or not a page script).
int DrvPrn_Run(const char* script);

// The program: "--help", one argument (the script) or nothing.
int DrvPrn_Main(int argc, char** argv);

// The drawing codes every pass handles alike: PAINT and DRAFT records,
// IMAGE records; other codes do nothing.
void DrvPrn_Draw(DrvPrnRun& run, int code, const void* record);

// Reads one script or page file through a pass's callback with the run as
// its context. False (with the message shown) when the file cannot be read
// or is no page script.
bool DrvPrn_ReadPass(DrvPrnRun& run, const char* path, PmpReadCallback pass);
