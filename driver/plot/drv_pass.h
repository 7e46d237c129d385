// The driver's drawing load and element pass: a sheet's drawing loaded into
// the display list, then walked once per pass, every selected element
// handed to the library's drawer with the plot sink, whose primitives the
// emitter writes as page-script records.
#pragma once

#include "driver/plot/drv_job.h"

// Loads the drawing for the passes of the current sheet: 0 loaded, 1 not
// (traced). The pen override file (".PPP" beside it) is taken when the
// sheet asks for it.
int DraftRast_MemDBInit(VekDrvJob* job, const char* drawing);
// Unloads it (nothing when nothing is loaded).
void DraftRast_MemDBClose(VekDrvJob* job);
// One walk of the loaded drawing with the layer switches of the pass.
void DraftRast_ElementPass(VekDrvJob* job, int pass);
// Number of pasted images the loaded drawing's header counts.
int DraftRast_PasteCount();
