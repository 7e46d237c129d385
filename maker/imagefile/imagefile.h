// The image library (Q2SIMGKT): measures BMP, TIFF, JPEG, GIF and PNG
// files, counts a TIFF's pages, converts any page to a BMP the suite draws
// (1, 8 or 24 bits, bottom-up, uncompressed) and rescales BMPs.
//
// Every call returns 0 on success and a negative IMGKT_* code otherwise.
// Outputs may be null. Bit counts are a BMP's own, else the depth a
// conversion writes: 1 for bilevel pages (black on white whatever their
// photometric sense), 8 for grey or palette pages, else 24 (alpha laid
// over white, CMYK converted). Resolutions are pixels per metre, rounded
// half away from zero, 0 when the file gives none. Every size, offset and
// count a file holds is checked before use; files are read whole through
// the kernel, so paths are the suite's Windows texts.
#pragma once

#include <cstdint>

enum : int {
  IMGKT_OK = 0,
  IMGKT_NO_PATH = -1,       // no path, or a bad page number or factor
  IMGKT_OPEN = -2,          // the file cannot be read
  IMGKT_FORMAT = -3,        // not of the format asked for (or of none known)
  IMGKT_DAMAGED = -4,       // of the format, but damaged or truncated
  IMGKT_TOO_LARGE = -5,     // more pixels than the library handles
  IMGKT_NO_PAGE = -6,       // the page does not exist
  IMGKT_WRITE = -7,         // the target cannot be written
  IMGKT_NO_MEMORY = -8,
};

// 0 only for a file of the function's own format.
int GetTiffFileInfo(const char* path, int32_t* width, int32_t* height, int32_t* bits, int32_t* x_ppm,
                    int32_t* y_ppm);
int GetJpegFileInfo(const char* path, int32_t* width, int32_t* height, int32_t* bits, int32_t* x_ppm,
                    int32_t* y_ppm);
int GetGifFileInfo(const char* path, int32_t* width, int32_t* height, int32_t* bits, int32_t* x_ppm,
                   int32_t* y_ppm);
// Any BMP, TIFF (its first page), JPEG, GIF or PNG.
int GetImageFileInfo(const char* path, int32_t* width, int32_t* height, int32_t* bits, int32_t* x_ppm,
                     int32_t* y_ppm);
// A TIFF's directories; 1 for any other readable image.
int GetPageCntImageFile(const char* path, int32_t* count);
// GetImageFileInfo of page `page` (from 1).
int GetImageFileInfoPage(const char* path, int page, int32_t* width, int32_t* height, int32_t* bits,
                         int32_t* x_ppm, int32_t* y_ppm);
// Page `page` (from 1) of any image as a BMP at `target`, keeping the
// resolution; written under a temporary name and renamed, so the target
// appears whole or not at all.
int ImageHenkanPageBMP(const char* source, const char* target, int page);
// The BMP rescaled by the factors (averaging down, bilinear up); the size
// becomes trunc(size x factor + 0.5), at least 1.
int ImageScaleChange(const char* source, const char* target, double x_factor, double y_factor);
