// vekimg: what an image file is to the suite, sample image files, and
// drawings made from images.
#include <cstdio>
#include <cstring>
#include <string>

#include "drawlib/images/image_drafts.h"
#include "drawlib/images/image_samples.h"
#include "drawlib/images/image_type.h"
#include "maker/drawdb/reader.h"
#include "maker/imagefile/imagefile.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/text.h"
#include "platform/user/x11/presenter.h"
#include "toolframe/temp_names.h"

namespace {

// The name and usage text used by the help, usage-error and bad-argument messages.
const KernelProgram kVekimg{
    "vekimg",
    "usage: vekimg info FILE...            type, class, bitmap check, size, bits, resolution, pages\n"
    "       vekimg sample DIR              one file per image kind and PASTES.DRW, DIR made when missing\n"
    "       vekimg todraft IMAGE DRAWING   a drawing made from a bitmap (converted first when needed)\n"
    "                                      or a metafile; prints the paper size it snapped to\n"
    "       vekimg --help\n"};

int Info(int argc, char** argv) {
  if (argc < 3) return Kernel_UsageError(kVekimg, "info needs a FILE");
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    const char* path = argv[i];
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
      // A path that does not exist fails only itself. status keeps the last failure, and the
      // remaining paths are still reported.
      status = Kernel_PrintPathError(kVekimg.name, "read", path, GetLastError());
      continue;
    }
    int32_t w = 0, h = 0, bits = 0, x = 0, y = 0, pages = 0;
    // Size, bits, resolution and pages are printed only when this info call succeeds. Type, class
    // and bitmap check are printed for every existing path.
    const bool known = GetImageFileInfo(path, &w, &h, &bits, &x, &y) == IMGKT_OK;
    // Its result is not checked; pages stays 0 unless the call sets it.
    GetPageCntImageFile(path, &pages);
    std::string line = Kernel_UserPath(path) + ": type " + std::to_string(Img_QueryType(path)) + ", class " +
                       std::to_string(Img_QueryClass(path)) + ", bmp check " + std::to_string(Bmp_Check(path));
    if (known)
      line += ", " + std::to_string(w) + " x " + std::to_string(h) + ", " + std::to_string(bits) + " bit, " +
              std::to_string(x) + " x " + std::to_string(y) + " pixels/m, " + std::to_string(pages) +
              (pages == 1 ? " page" : " pages");
    std::printf("%s\n", line.c_str());
  }
  return status;
}

int Sample(int argc, char** argv) {
  if (argc != 3) return Kernel_UsageError(kVekimg, "sample needs one DIR");
  std::string why;
  if (!VekImg_WriteSamples(argv[2], &why))
    return Kernel_PrintError(kVekimg.name, "cannot write the samples into " + Kernel_UserPath(argv[2]) + ": " +
                                               Kernel_MessageText(why));
  return 0;
}

int ToDraft(int argc, char** argv) {
  if (argc != 4) return Kernel_UsageError(kVekimg, "todraft needs IMAGE and DRAWING");
  const char* image = argv[2];
  const char* drawing = argv[3];
  if (GetFileAttributes(image) == INVALID_FILE_ATTRIBUTES)
    return Kernel_PrintPathError(kVekimg.name, "read", image, GetLastError());
  // A refused output path ends the command before any conversion.
  if (!Kernel_OutputPath(kVekimg.name, drawing)) return kExitFailed;
  int ok = 0;
  // The class picks the route. A bitmap is drafted directly, a convertible image first becomes a
  // bitmap, and a metafile is drafted as a metafile. Every other class is refused.
  switch (Img_QueryClass(image)) {
    case IMG_CLASS_BMP: ok = VekDb_WinBmp_ToDraft(image, drawing); break;
    case IMG_CLASS_CONVERT: {
      // The converted bitmap stays: the drawing names it as its background.
      char bmp[260] = {};
      const std::string target = std::string(drawing) + ".BMP";
      std::snprintf(bmp, sizeof bmp, "%s", target.c_str());
      // For example, drawing out/a.DRW gives out/a.DRW.BMP. A name of 260 bytes or more would be
      // cut short by snprintf, so it is refused before converting.
      if (target.size() >= sizeof bmp || !Img_ConvertToBmp(image, bmp))
        return Kernel_PrintError(kVekimg.name, "cannot convert " + Kernel_UserPath(image) + " to a bitmap");
      ok = VekDb_WinBmp_ToDraft(bmp, drawing);
      break;
    }
    case IMG_CLASS_META: ok = VekDb_EnhMeta_ToDraft(image, drawing); break;
    default: return Kernel_PrintError(kVekimg.name, "not an image the suite uses: " + Kernel_UserPath(image));
  }
  if (!ok) return Kernel_PrintError(kVekimg.name, "cannot make the drawing " + Kernel_UserPath(drawing));
  DBCB dbcb{};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // If the new drawing cannot be reopened, the frame stays 0, so 0 x 0 mm is printed and the
  // command still returns 0.
  if (ODB_OPEN_forREAD(&dbcb, drawing) == 0) {
    OGET_PFRAME(&dbcb, &x1, &y1, &x2, &y2);
    ODB_CLOSE(&dbcb);
  }
  std::printf("%s: %g x %g mm\n", Kernel_UserPath(drawing).c_str(), x2 - x1, y2 - y1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  // Its windows (a message box included) show on the operator's display.
  UiX11_Install();
  if (Kernel_AsksForHelp(argc, argv)) return Kernel_ShowUsage(kVekimg);
  if (argc < 2) return Kernel_UsageError(kVekimg, "a command is needed");
  // No command takes options. Any argument after the command that starts with '-' is rejected
  // before dispatch, except a lone '-'.
  for (int i = 2; i < argc; ++i)
    if (argv[i][0] == '-' && argv[i][1] != 0) return Kernel_BadArgument(kVekimg, argv[i]);
  if (std::strcmp(argv[1], "info") == 0) return Info(argc, argv);
  if (std::strcmp(argv[1], "sample") == 0) return Sample(argc, argv);
  if (std::strcmp(argv[1], "todraft") == 0) return ToDraft(argc, argv);
  return Kernel_BadArgument(kVekimg, argv[1]);
}
