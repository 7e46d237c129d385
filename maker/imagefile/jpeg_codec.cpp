// JPEG through libjpeg-turbo, read from memory. libjpeg reports errors by
// longjmp: the decoding frames below hold no object with a destructor
// between setjmp and the library's calls, and every warning (a truncated
// or corrupt stream) counts as an error.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/raster.h"

namespace {

struct ErrorJump {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  int warnings;
  JSAMPROW row;  // in memory the library reaches, so it survives the jump
};

[[noreturn]] void OnError(j_common_ptr info) { longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }
void OnMessage(j_common_ptr info, int level) {
  if (level < 0) ++reinterpret_cast<ErrorJump*>(info->err)->warnings;
}
void OnOutput(j_common_ptr) {}

void InfoFromHeader(const jpeg_decompress_struct& d, ImgInfo* out) {
  out->width = static_cast<int32_t>(d.image_width);
  out->height = static_cast<int32_t>(d.image_height);
  out->own_bits = 0;
  out->kind = d.num_components == 1 ? ImgKind::Grey : ImgKind::Colour;
  // JFIF density: unit 1 dots per inch, 2 per cm; 0 is an aspect ratio only.
  const int unit = d.saw_JFIF_marker && d.density_unit == 1 ? 2 : d.saw_JFIF_marker && d.density_unit == 2 ? 3 : 0;
  out->x_ppm = Img_PpmOf(d.X_density, unit);
  out->y_ppm = Img_PpmOf(d.Y_density, unit);
}

// The header's source: the bytes as they stand, an end of them an error.
// (libjpeg's memory source answers an end with a made-up end marker, so
// the start of a file cut inside its frame header would read as an image
// of the marker's bytes.)
void NoInit(j_decompress_ptr) {}
boolean NoMoreBytes(j_decompress_ptr d) {
  ERREXIT(d, JERR_INPUT_EOF);
  return FALSE;
}
void SkipBytes(j_decompress_ptr d, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = d->src;
  if (static_cast<unsigned long>(count) > src->bytes_in_buffer) NoMoreBytes(d);
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

// Header only (decode false) or the whole image into out->rgb.
// header_source: the header's source when only the header is read.
int Read(const ImgBytes& bytes, bool decode, ImgPixels* out, jpeg_source_mgr* header_source = nullptr) {
  if (Img_Sniff(bytes) != ImgFormat::Jpeg) return IMGKT_FORMAT;
  jpeg_decompress_struct d;
  ErrorJump err;
  d.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.emit_message = OnMessage;
  err.mgr.output_message = OnOutput;
  err.warnings = 0;
  err.row = nullptr;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    delete[] err.row;
    return IMGKT_DAMAGED;
  }
  jpeg_create_decompress(&d);
  if (header_source) {
    header_source->next_input_byte = bytes.data();
    header_source->bytes_in_buffer = bytes.size();
    header_source->init_source = NoInit;
    header_source->fill_input_buffer = NoMoreBytes;
    header_source->skip_input_data = SkipBytes;
    header_source->resync_to_restart = jpeg_resync_to_restart;
    header_source->term_source = NoInit;
    d.src = header_source;
  } else {
    jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
  }
  if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK || d.image_width < 1 || d.image_height < 1) {
    jpeg_destroy_decompress(&d);
    return IMGKT_DAMAGED;
  }
  InfoFromHeader(d, &out->info);
  if (!decode) {
    jpeg_destroy_decompress(&d);
    return IMGKT_OK;
  }
  if (!Img_SizeAllowed(d.image_width, d.image_height, bytes.size())) {
    jpeg_destroy_decompress(&d);
    return IMGKT_TOO_LARGE;
  }
  const bool cmyk = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
  d.out_color_space = cmyk ? JCS_CMYK : d.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&d);
  const uint64_t w = d.output_width, comps = static_cast<uint64_t>(d.output_components);
  out->rgb.resize(w * d.output_height * 3);
  err.row = new JSAMPLE[w * comps];
  while (d.output_scanline < d.output_height) {
    const uint64_t y = d.output_scanline;
    if (jpeg_read_scanlines(&d, &err.row, 1) != 1) break;
    uint8_t* dst = &out->rgb[y * w * 3];
    for (uint64_t x = 0; x < w; ++x, dst += 3) {
      const JSAMPLE* s = err.row + x * comps;
      if (comps == 1) {
        dst[0] = dst[1] = dst[2] = s[0];
      } else if (cmyk) {
        // Adobe writes CMYK inverted: the values are already 255 - ink.
        const int inverted = d.saw_Adobe_marker;
        const int k = inverted ? s[3] : 255 - s[3];
        for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((inverted ? s[c] : 255 - s[c]) * k / 255);
      } else {
        dst[0] = s[0], dst[1] = s[1], dst[2] = s[2];
      }
    }
  }
  const bool whole = d.output_scanline == d.output_height;
  if (whole) jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  delete[] err.row;
  return whole && err.warnings == 0 ? IMGKT_OK : IMGKT_DAMAGED;
}

}  // namespace

int Jpeg_InfoOf(const ImgBytes& bytes, ImgInfo* out) {
  ImgPixels page;
  jpeg_source_mgr source{};
  int rc = Read(bytes, false, &page, &source);
  if (rc == IMGKT_OK) *out = page.info;
  return rc;
}

int Jpeg_DecodeBytes(const ImgBytes& bytes, ImgPixels* out) { return Read(bytes, true, out); }
