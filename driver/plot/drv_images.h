// Pasted images and the background image of a drawing in the page script:
// one group of image keys ending in "GO_IMAGE" each.
#pragma once

#include <cstdint>

#include "driver/plot/drv_job.h"

// SEETHROUGH and SEETHROUGH_RANGE of an image of that bit count: a range
// only for RIP output or once the sheet has paint (20 on printer-driver
// machines, else the sheet's or 15), none for one-bit images.
void VekDrv_SeeThrough(const VekDrvJob* job, int bit_count, VekPmpImageRecord* keys);

// The pasted images a drawing's header counts; 0 when it cannot be read.
int VekDrv_DrawingPasteCount(const char* drawing);

// KAKUDO_ID of a placement angle: 1 none, 2 90 degrees, 3 180, 4 270, each
// within 0.00001; 0 for any other angle.
int VekDrv_KakudoId(double angle);

// CMS_FILENAME of a colour image: key SCAN1 of section CMS of the suite's
// system ini, "DUMMY" by default.
void VekDrv_CmsName(char out[260]);

// 1 when the machine's output program places metafiles itself (RIP and
// printer-driver machines, output classes 2, 4, 6 and 8, and 8118); other
// machines get a bitmap made from the metafile.
int VekDrv_PlacesMetafiles(long mid);

// A pasted metafile as a temporary bitmap ("MFB" in the machine's temporary
// folder, listed in the job's temporary files) at the device resolution:
// the record then places the bitmap (pixel position, whole image, scales 1,
// no angle) and path names it. 1 done or not a metafile; 0 failed (traced,
// no bitmap left), the image is dropped.
int DraftRast_MetafileToBitmap(VekDrvJob* job, uint8_t* record, char path[260]);

// The image keys of one pasted image (a kind-20 record of 327 bytes) with
// the placement of the record.
void DraftRast_PastedImage(VekDrvJob* job, const uint8_t* record, int length);
