// libjpeg's functions the suite calls, opened on the first (late_library.h).
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "platform/latelibs/late_library.h"

namespace {
// Compression and decompression both come from this library.
constexpr LateLib kJpeg{"libjpeg.so.62", "JPEG files are neither read nor written"};
}  // namespace

// Without the library the caller's error manager stays its own: the calls
// that follow fail (no header read) and read nothing through it.
jpeg_error_mgr* jpeg_std_error(jpeg_error_mgr* err) {
  // Written by hand because the macro's fallback would be a null pointer, while callers store this
  // result as their error manager.
  static const auto real = LateLib_Real(kJpeg, "jpeg_std_error", &jpeg_std_error);
  // Without the library, `err` is returned with whatever fields the caller already set, none
  // filled in.
  return real != nullptr ? real(err) : err;
}

// Without the library, the void calls do nothing, jpeg_read_header answers 0, the scanline calls
// answer 0 lines, and the boolean calls answer FALSE. Each looks up its real function once, on its
// first call.
VEK_LATE_CALL(kJpeg, void, jpeg_CreateCompress, (j_compress_ptr a0, int a1, size_t a2), (a0, a1, a2))
VEK_LATE_CALL(kJpeg, void, jpeg_CreateDecompress, (j_decompress_ptr a0, int a1, size_t a2), (a0, a1, a2))
VEK_LATE_CALL(kJpeg, void, jpeg_destroy_compress, (j_compress_ptr a0), (a0))
VEK_LATE_CALL(kJpeg, void, jpeg_destroy_decompress, (j_decompress_ptr a0), (a0))
VEK_LATE_CALL(kJpeg, void, jpeg_finish_compress, (j_compress_ptr a0), (a0))
VEK_LATE_CALL(kJpeg, boolean, jpeg_finish_decompress, (j_decompress_ptr a0), (a0))
VEK_LATE_CALL(kJpeg, void, jpeg_mem_dest, (j_compress_ptr a0, unsigned char ** a1, long unsigned int * a2), (a0, a1, a2))
VEK_LATE_CALL(kJpeg, void, jpeg_mem_src, (j_decompress_ptr a0, const unsigned char * a1, long unsigned int a2), (a0, a1, a2))
VEK_LATE_CALL(kJpeg, int, jpeg_read_header, (j_decompress_ptr a0, boolean a1), (a0, a1))
VEK_LATE_CALL(kJpeg, JDIMENSION, jpeg_read_scanlines, (j_decompress_ptr a0, JSAMPARRAY a1, JDIMENSION a2), (a0, a1, a2))
VEK_LATE_CALL(kJpeg, boolean, jpeg_resync_to_restart, (j_decompress_ptr a0, int a1), (a0, a1))
VEK_LATE_CALL(kJpeg, void, jpeg_set_defaults, (j_compress_ptr a0), (a0))
VEK_LATE_CALL(kJpeg, void, jpeg_set_quality, (j_compress_ptr a0, int a1, boolean a2), (a0, a1, a2))
VEK_LATE_CALL(kJpeg, void, jpeg_start_compress, (j_compress_ptr a0, boolean a1), (a0, a1))
VEK_LATE_CALL(kJpeg, boolean, jpeg_start_decompress, (j_decompress_ptr a0), (a0))
VEK_LATE_CALL(kJpeg, JDIMENSION, jpeg_write_scanlines, (j_compress_ptr a0, JSAMPARRAY a1, JDIMENSION a2), (a0, a1, a2))
