// giflib's functions the suite calls, opened on the first (late_library.h).
#include <gif_lib.h>

#include "platform/latelibs/late_library.h"

namespace {
// Both decoding and encoding depend on this one library.
constexpr LateLib kGif{"libgif.so.7", "GIF files are neither read nor written"};
}  // namespace

// Without the library the open fails as giflib's own failed open does: no
// file, and the reason in `error`.
GifFileType* DGifOpen(void* data, InputFunc read, int* error) {
  // Passes its own address so that the lookup skips this definition and never calls itself.
  static const auto real = LateLib_Real(kGif, "DGifOpen", &DGifOpen);
  if (real != nullptr) return real(data, read, error);
  // The error pointer is optional and is written only when given.
  if (error != nullptr) *error = D_GIF_ERR_OPEN_FAILED;
  return nullptr;
}

// Mirrors DGifOpen for writing, reporting E_GIF_ERR_OPEN_FAILED instead.
GifFileType* EGifOpen(void* data, OutputFunc write, int* error) {
  static const auto real = LateLib_Real(kGif, "EGifOpen", &EGifOpen);
  if (real != nullptr) return real(data, write, error);
  if (error != nullptr) *error = E_GIF_ERR_OPEN_FAILED;
  return nullptr;
}

// Without the library, the int calls answer 0, which giflib uses as GIF_ERROR; GifMakeMapObject
// answers null and GifFreeMapObject does nothing. Since both opens fail first, callers normally
// never reach these.
VEK_LATE_CALL(kGif, int, DGifCloseFile, (GifFileType * a0, int * a1), (a0, a1))
VEK_LATE_CALL(kGif, int, DGifSavedExtensionToGCB, (GifFileType * a0, int a1, GraphicsControlBlock * a2), (a0, a1, a2))
VEK_LATE_CALL(kGif, int, DGifSlurp, (GifFileType * a0), (a0))
VEK_LATE_CALL(kGif, int, EGifCloseFile, (GifFileType * a0, int * a1), (a0, a1))
VEK_LATE_CALL(kGif, int, EGifPutImageDesc, (GifFileType * a0, const int a1, const int a2, const int a3, const int a4, const bool a5, const ColorMapObject * a6), (a0, a1, a2, a3, a4, a5, a6))
VEK_LATE_CALL(kGif, int, EGifPutLine, (GifFileType * a0, GifPixelType * a1, int a2), (a0, a1, a2))
VEK_LATE_CALL(kGif, int, EGifPutScreenDesc, (GifFileType * a0, const int a1, const int a2, const int a3, const int a4, const ColorMapObject * a5), (a0, a1, a2, a3, a4, a5))
VEK_LATE_CALL(kGif, void, GifFreeMapObject, (ColorMapObject * a0), (a0))
VEK_LATE_CALL(kGif, ColorMapObject*, GifMakeMapObject, (int a0, const GifColorType * a1), (a0, a1))
