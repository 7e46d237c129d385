// img2dib: the image converter the suite starts as "IMG2DIB.EXE": page 1
// of any image the image library reads, as a BMP the suite draws.
#include <string>

#include "maker/imagefile/imagefile.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/file_reason.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"

namespace {

const KernelProgram kImg2dib{
    "img2dib",
    "usage: img2dib SOURCE TARGET   writes page 1 of SOURCE (BMP, TIFF, JPEG, GIF or PNG) as a\n"
    "                               1-, 8- or 24-bit BMP at TARGET; exit 0 when written\n"
    "       img2dib --help\n"};

// The start of the error message for a converter result: the caller appends the source path, so
// each phrase ends ready for it. Any code not listed gets "cannot convert ".
const char* Why(int rc) {
  switch (rc) {
    case IMGKT_OPEN: return "cannot read ";
    case IMGKT_FORMAT: return "not an image the converter reads: ";
    case IMGKT_DAMAGED: return "damaged or truncated image: ";
    case IMGKT_TOO_LARGE: return "image too large: ";
    case IMGKT_NO_MEMORY: return "not enough memory for ";
    default: return "cannot convert ";
  }
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kImg2dib);
  // Any argument starting with '-' other than a lone "-" is refused before the count is checked,
  // so "--bogus a b" is reported as a bad argument, not as too many arguments.
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-' && argv[i][1] != 0) return Kernel_BadArgument(kImg2dib, argv[i]);
  if (argc != 3) return Kernel_UsageError(kImg2dib, argc < 3 ? "SOURCE and TARGET are needed" : "too many arguments");
  // The target path is checked before the source is read; a refused path ends the run with
  // kExitFailed.
  if (!Kernel_OutputPath(kImg2dib.name, argv[2])) return kExitFailed;
  // The last argument asks for page 1 only, whatever number of pages SOURCE holds.
  const int rc = ImageHenkanPageBMP(argv[1], argv[2], 1);
  if (rc == IMGKT_OK) return 0;
  // A write failure names the target; every other failure names the source, and only an open
  // failure adds the reason the file could not be read.
  if (rc == IMGKT_WRITE) return Kernel_PrintError(kImg2dib.name, "cannot write " + Kernel_UserPath(argv[2]));
  return Kernel_PrintError(kImg2dib.name, Why(rc) + Kernel_UserPath(argv[1]) +
                                              (rc == IMGKT_OPEN ? ": " + Kernel_WhyNotRead(argv[1]) : std::string()));
}
