// The library's inside: a page as the decoders hand it over (top-down RGB,
// three bytes a pixel) with what the file says about it, and the format
// decoders working on a file's bytes in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using ImgBytes = std::vector<uint8_t>;

// What a page holds, which decides the depth a conversion writes.
enum class ImgKind { Bilevel, Grey, Palette, Colour };

struct ImgInfo {
  int32_t width = 0;
  int32_t height = 0;
  ImgKind kind = ImgKind::Colour;
  int32_t own_bits = 0;  // a BMP's bit count; 0 for other formats
  int32_t x_ppm = 0;
  int32_t y_ppm = 0;
  int32_t Bits() const {
    if (own_bits) return own_bits;
    return kind == ImgKind::Bilevel ? 1 : kind == ImgKind::Colour ? 24 : 8;
  }
};

struct ImgPixels {
  ImgInfo info;
  std::vector<uint8_t> rgb;  // width x height x 3, top row first
};

enum class ImgFormat { None, Bmp, Tiff, Jpeg, Gif, Png };
ImgFormat Img_Sniff(const ImgBytes& bytes);

// The whole file (at most 1 GiB): IMGKT_OK, IMGKT_NO_PATH or IMGKT_OPEN.
int Img_ReadFile(const char* path, ImgBytes* out);
// The file's first `most` bytes (all of a shorter file) and its size:
// IMGKT_OK, IMGKT_NO_PATH or IMGKT_OPEN.
int Img_ReadStart(const char* path, size_t most, ImgBytes* out, uint64_t* file_size);
// Writes bytes under a temporary name beside `path`, then renames it over
// `path`; nothing is left behind on failure. IMGKT_OK or IMGKT_WRITE.
int Img_WriteFileWhole(const char* path, const ImgBytes& bytes);

// Whether a page of that size may be decoded from a file of `file_size`
// bytes: at most 2^28 pixels, and no more than 4096 a file byte (far beyond
// what any compression reaches), so a damaged size field cannot make the
// library allocate gigabytes.
bool Img_SizeAllowed(int64_t width, int64_t height, uint64_t file_size);
// Pixels per metre from a resolution in a unit (2 inch, 3 cm), rounded
// half away from zero; 0 for none, a bad value or no unit.
int32_t Img_PpmOf(double resolution, int unit);

// Decoders: IMGKT_* codes. `page` counts from 1 (only TIFF has more than one).
// The information functions may be given the file's first bytes only: they
// read headers, answer as for the whole file when those bytes hold what
// they need, and fail otherwise (never answering from a cut record). A
// BMP's pixels are checked against `file_size`, the whole file's size.
int Bmp_InfoOf(const ImgBytes& bytes, uint64_t file_size, ImgInfo* out);
int Bmp_DecodeBytes(const ImgBytes& bytes, ImgPixels* out);
int Tiff_InfoOf(const ImgBytes& bytes, int page, ImgInfo* out);
// The same through the file at `path`, reading its directories alone;
// `start`: its first bytes (for the format test).
int Tiff_InfoOfFile(const char* path, const ImgBytes& start, int page, ImgInfo* out);
int Tiff_PageCountFile(const char* path, const ImgBytes& start, int32_t* count);
int Tiff_DecodeBytes(const ImgBytes& bytes, int page, ImgPixels* out);
int Jpeg_InfoOf(const ImgBytes& bytes, ImgInfo* out);
int Jpeg_DecodeBytes(const ImgBytes& bytes, ImgPixels* out);
int Gif_InfoOf(const ImgBytes& bytes, ImgInfo* out);
int Gif_DecodeBytes(const ImgBytes& bytes, ImgPixels* out);
int Png_InfoOf(const ImgBytes& bytes, ImgInfo* out);
int Png_DecodeBytes(const ImgBytes& bytes, ImgPixels* out);

// The BMP file of a page at the depth its kind asks for (1 bit black on
// white, 8 bits grey or the page's own colours, else 24), bottom-up,
// uncompressed, with the page's resolution. A palette page with more than
// 256 colours is written with 24 bits.
ImgBytes Bmp_Encode(const ImgPixels& page);
