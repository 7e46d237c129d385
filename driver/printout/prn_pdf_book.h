// The PDF book output of the PDF machine (12003): its pages through the
// Distiller printer into PostScript parts and a PDF.
#pragma once

#include "driver/printout/prn_images.h"

// The exit status of the run (prn_util.h); keep_going is cleared on a stop.
int DrvPdf_BookOutput(long machine_id, int* keep_going);
