// Stage 1 of the raster controller: every image of the sheet that overlaps
// the pass's target pasted into it by PASTEIMG, metafiles turned into
// bitmaps at the target resolution first.
#pragma once

#include "raster/job/raster_job.h"

// 1 on success (also when stopped or when the target is the one image), 0
// on failure.
int RastCtl_StagePaste(RasterJob& job);
// The same with the paste program named (the stage's is "PASTEIMG.EXE").
int RastCtl_StagePasteWith(RasterJob& job, const char* program);
// Replaces a pasted metafile by a bitmap (an "MFB" file) at the target
// resolution and knocks its area out of the target. 1 on success or when
// there is nothing to do, 0 on failure.
int RastCtl_MetaToBitmap(RasterJob& job, PasteRecord& record);
