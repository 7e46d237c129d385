// The driver's element pass: a sheet's drawing loaded into the memory
// drawing database in the order of the print sheet's pen terms, then walked
// once per pass, every selected element handed to the library's drawer with
// the plot sink, whose primitives the emitter writes as page-script records.
#pragma once

#include <cstddef>

#include "driver/plot/drv_job_state.h"

// Loads the drawing for the passes of the current sheet (each listed
// element a progress step; a stop ends the load): 0 loaded, 1 not.
int VekDrv_LoadDrawing(VekDrvJob* job, const char* drawing);
// Unloads it (nothing when nothing is loaded); the id-list file goes too.
void VekDrv_UnloadDrawing();
// One walk of the loaded drawing with the layer switches of the pass. The
// vector and white-edge passes of a drawing of at least
// DraftRast_SetHelpedPassFrom elements (kVekDrvHelpedPassFrom unless set)
// are formatted with the help of other threads; the script is the same
// byte for byte.
void DraftRast_ElementPass(VekDrvJob* job, int pass);
inline constexpr size_t kVekDrvHelpedPassFrom = 65536;
// Sets that size (tests compare both walks on small drawings).
void DraftRast_SetHelpedPassFrom(size_t elements);
