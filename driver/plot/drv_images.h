// Pasted images and the background image of a drawing in the page script:
// one group of image keys ending in "GO_IMAGE" each.
#pragma once

#include <cstdint>

#include "driver/plot/drv_job_state.h"
#include "platform/gdi/gdi_types.h"

// SEETHROUGH_RANGE of the current sheet: 0 unless the job outputs through
// the RIP engine or the sheet has paint; then 20 on printer-driver machines,
// else the high byte of the sheet's value at 436 when bit 7 of its low byte
// is set, else 15.
long VekDrv_SeeThroughRange(const VekDrvJob* job);
// SEETHROUGH and SEETHROUGH_RANGE of an image of that bit count: through
// the RIP engine SEETHROUGH only with a range, else always; one-bit images
// have no range.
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
// The image keys of a bitmap measured from its file (info): the record's
// clip, or the whole image, cut to the image; its corners through the
// placement at the image's resolution; the image's own quarter turns added
// to the placement's.
void DraftRast_BitmapImage(VekDrvJob* job, const uint8_t* record, const char* path, const BITMAPINFOHEADER& info);
// The image keys of an image the output program places itself (metafiles,
// GIF and other kinds the image library cannot measure): position and size
// from the record through the placement, no clip.
void DraftRast_DirectImage(VekDrvJob* job, const uint8_t* record, const char* path);
// Deletes the temporary bitmaps this job made (and only those).
void DraftRast_DeleteMfbFiles(VekDrvJob* job);
