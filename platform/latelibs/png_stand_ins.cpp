// libpng's functions the suite calls, opened on the first (late_library.h).
#include <png.h>

#include <cstdlib>

#include "platform/latelibs/late_library.h"

namespace {
// Opened on the first PNG call; if it is missing, stderr says once that PNG files are neither read
// nor written.
constexpr LateLib kPng{"libpng16.so.16", "PNG files are neither read nor written"};
}  // namespace

// png_jmpbuf's call: the jump buffer the library's errors return to. Without
// the library no struct was made to ask it of.
jmp_buf* png_set_longjmp_fn(png_structrp png, png_longjmp_ptr jump, size_t size) {
  // Looked up once, passing its own address so that the search skips this definition and never
  // finds itself. The size argument is forwarded unchanged for the library's own check against its
  // jmp_buf.
  static const auto real = LateLib_Real(kPng, "png_set_longjmp_fn", &png_set_longjmp_fn);
  // Without the library, null is returned.
  return real != nullptr ? real(png, jump, size) : nullptr;
}

// These never return: the library jumps to the caller's buffer (or ends the
// process when none was set).
void png_error(png_const_structrp png, png_const_charp message) {
  // Resolved once per process; later calls reuse the stored pointer.
  static const auto real = LateLib_Real(kPng, "png_error", &png_error);
  // The real function normally leaves by longjmp to the caller's buffer and does not come back
  // here.
  if (real != nullptr) real(png, message);
  // png.h declares this function as never returning. Reaching this point means the library is
  // absent or its call returned, so abort keeps that promise instead of returning into code that
  // assumes an error never comes back.
  std::abort();
}

// Resolved once and forwarded like png_error.
void png_longjmp(png_const_structrp png, int value) {
  static const auto real = LateLib_Real(kPng, "png_longjmp", &png_longjmp);
  // The real call jumps to the buffer set through png_set_longjmp_fn and, if it comes back, falls
  // through to the abort below.
  if (real != nullptr) real(png, value);
  // Aborting keeps the no-return promise when the library is missing, because there is no buffer
  // to jump to.
  std::abort();
}

// Without the library, the struct and info creators answer null, so callers fail at their first
// check. The getters answer 0 for depth, type, size, rows and chunks; the void setters, readers
// and writers do nothing. The simplified-API calls png_image_begin_read_from_file and
// png_image_finish_read answer 0, which libpng uses for failure. Every function looks up its real
// counterpart once, through a function-local static, and skips its own definition.
VEK_LATE_CALL(kPng, png_infop, png_create_info_struct, (png_const_structrp a0), (a0))
VEK_LATE_CALL(kPng, png_structp, png_create_read_struct, (png_const_charp a0, png_voidp a1, png_error_ptr a2, png_error_ptr a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kPng, png_structp, png_create_write_struct, (png_const_charp a0, png_voidp a1, png_error_ptr a2, png_error_ptr a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kPng, void, png_destroy_read_struct, (png_structpp a0, png_infopp a1, png_infopp a2), (a0, a1, a2))
VEK_LATE_CALL(kPng, void, png_destroy_write_struct, (png_structpp a0, png_infopp a1), (a0, a1))
VEK_LATE_CALL(kPng, png_byte, png_get_bit_depth, (png_const_structrp a0, png_const_inforp a1), (a0, a1))
VEK_LATE_CALL(kPng, png_byte, png_get_color_type, (png_const_structrp a0, png_const_inforp a1), (a0, a1))
VEK_LATE_CALL(kPng, png_uint_32, png_get_image_height, (png_const_structrp a0, png_const_inforp a1), (a0, a1))
VEK_LATE_CALL(kPng, png_uint_32, png_get_image_width, (png_const_structrp a0, png_const_inforp a1), (a0, a1))
VEK_LATE_CALL(kPng, png_voidp, png_get_io_ptr, (png_const_structrp a0), (a0))
VEK_LATE_CALL(kPng, png_uint_32, png_get_pHYs, (png_const_structrp a0, png_const_inforp a1, png_uint_32 * a2, png_uint_32 * a3, int * a4), (a0, a1, a2, a3, a4))
VEK_LATE_CALL(kPng, size_t, png_get_rowbytes, (png_const_structrp a0, png_const_inforp a1), (a0, a1))
VEK_LATE_CALL(kPng, void, png_init_io, (png_structrp a0, png_FILE_p a1), (a0, a1))
VEK_LATE_CALL(kPng, void, png_read_end, (png_structrp a0, png_inforp a1), (a0, a1))
VEK_LATE_CALL(kPng, void, png_read_image, (png_structrp a0, png_bytepp a1), (a0, a1))
VEK_LATE_CALL(kPng, void, png_read_info, (png_structrp a0, png_inforp a1), (a0, a1))
VEK_LATE_CALL(kPng, void, png_read_update_info, (png_structrp a0, png_inforp a1), (a0, a1))
VEK_LATE_CALL(kPng, void, png_set_IHDR, (png_const_structrp a0, png_inforp a1, png_uint_32 a2, png_uint_32 a3, int a4, int a5, int a6, int a7, int a8), (a0, a1, a2, a3, a4, a5, a6, a7, a8))
VEK_LATE_CALL(kPng, void, png_set_PLTE, (png_structrp a0, png_inforp a1, png_const_colorp a2, int a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kPng, void, png_set_add_alpha, (png_structrp a0, png_uint_32 a1, int a2), (a0, a1, a2))
VEK_LATE_CALL(kPng, void, png_set_expand, (png_structrp a0), (a0))
VEK_LATE_CALL(kPng, void, png_set_gray_to_rgb, (png_structrp a0), (a0))
VEK_LATE_CALL(kPng, int, png_set_interlace_handling, (png_structrp a0), (a0))
VEK_LATE_CALL(kPng, void, png_set_pHYs, (png_const_structrp a0, png_inforp a1, png_uint_32 a2, png_uint_32 a3, int a4), (a0, a1, a2, a3, a4))
VEK_LATE_CALL(kPng, void, png_set_read_fn, (png_structrp a0, png_voidp a1, png_rw_ptr a2), (a0, a1, a2))
VEK_LATE_CALL(kPng, void, png_set_rows, (png_const_structrp a0, png_inforp a1, png_bytepp a2), (a0, a1, a2))
VEK_LATE_CALL(kPng, void, png_set_strip_16, (png_structrp a0), (a0))
VEK_LATE_CALL(kPng, void, png_set_write_fn, (png_structrp a0, png_voidp a1, png_rw_ptr a2, png_flush_ptr a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kPng, void, png_write_end, (png_structrp a0, png_inforp a1), (a0, a1))
VEK_LATE_CALL(kPng, void, png_write_info, (png_structrp a0, png_const_inforp a1), (a0, a1))
VEK_LATE_CALL(kPng, void, png_write_png, (png_structrp a0, png_inforp a1, int a2, png_voidp a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kPng, void, png_write_row, (png_structrp a0, png_const_bytep a1), (a0, a1))
VEK_LATE_CALL(kPng, png_uint_32, png_get_PLTE, (png_const_structrp a0, png_inforp a1, png_colorp* a2, int* a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kPng, void, png_read_row, (png_structrp a0, png_bytep a1, png_bytep a2), (a0, a1, a2))
VEK_LATE_CALL(kPng, void, png_set_strip_alpha, (png_structrp a0), (a0))
VEK_LATE_CALL(kPng, void, png_set_tRNS, (png_structrp a0, png_inforp a1, png_const_bytep a2, int a3, png_const_color_16p a4), (a0, a1, a2, a3, a4))
VEK_LATE_CALL(kPng, int, png_image_begin_read_from_file, (png_imagep a0, const char* a1), (a0, a1))
VEK_LATE_CALL(kPng, int, png_image_finish_read, (png_imagep a0, png_const_colorp a1, void* a2, png_int_32 a3, void* a4), (a0, a1, a2, a3, a4))
VEK_LATE_CALL(kPng, void, png_image_free, (png_imagep a0), (a0))
