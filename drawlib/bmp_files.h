// BMP files: header checks and sizes, and loading into a DIB held as a
// BITMAPINFO block (40-byte header and RGBQUAD palette) and a pixel block of
// bottom-up rows padded to 4 bytes. Both blocks are global blocks: free them
// with Mem_Free. A top-down file is read as its bottom-up image.
#pragma once

#include "drawlib/bmp_kind.h"
#include "platform/gdi/gdi_types.h"

// 0 when usable: bit count 1, 4, 8 or 24 (else -9001), no compression (else
// -9002), one plane (else -9593); -9000 for none.
int Dib_CheckHeader(const BITMAPINFOHEADER* header);
// Row bytes x height (64-bit); 0 for none.
uint64_t Dib_ImageSize(const BITMAPINFOHEADER* header);
// The colours-used field, or 2^bit count when 0, at most 2^bit count; 0 from
// 24 bits up and for none.
int Dib_ColorCount(const BITMAPINFOHEADER* header);
// 40 + 4 x Dib_ColorCount.
int Dib_InfoSize(const BITMAPINFOHEADER* header);

// New pixel and info blocks of the file. -9683 missing outputs, -9004 the
// file cannot be mapped, -9006/-9009/-9007 (Windows, OS/2 1.x, OS/2 2.x)
// no memory, -9011 an unknown kind, -9005 a file that does not hold what its
// header says; -9682/-9003 from the header kind.
int Bmp_Load(const char* path, void** pixels, BITMAPINFO** info);
// The info block only: -9684 missing output, -9015 cannot map, -9016 unknown
// kind, -9005 as above.
int Bmp_LoadInfo(const char* path, BITMAPINFO** info);
// The 40-byte header only: -9017 without a buffer, else Bmp_LoadInfo's codes.
int Bmp_ReadInfoHeader(const char* path, BITMAPINFOHEADER* header);
