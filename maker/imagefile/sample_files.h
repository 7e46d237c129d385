// Small image files of every format the library reads, made by code: the
// fixtures of the tests and of `vekimg sample`. Each draws a dark frame
// and a diagonal on a light ground, so a conversion can be checked by its
// pixels. Paths are Windows texts; IMGKT_OK or IMGKT_WRITE.
#pragma once

#include <cstdint>

// A BMP of 1, 4, 8 or 24 bits with a Windows header, or with the 12-byte
// OS/2 header when `os2` is set; resolution in pixels per metre.
int ImgSample_Bmp(const char* path, int width, int height, int bits, bool os2, int32_t ppm);
// A TIFF of `pages` 1-bit pages, CCITT group 4, min-is-white, at `dpi` (0
// writes no resolution).
int ImgSample_BilevelTiff(const char* path, int width, int height, int pages, int dpi);
// A JPEG (JFIF density in dots per inch; 0 writes none), colour or grey.
int ImgSample_Jpeg(const char* path, int width, int height, int dpi, bool grey);
int ImgSample_Gif(const char* path, int width, int height);
// A colour PNG with an alpha channel and pHYs in pixels per metre (0: none).
int ImgSample_Png(const char* path, int width, int height, int32_t ppm);
