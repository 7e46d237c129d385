// Reads a PNG file back for tests: the rows as stored with the palette, or
// expanded to 8-bit RGB rows (alpha dropped).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Holds the picture as read: width and height, each row's bytes as libpng delivers them, and the
// palette if the file has one.
struct TestPng {
  int width = 0, height = 0;
  int colorType = 0, bitDepth = 0;  // after the expansion asked for
  std::vector<std::vector<uint8_t>> rows;
  std::vector<png_color> palette;
};

enum class TestPngRows { Stored, Rgb };

inline bool ReadTestPng(const std::string& path, TestPng* out, TestPngRows form = TestPngRows::Stored) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back here, where the structs are freed, the file is closed
  // and false is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  if (form == TestPngRows::Rgb) {
    png_set_strip_alpha(png);
    png_set_expand(png);
    // The alpha strip and the expansion turn palette images into RGB and widen samples narrower
    // than 8 bits. The info update makes the type, depth and row bytes read below describe the
    // transformed rows.
    png_read_update_info(png, info);
  }
  out->width = static_cast<int>(png_get_image_width(png, info));
  out->height = static_cast<int>(png_get_image_height(png, info));
  out->colorType = png_get_color_type(png, info);
  out->bitDepth = png_get_bit_depth(png, info);
  png_colorp palette = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &palette, &count)) out->palette.assign(palette, palette + count);
  // Each row is sized from png_get_rowbytes after the update, so it fits one transformed row
  // exactly.
  out->rows.assign(static_cast<size_t>(out->height), std::vector<uint8_t>(png_get_rowbytes(png, info)));
  for (auto& row : out->rows) png_read_row(png, row.data(), nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}
