/*
 * Runs thumbmk: after the help and argument checks, ThumbMk_Run tries the image road and, on any
 * nonzero result, the drawing road. The drawing road's code becomes the program's, and the image
 * road's code is never reported. ThumbMk_Main initialises the process and keeps the low byte as
 * the exit status.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/kernel/file_reason.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "raster/thumbmk/thumbmk.h"

namespace {

const KernelProgram kProgram = {
    "thumbmk",
    "usage: thumbmk INPUT WIDTH HEIGHT OUTPUT.BMP\n"
    "  A BMP image scaled into WIDTH x HEIGHT pixels (its aspect kept), or a\n"
    "  drawing rendered centred into a 24-bit bitmap of exactly WIDTH x HEIGHT.\n"
    "  Exit 0 made; the low byte of a negative code otherwise: 255 (-1) arguments,\n"
    "  152 (-104) no image and no drawing, 151 (-105) a STEP drawing not\n"
    "  converted, 155 (-101) the drawing not opened, 252 (-4) no bitmap, 154\n"
    "  (-102) a width or height below 1 or rendering failed, 153 (-103) not saved.\n"};

}  // namespace

int ThumbMk_Run(int argc, char** argv) {
  // Help is recognised only as the sole argument.
  if (argc == 2 && Kernel_IsHelpArgument(argv[1])) return Kernel_ShowUsage(kProgram);
  // An option-like argument is refused before the argument count is checked.
  if (const char* option = Kernel_FirstOption(argc, argv)) {
    Kernel_BadArgument(kProgram, option);
    return kThumbArguments;
  }
  if (argc != 5) {
    Kernel_UsageError(kProgram, "four arguments are needed");
    return kThumbArguments;
  }
  // atol gives 0 for text that is not a number, so such a side is later refused as a width or
  // height below 1 (-102).
  const long width = std::atol(argv[2]), height = std::atol(argv[3]);
  // An unreadable input ends with -104 before either road opens it.
  if (const std::string why = Kernel_WhyUnreadable(argv[1]); !why.empty()) {
    std::fprintf(stderr, "thumbmk: cannot read %s: %s\n", argv[1], why.c_str());
    return kThumbNotDrawing;
  }
  if (Thumb_FromImage(argv[1], width, height, argv[4]) == 0) return 0;
  const int rc = Thumb_FromDrawing(argv[1], width, height, argv[4]);
  const char* what = rc == kThumbNotDrawing      ? "cannot read it as a BMP image or a drawing"
                     : rc == kThumbNotConverted  ? "cannot convert the STEP drawing down"
                     : rc == kThumbNotOpened     ? "cannot open the drawing for rendering"
                     : rc == kThumbNoBitmap      ? "cannot make the bitmap"
                     : rc == kThumbRenderFailed  ? "cannot render it (a width or height below 1?)"
                     : rc == kThumbNotSaved      ? "cannot save the thumbnail"
                                                 : nullptr;
  if (what) std::fprintf(stderr, "thumbmk: %s: %s (code %d)\n", argv[1], what, rc);
  // A failed save also names the output path.
  if (rc == kThumbNotSaved) std::fprintf(stderr, "thumbmk: cannot write %s\n", argv[4]);
  return rc;
}

int ThumbMk_Main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // A status carries one byte: the kernel reads it back as a signed byte.
  return ThumbMk_Run(argc, argv) & 0xFF;
}
