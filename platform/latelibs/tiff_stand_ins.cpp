// libtiff's functions the suite calls, opened on the first (late_library.h).
#include <tiffio.h>

#include <cstdarg>

#include "platform/latelibs/late_library.h"

namespace {
constexpr LateLib kTiff{"libtiff.so.6", "TIFF files are neither read nor written"};
}  // namespace

// The field calls take their values variadic: they are passed on to the
// library's va_list forms.
#define VEK_TIFF_FIELD_CALL(name, vname)                                                 \
  int name(TIFF* tif, uint32_t tag, ...) {                                               \
    static const auto real = LateLib_Real<decltype(&vname)>(kTiff, #vname, nullptr);     \
    if (real == nullptr) return 0;                                                       \
    va_list ap;                                                                          \
    va_start(ap, tag);                                                                   \
    const int rc = real(tif, tag, ap);                                                   \
    va_end(ap);                                                                          \
    return rc;                                                                           \
  }

VEK_TIFF_FIELD_CALL(TIFFGetField, TIFFVGetField)
VEK_TIFF_FIELD_CALL(TIFFGetFieldDefaulted, TIFFVGetFieldDefaulted)
VEK_TIFF_FIELD_CALL(TIFFSetField, TIFFVSetField)

VEK_LATE_CALL(kTiff, TIFF*, TIFFClientOpen, (const char * a0, const char * a1, thandle_t a2, TIFFReadWriteProc a3, TIFFReadWriteProc a4, TIFFSeekProc a5, TIFFCloseProc a6, TIFFSizeProc a7, TIFFMapFileProc a8, TIFFUnmapFileProc a9), (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9))
VEK_LATE_CALL(kTiff, TIFF*, TIFFClientOpenExt, (const char * a0, const char * a1, thandle_t a2, TIFFReadWriteProc a3, TIFFReadWriteProc a4, TIFFSeekProc a5, TIFFCloseProc a6, TIFFSizeProc a7, TIFFMapFileProc a8, TIFFUnmapFileProc a9, TIFFOpenOptions * a10), (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10))
VEK_LATE_CALL(kTiff, void, TIFFClose, (TIFF * a0), (a0))
VEK_LATE_CALL(kTiff, tdir_t, TIFFNumberOfDirectories, (TIFF * a0), (a0))
VEK_LATE_CALL(kTiff, TIFFOpenOptions*, TIFFOpenOptionsAlloc, (), ())
VEK_LATE_CALL(kTiff, void, TIFFOpenOptionsFree, (TIFFOpenOptions * a0), (a0))
VEK_LATE_CALL(kTiff, void, TIFFOpenOptionsSetErrorHandlerExtR, (TIFFOpenOptions * a0, TIFFErrorHandlerExtR a1, void * a2), (a0, a1, a2))
VEK_LATE_CALL(kTiff, void, TIFFOpenOptionsSetMaxSingleMemAlloc, (TIFFOpenOptions * a0, tmsize_t a1), (a0, a1))
VEK_LATE_CALL(kTiff, void, TIFFOpenOptionsSetWarningHandlerExtR, (TIFFOpenOptions * a0, TIFFErrorHandlerExtR a1, void * a2), (a0, a1, a2))
VEK_LATE_CALL(kTiff, int, TIFFRGBAImageOK, (TIFF * a0, char * a1), (a0, a1))
VEK_LATE_CALL(kTiff, int, TIFFReadRGBAImageOriented, (TIFF * a0, uint32_t a1, uint32_t a2, uint32_t * a3, int a4, int a5), (a0, a1, a2, a3, a4, a5))
VEK_LATE_CALL(kTiff, int, TIFFSetDirectory, (TIFF * a0, tdir_t a1), (a0, a1))
VEK_LATE_CALL(kTiff, TIFFErrorHandler, TIFFSetErrorHandler, (TIFFErrorHandler a0), (a0))
VEK_LATE_CALL(kTiff, TIFFErrorHandler, TIFFSetWarningHandler, (TIFFErrorHandler a0), (a0))
VEK_LATE_CALL(kTiff, int, TIFFWriteDirectory, (TIFF * a0), (a0))
VEK_LATE_CALL(kTiff, int, TIFFWriteScanline, (TIFF * a0, void * a1, uint32_t a2, uint16_t a3), (a0, a1, a2, a3))
