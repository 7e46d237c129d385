// Print start, page change and end of output: a printer document per
// INITIALIZE record (or one per printer book), the DEVMODE from the sheet's
// printer property file or the machine's substitute printer, the paper,
// copies, colour and duplex of the page, and the conversion from 1/100 mm
// to device pixels the interpreter and the image placement use.
#pragma once

#include <cstdint>
#include <string>

#include "driver/printout/prn_device.h"
#include "driver/pmp/pmp_reader.h"

// Print-start flags.
enum : int {
  kDrvStartFirst = 1,
  kDrvStartLast = 2,
  kDrvStartPdf = 4,
  kDrvStartBook = 8,
};

struct DrvOutState {
  DrvDevice* device = nullptr;
  int pageHasContent = 0;
  int32_t machineId = 0;
  int32_t marginX = 0, marginY = 0;  // 1/100 mm
  int pdfMode = 0;
  int32_t pixelsPerMetreX = 0, pixelsPerMetreY = 0;
  int lastR = -1, lastG = -1, lastB = -1;
  int lastPenWidth = -1;
  int lastCharWidth = -1, lastCharHeight = -1;
  std::string lastFace;
  int lastStyle = -1;
  int outlineFilled = 0;  // a filled outline was drawn on this page
  unsigned long failure = 0;  // the last output failure: a page or the document did not end (0: none)
  int cancelled = 0;  // Cancel was pressed: an open document is thrown away as on a stop
};

struct DrvStartArgs {
  int32_t machineId = 0;
  int copies = 1;
  const char* title = "";
  int32_t paperX = 0, paperY = 0;  // mm
  int freeSize = 0;
  double scaleX = 1, scaleY = 1;   // passed on, not used
  const char* propertyFile = "";
  int doubleFace = 0, bindPos = 0;
  int monochrome = 0;
  int flags = 0;
};

// 0 when a device is open, 1 on failure.
int DrvOut_PrintStart(DrvOutState& s, const DrvStartArgs& args);
// The same from a record; a failure shows the stage's printer warning.
int DrvOut_PrintStartRecord(DrvOutState& s, const PmpInitRecord& rec, int flags);
// Ends the page and starts the next (with a new paper when a size is
// given); nothing when the page holds nothing yet. 0, or 1 after a failure
// was shown and the device released (the run fails: s.failure).
int DrvOut_PageChange(DrvOutState& s, const int32_t* size);
// Ends the page and the document and releases the device. 0, or 1 after
// a failure was shown (the document is kept unsent by the print layer), or
// kDrvOutThrownAway when a stop or Cancel seen at its end threw it away:
// nothing was put out.
constexpr int kDrvOutThrownAway = 2;
int DrvOut_EndOutput(DrvOutState& s);
// A device still open (a stopped run) is released, its document aborted.
void DrvOut_ReleaseOpen(DrvOutState& s);
// Asked by the print layer at every page and document call.
BOOL DrvOut_AbortProc(HDC dc, int error);

// 1/100 mm to device pixels (halves away from zero), and the floating form.
int DrvOut_ToPixelsX(const DrvOutState& s, double v);
int DrvOut_ToPixelsY(const DrvOutState& s, double v);
double DrvOut_ToPixelsXF(const DrvOutState& s, double v);
double DrvOut_ToPixelsYF(const DrvOutState& s, double v);

// The printer's paper that holds width x height (mm) less 1 mm each side,
// else its largest (VekPrn_SelectPrinterPaper), into the DEVMODE (paper
// code and medium, orientation, their field bits). False when the printer
// has no papers.
bool DrvOut_SelectPaper(const char* printer, DEVMODEA* dm, int width, int height);
// A ".PPT" printer property file (VekPrn_PptRead): its DEVMODE, validated.
// False when the file is missing, unreadable or not a usable DEVMODE.
bool DrvOut_ReadPropertyFile(const char* path, DEVMODEA* dm);
