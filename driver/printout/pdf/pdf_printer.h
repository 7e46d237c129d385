// The Distiller printer: the PostScript printer whose parts Distiller
// turns into a PDF, its settings for PDF output and its user-size paper.
#pragma once

#include "platform/print/devmode.h"

// Lets the printer merge and validate the DEVMODE in place.
// 0, -9604 missing argument, -9605 printer not opened, -9606 refused.
int VekPrn_MergeDevMode(const char* printer, DEVMODEA* dm);
// User paper of width x height (0.1 mm), merged. With `check` a DC of the
// printer must agree within 10 mm in width or height: -9930 otherwise,
// -9929 no DC. -9928 missing argument, else the merge's codes.
int VekPrn_SetCustomPaper(const char* printer, DEVMODEA* dm, int width, int height, int check);

// The Distiller printer's default DEVMODE for PDF output: quality at least
// 600, colour, merged. False on any failure. printer: 256 bytes or null.
bool VekPdf_DistillerDevMode(DEVMODEA* out, char* printer);
// The custom paper on the Distiller printer; -19074 without one.
int VekPdf_DistillerPaper(DEVMODEA* dm, int width, int height);
// The byte some PostScript drivers need cleared for Distiller 5 and later;
// other drivers' DEVMODEs (ours among them) stay as they are.
void VekPdf_DriverTweak(DEVMODEA* dm, int distiller_version);
