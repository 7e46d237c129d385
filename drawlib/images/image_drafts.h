// Drawings made from images, so that an image job prints like a drawing:
// a bitmap becomes a drawing with that bitmap as its background, a
// metafile a blank drawing with the metafile pasted over it. Sizes snap to
// A and B papers.
#pragma once

#include <cstdint>

// Snaps the pair to the first A0..A6, then B0..B6 paper whose sides lie
// within `tolerance` mm of it (either orientation; each side back to the
// input that held it); without a match the pair stays.
void Paper_SnapToAB(double* a, double* b, double tolerance);
// 1 when the paper name starts with "A" or "B".
int Paper_IsABSeries(const char* name);

// The drawing kind's 8-character name into `out` (9 bytes): "不明    " for
// id 0, " *******" for an id the image library does not know.
void Zmn_KindName(int id, char out[9]);

// A new drawing at `path` with header rectangles A and B and layer 1 of
// (0, 0)-(width, height) and one closed rectangle of that size, on layer 1
// when `frame_on_layer1` is set, else on layer 0. 1, or 0 (and no
// drawing left behind) when a step fails.
int VekDb_MakeBlankDraft(double width, double height, const char* path, int frame_on_layer1);

// The bitmap's size snapped to a paper, its frame hidden on layer 0 and
// the bitmap as background. header: its first 54 bytes. 1, or 0 when any
// request failed (the drawing is closed and removed).
int VekDb_WinBmp_MakeDraft(const char* bitmap, const uint8_t header[54], const char* drawing);
// Reads the header, fills a missing resolution, then MakeDraft.
int VekDb_WinBmp_ToDraft(const char* bitmap, const char* drawing);
// A blank drawing of the metafile's size with the metafile pasted over it
// at its full size. 1, or 0 when any step failed.
int VekDb_EnhMeta_ToDraft(const char* metafile, const char* drawing);
