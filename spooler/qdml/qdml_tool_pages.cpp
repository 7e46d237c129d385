// `vekqdml MID DOC DIR`: each page drawing of the document rendered the way
// the monitor shows it.
#include <cmath>
#include <cstdio>
#include <string>

#include "drawlib/mem_dc.h"
#include "drawlib/render/renderer.h"
#include "platform/gdi/gdi_ext.h"
#include "platform/kernel/error_text.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/program_usage.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "spooler/qdml/qdml_document.h"
#include "spooler/qdml/qdml_extension.h"
#include "spooler/qdml/qdml_tool.h"

namespace {

constexpr double kDpi = 50;

std::string NameOf(const char* path) {
  return Path_FileName(path);
}

// Renders the drawing's whole frame into a memory bitmap of the page size at kDpi and saves it as
// PNG. The drawing handle is closed on every path.
bool RenderDrawing(const char* drawing, double width_mm, double height_mm, const std::string& png) {
  MonDrawHandle handle = MonDraw_Open(drawing, 0, 0, 1);
  if (!handle) return false;
  MonDraw_SetBackground(handle, 1, 0);
  // Pages are paper: one-bit images on white, as printed.
  MonDraw_SetDisplay(handle, 1, 1, 1, 1);
  double f[4];
  MonDraw_GetFrame(handle, &f[0], &f[1], &f[2], &f[3]);
  // Millimetres to pixels at 50 dpi: 210 mm gives lround(413.4) = 413, and 297 mm gives 585.
  const int w = static_cast<int>(std::lround(width_mm / 25.4 * kDpi));
  const int h = static_cast<int>(std::lround(height_mm / 25.4 * kDpi));
  HDC dc = 0;
  HBITMAP bitmap = 0;
  // The frame's far corner minus its origin gives the drawn width and height.
  bool ok = MonDraw_Render(handle, f[0], f[1], f[2] - f[0], f[3] - f[1], w, h, &dc, &bitmap) != 0;
  if (ok) {
    // The PNG is written to a .part file and then moved over the final name, so a failed write
    // never leaves a partial page-NNN.png. The .part file is deleted on failure.
    const auto native = Kernel_MapPath(png + ".part", PathMust::MayCreate);
    ok = native && gdi::WritePng(bitmap, *native) &&
         MoveFileEx((png + ".part").c_str(), png.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok) DeleteFile((png + ".part").c_str());
    // The bitmap and DC are released only when rendering produced them.
    Dib_DeleteMemDC(dc, bitmap);
  }
  MonDraw_Close(handle);
  return ok;
}

}  // namespace

int QdmlTool_RenderPages(int machine_id, const char* document, const char* folder) {
  const DWORD attributes = GetFileAttributes(document);
  // A path whose attributes cannot be read is reported with its system error before any conversion
  // starts.
  if (attributes == INVALID_FILE_ATTRIBUTES) return Kernel_PrintPathError("vekqdml", "open", document, GetLastError());
  QdmlDocument* doc = QdmlDoc_Open(machine_id, document);
  if (!doc) {
    // Said in words: which converter, and why it gave no pages.
    const std::string converter = QdmlDoc_ConverterFor(document);
    const std::string path = Kernel_UserPath(document);
    // Checks run in order: a folder, an extension no converter takes, a converter missing from the
    // program folder, and otherwise a converter that produced no pages.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
      Kernel_PrintError("vekqdml", "cannot open " + path + ": it is a folder");
    else if (converter.empty())
      Kernel_PrintError("vekqdml", "the document did not open: " + path + ": no converter takes documents of the kind \"" +
                                       Qdml_Extension(document) + "\"");
    else if (Kernel_FindProgram(converter.c_str()).empty())
      Kernel_PrintError("vekqdml", "the document did not open: " + path + ": its converter " + converter +
                                       " is not installed in the program folder " + Kernel_ProgramFolder());
    else
      Kernel_PrintError("vekqdml", "the document did not open: " + path + ": its converter " + converter +
                                       " gave no pages");
    return 1;
  }
  // The renderer starts only after the document opened, so this failure must close the document
  // too.
  if (!MonDraw_Init()) {
    Kernel_PrintError("vekqdml", "the renderer does not start: the stroke fonts or fill patterns of the root are missing");
    QdmlDoc_Close(doc);
    return 1;
  }
  int pages = 0;
  bool failed = false;  // a page that could not be rendered fails the run
  for (int n = 1;; ++n) {
    char drawing[kQdmlPathSize];
    // Pages are asked for from 1 upward until the document yields no drawing. Page n is pages[n -
    // 1] of the conversion.
    if (!QdmlDoc_MakePageDrawing(doc, n, 0, 0, drawing, 0)) break;
    const QdmlPage& page = doc->conversion->pages[static_cast<size_t>(n) - 1];
    char png[64];
    // Page 7 becomes \page-007.png, appended to the folder.
    std::snprintf(png, sizeof png, "\\page-%03d.png", n);
    if (!RenderDrawing(drawing, page.width, page.height, std::string(folder) + png)) {
      Kernel_PrintError("vekqdml", "cannot render page " + std::to_string(n) + " into " + Kernel_UserPath(folder));
      failed = true;
      // The first page that fails stops the run, and later pages are not tried.
      break;
    }
    std::printf("page %d: %d x %d mm, image %s\n", n, page.width, page.height, NameOf(page.path).c_str());
    std::fflush(stdout);
    ++pages;
  }
  MonDraw_End();
  QdmlDoc_Close(doc);
  // Returns 1 for a render failure, 2 for no pages and 0 otherwise.
  if (failed) return 1;
  if (pages == 0) Kernel_PrintError("vekqdml", "no page in " + Kernel_UserPath(document));
  return pages > 0 ? 0 : 2;
}
