// Estimates of the bytes a drawing's images and its raster output take,
// for the free-space check of a job transfer.
#pragma once

#include "drawlib/images/paste_list.h"
#include "toolframe/printsheet/print_condition.h"

// The largest page of an image as an uncompressed BMP file; for two pages
// or more the file's own size is added. 0 without a path or an image.
double VekImg_BmpBytes(const char* image_path);
// The main image and every pasted image of a drawing; an image file itself
// when the path is no drawing but a usable image; else 0.
double VekDb_ImageBytes(const char* drawing_path);
// A 4-bit 600 dpi BMP of the drawing's frame on the paper with a 10 mm
// border, as the sheet places it. The sheet is laid out in a copy and never
// changes. 0 when the frame cannot be read or the sheet placed.
double VekPrn_RasterBytes(const char* drawing_path, const VekPrintCondition* sheet);
