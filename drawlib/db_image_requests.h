// Background image and pasted-image count of a drawing open through the
// drawing-database manager.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"

// Longest image path the background field holds (257 bytes with its zero).
constexpr int kDbImagePathMax = 256;

// Sets the background image: path, x, y and the four placement bytes.
// 0, or -1 when the path does not fit (nothing sent) or the request failed.
int DB_Put_IMAGE_File_Inf(DBCB* dbcb, const char* path, int32_t a, int32_t b, uint8_t c, uint8_t d,
                          uint8_t e, uint8_t f);
// Sets the number of pasted images: 0, or -1.
int DB_Put_IMAGE_File_PasteCount(DBCB* dbcb, int16_t count);
