// What kind of image file a path holds, whether the suite can draw it as it
// stands, must convert it first or cannot use it, and how large it is.
// TIFF, JPEG, GIF and PNG files are measured by the image library (Q2SIMGKT);
// Windows bitmaps are tested here byte by byte. A type is decided by the
// file's headers alone (the first bytes, and a TIFF's first directory): a
// picture of hundreds of MB is never read whole to be typed.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"

// Image types (Img_QueryType).
enum : int {
  IMG_TYPE_UNKNOWN = 0,
  IMG_TYPE_BMP = 1,       // a bitmap Bmp_Check accepts
  IMG_TYPE_BMP4 = 2,      // a Windows bitmap of 4 bits per pixel
  IMG_TYPE_OS2BMP = 3,    // a bitmap with a 12- or 64-byte header
  IMG_TYPE_TIFF = 4,
  IMG_TYPE_JPEG = 5,
  IMG_TYPE_GIF = 6,
  IMG_TYPE_META = 7,      // EMF, WMF or placeable WMF
  // A PNG: converted to a bitmap first, as a JPEG is (the image library
  // reads it; the document engine prints one as an image document).
  IMG_TYPE_PNG = 8,
};
// Image classes (Img_QueryClass).
enum : int {
  IMG_CLASS_BMP = 201,      // drawn as it stands
  IMG_CLASS_CONVERT = 202,  // converted to a bitmap first (types 2, 4, 5, 8)
  IMG_CLASS_META = 203,
  IMG_CLASS_OTHER = 299,
};
// Bitmap check codes (Bmp_Check), tested in this order.
enum : int {
  BMP_CHECK_OK = 0,
  BMP_CHECK_OPEN = 101,
  BMP_CHECK_NOT_BM = 102,
  BMP_CHECK_HEADER_SIZE = 103,
  BMP_CHECK_COMPRESSED = 104,
  BMP_CHECK_BIT_COUNT = 107,
  BMP_CHECK_PLANES = 105,
  BMP_CHECK_SHORT = 106,
};

int Img_QueryType(const char* path);
int Img_QueryClass(const char* path);
// Mode 1: 2 for types 0, 3 and 6, else 0 (a PNG is usable once converted,
// as a JPEG); mode 2: 0 for types 1 and 4, else 2; any other mode 1.
int Img_CheckUsable(const char* path, int mode);
int Img_CheckUsable1(const char* path);

// A check code above, on the file's first 54 bytes and its size.
int Bmp_Check(const char* path);
// 54 + palette + padded rows x height, in 64 bits (width and height taken
// unsigned, as the header's fields stand); 0 for none.
uint64_t Bmp_ExpectedFileSize(const BITMAPINFOHEADER* header);
// A zero resolution becomes 2953 pixels per metre for 24-bit images and
// 11811 for others (either field).
void Bmp_DefaultResolution(BITMAPINFOHEADER* header);

// 0 when the image library reads the file as a TIFF.
int Tiff_Check(const char* path);

// The file's first 54 bytes: 1, or 0 after a message on standard output
// (no file, cannot open, shorter than 54 bytes).
int VekDb_WinBmp_HeadDirectRead(const char* path, uint8_t out[54]);

// pixels x 1000 / pixels per metre, in mm; 0 for a resolution of 0.
double Img_PixelsToMm(double pixels, double pixels_per_metre);

// The 40-byte header of any image the library reads (size, bit count and
// resolutions, missing ones defaulted); out may be null. 1, or 0.
int Img_GetInfoHeader(const char* path, BITMAPINFOHEADER* out);

// Converts any image to a BMP with the converter program "IMG2DIB.EXE" of
// the program folder: 1 when it ran and exited with 0.
int Img_ConvertToBmp(const char* source, const char* target);
