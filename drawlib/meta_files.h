// Pictures as metafiles: enhanced metafiles (EMF), Windows metafiles (WMF)
// and placeable WMF files (a 22-byte header in front of a WMF), all turned
// into an enhanced metafile in memory and played fitted into a rectangle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi_meta.h"

// The key of a placeable WMF header.
constexpr DWORD kWmfPlaceableKey = 0x9AC6CDD7;

// 1 for a placeable WMF (its key and more than the 22 header bytes), else 0.
int Wmf_IsPlaceable(const char* path);
// 3 placeable WMF, 2 plain WMF, 1 EMF, 0 none.
int Meta_Classify(const char* path);
// The WMF file (after the placeable header) as an enhanced metafile; 0 on
// failure, also for a placeable header with 0 units per inch.
HENHMETAFILE Wmf_ToEnh(const char* path);
// The file as an enhanced metafile, a WMF converted; 0 on failure.
HENHMETAFILE Meta_OpenEnh(const char* path);

// The header: -9501 without a path; without an output 0 for a metafile,
// else -9532 (decided by the file's header alone); -9502 when it cannot be
// opened, -9503 when the header cannot be read.
int Meta_GetHeader(const char* path, ENHMETAHEADER* out);
// Meta_GetHeader without an output: 0 for a metafile, -9532 otherwise.
int Meta_Check(const char* path);
// The same on a file's first bytes (n of them; 128 hold every header) and
// its size: a placeable header with its units per inch before a Windows
// metafile's header, a Windows metafile's header, or an enhanced
// metafile's header record within the file.
int Meta_CheckHead(const uint8_t* bytes, size_t n, uint64_t file_size);
// The header's bounds (device pixels); Meta_GetHeader's codes.
int Meta_GetBounds(const char* path, RECT* out);
// The frame in pixels of the reference device; -9503 also when the header
// gives a reference size of 0 or less.
int Meta_GetFramePixels(const char* path, RECT* out);

// Plays the metafile into rect (logical, right and bottom inclusive); the
// DC's state is saved and restored. -9504 without path or rectangle, -9505
// when it cannot be opened, -9005 when the play fails (a damaged record).
// Every picture of the suite is played whole, so the plays take no record
// procedure: a caller that ever needs the records one by one enumerates them
// itself with EnumEnhMetaFile.
int Meta_Play(HDC dc, const RECT* rect, const char* path);
// Fitted into the area (x1, y1)-(x2, y2), both inclusive, keeping the
// aspect, at anchor 2 top-left, 3 top-right, 4 bottom-left, 5 bottom-right,
// 6 left, 7 right, 8 top, 9 bottom, else centred. -9509 for an empty area,
// -9507 for an empty picture, -9508 for a scale of 0.00001 or less.
int Meta_PlayFit(HDC dc, int x1, int y1, int x2, int y2, int anchor, const char* path);
