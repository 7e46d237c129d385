// Opening a conversion, listing its pages and handing out page images.
#include "spooler/qdml/qdml_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/dbgprt/dbgprt.h"
#include "drawlib/bmp_files.h"
#include "drawlib/images/image_type.h"
#include "drawlib/meta_files.h"
#include "maker/imagefile/imagefile.h"
#include "platform/kernel/files.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/text.h"
#include "spooler/bmp_resolution.h"
#include "spooler/dos_delete.h"
#include "spooler/qdml/bmp_info.h"
#include "spooler/qdml/qdml_extension.h"
#include "spooler/qdml/qdml_inf.h"
#include "spooler/printers/port_binding.h"
#include "spooler/printers/printer_papers.h"
#include "tools/printerfiles/printer_query.h"
#include "toolframe/placement/paper_sizes.h"

namespace {

// Compared with the dot included against what Qdml_Extension returns, so a name without an
// extension gives "" and matches none.
constexpr const char* kImageExtensions[] = {".JPG", ".JPEG", ".TIF", ".TIFF", ".BMP",
                                            ".PCT", ".GIF",  ".PNG", ".PSD"};

bool IsImageDocument(const char* path) {
  const char* ext = Qdml_Extension(path);
  return std::any_of(std::begin(kImageExtensions), std::end(kImageExtensions),
                     [ext](const char* known) { return Kernel_EqualNoCase(ext, known); });
}

// Halves round away from zero: 209.5 gives 210.
int32_t RoundMm(double mm) { return static_cast<int32_t>(std::lround(mm)); }

// Anything with attributes counts, a folder included.
bool Exists(const char* path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// A size under 1 mm cannot be scaled onto a drawing: such a page is left
// out of the list, said in the trace, and the search goes on.
bool Printable(int32_t width, int32_t height, const char* what, int page) {
  if (width >= 1 && height >= 1) return true;
  DbgPrt_Printf("QDML %s page %d: size %d x %d mm, not listed\n", what, page, width, height);
  return false;
}

// Size of converted page p from its INF file; false when there is none.
bool ConvertedPageSize(const QdmlConversion* conversion, int page, int32_t* width, int32_t* height,
                       int32_t* file_type) {
  char inf_path[kQdmlPathSize];
  QdmlInfRecord inf{};
  // A missing path or an unreadable INF returns false, and ListConvertedPages takes that as the
  // end of the document.
  if (!QdmlConv_InfPath(conversion->machine_id, page, inf_path) || !QdmlInf_Read(inf_path, &inf)) return false;
  *file_type = inf.file_type;
  double w = 0, h = 0;
  // Free-size pages start from the INF's own mm sides. For PDFCONV and OLECONV they are replaced
  // by the EMF converter printer's matching paper, asked for in tenths of mm: free 210 x 297 is
  // asked as 2100 x 2970, and a paper of 2100 x 2970 comes back as 210 x 297. If any step fails,
  // the INF sides stay.
  if (inf.series == kQdmlSeriesFree) {
    w = inf.free_x, h = inf.free_y;
    char printer[256];
    int paper_w = 0, paper_h = 0;
    const bool printer_sized = Kernel_EqualNoCase(conversion->converter, "PDFCONV.EXE") ||
                               Kernel_EqualNoCase(conversion->converter, "OLECONV.EXE");
    int code = 0, orientation = 0;
    if (printer_sized && w >= 1 && h >= 1 && VekPort_ConverterPrinter("EMF", printer) &&
        VekPrn_SelectPrinterPaper(printer, static_cast<int>(w * 10), static_cast<int>(h * 10), &code, &orientation) ==
            0 &&
        VekPrn_PaperSizeByCode(printer, code, orientation, &paper_w, &paper_h) == 0)
      w = std::round(paper_w / 10.0), h = std::round(paper_h / 10.0);
  } else {
    // w and h stay 0 unless the lookup sets them, and a 0 side makes Printable drop the page.
    VekPrn_StdPaperLookup(inf.series, inf.dir, inf.size_no, &w, &h);
  }
  *width = RoundMm(w);
  *height = RoundMm(h);
  return true;
}

// Pages are tried from 1 up to the first one without an INF, so a gap ends the list. Every sub
// page of a page gets that page's size, and sub pages are taken from 1 until QdmlConv_PagePath
// finds none.
void ListConvertedPages(QdmlConversion* conversion) {
  for (int page = 1;; ++page) {
    int32_t width = 0, height = 0, file_type = 0;
    if (!ConvertedPageSize(conversion, page, &width, &height, &file_type)) return;
    if (file_type != 0 && file_type != 2) continue;
    if (!Printable(width, height, "converted", page)) continue;
    for (int sub = 1;; ++sub) {
      QdmlPage item{};
      if (!QdmlConv_PagePath(conversion, page, sub, item.path)) break;
      item.width = width, item.height = height;
      conversion->pages.push_back(item);
    }
  }
}

// A page that reports no resolution is measured at the image library's
// default, as its bitmap header will be.
int32_t MmOf(int32_t pixels, int32_t ppm, int32_t bits) {
  // Example: 2953 pixels at 24 bits with ppm 0 gives 2953 / 2953 * 1000 = 1000 mm. The cast
  // truncates rather than rounds.
  if (ppm <= 0) ppm = bits == 24 ? 2953 : 11811;
  return static_cast<int32_t>(static_cast<double>(pixels) / ppm * 1000.0);
}

// A page is dropped when its info cannot be read, it is too small, or it has no path. image_pages
// grows in step with pages, so entry k still names the document page even after drops. Page image
// names use page 1 and sub page i.
void ListImagePages(QdmlConversion* conversion) {
  for (int i = 1; i <= conversion->image_page_count; ++i) {
    int32_t w_px = 0, h_px = 0, bits = 0, x_ppm = 0, y_ppm = 0;
    if (GetImageFileInfoPage(conversion->document, i, &w_px, &h_px, &bits, &x_ppm, &y_ppm) != 0) continue;
    QdmlPage item{};
    item.width = MmOf(w_px, x_ppm, bits);
    item.height = MmOf(h_px, y_ppm, bits);
    if (!Printable(item.width, item.height, "image", i)) continue;
    if (!QdmlConv_PageImagePath(conversion->machine_id, 1, i, item.path)) continue;
    conversion->pages.push_back(item);
    conversion->image_pages.push_back(i);
  }
}

// The bitmap of the page's stem made from another image.
bool ToBitmap(const char* source, int page, std::string* path) {
  // On any failure *path is left as it was.
  const std::string target = Path_WithExt(*path, ".BMP");
  if (target.empty()) return false;
  if (ImageHenkanPageBMP(source, target.c_str(), page) != 0) return false;
  *path = target;
  return true;
}

}  // namespace

QdmlConversion* QdmlConv_Open(int machine_id, const char* converter, const char* document, int* out_code) {
  int ignored;
  // From here on *out_code can be written without a null check.
  if (!out_code) out_code = &ignored;
  *out_code = kQdmlNoInput;
  if (!converter || !document || !*document) return nullptr;
  auto* conversion = new QdmlConversion;
  conversion->machine_id = machine_id;
  std::snprintf(conversion->converter, sizeof conversion->converter, "%s", converter);
  std::snprintf(conversion->document, sizeof conversion->document, "%s", document);
  if (IsImageDocument(document)) {
    int32_t count = 0;
    // A failed or zero count leaves image_page_count at 0, and the document then goes through the
    // converter instead.
    if (GetPageCntImageFile(document, &count) == 0 && count > 0) conversion->image_page_count = count;
  }

  char name[32];
  // One mutex name per machine, such as "QDMLMETA:5" for machine 5.
  std::snprintf(name, sizeof name, "QDMLMETA:%ld", static_cast<long>(machine_id));
  conversion->folder_mutex = CreateMutexA(nullptr, FALSE, name);
  // A handle with ERROR_ALREADY_EXISTS means the mutex already exists from another open conversion
  // of this machine. That handle is closed so it does not keep the name alive.
  if (!conversion->folder_mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
    if (conversion->folder_mutex) CloseHandle(conversion->folder_mutex);
    delete conversion;
    *out_code = kQdmlMachineBusy;
    return nullptr;
  }
  // Whatever a killed spooler left in the folder belongs to another
  // document: it is emptied for image documents too, whose page images are
  // found by name.
  if (!QdmlConv_ClearMetaDir(machine_id)) {
    // Close both deletes the folder and releases the mutex taken above.
    QdmlConv_Close(conversion);
    *out_code = kQdmlNoMetaDir;
    return nullptr;
  }

  if (conversion->image_page_count == 0) {
    // The converter's code becomes the caller's code, 0 included. A success can still list no
    // pages.
    const int code = QdmlConv_WritePrm(conversion);
    *out_code = code;
    if (code != 0) {
      QdmlConv_Close(conversion);
      return nullptr;
    }
    ListConvertedPages(conversion);
    return conversion;
  }
  ListImagePages(conversion);
  *out_code = 0;
  return conversion;
}

// All outputs are cleared first, so every 0 return leaves them empty; index counts from 1.
int QdmlConv_GetPage(QdmlConversion* conversion, int index, char* out_path, int* out_width, int* out_height) {
  if (out_path) out_path[0] = 0;
  if (out_width) *out_width = 0;
  if (out_height) *out_height = 0;
  if (!conversion || index < 1 || static_cast<size_t>(index) > conversion->pages.size()) return 0;
  const QdmlPage& item = conversion->pages[static_cast<size_t>(index) - 1];
  std::string path = item.path;
  // Image documents get their page bitmap only now, cut from the document page recorded in
  // image_pages. A file already there from an earlier call is reused.
  if (conversion->image_page_count > 0 && !Exists(path.c_str())) {
    const int page = conversion->image_pages[static_cast<size_t>(index) - 1];
    if (ImageHenkanPageBMP(conversion->document, path.c_str(), page) != 0) return 0;
  }
  BITMAPINFOHEADER header{};
  // A file that neither reads as a BMP nor passes Meta_Check is turned into a BMP beside it, and
  // path then names that BMP.
  if (VekBmp_GetInfo(path.c_str(), &header) != 0 && Meta_Check(path.c_str()) != 0) {
    if (!ToBitmap(path.c_str(), 1, &path)) return 0;
  }
  // Read again raw, since VekBmp_GetInfo has already filled in defaults. A missing resolution is
  // worked out from the pixels and the page's mm, and the larger axis is used for both. Example:
  // 2480 px over 210 mm gives 11809, and 3508 px over 297 mm gives 11811, so 11811 is written.
  // biHeight is negative for top-down bitmaps, hence fabs.
  if (Bmp_ReadInfoHeader(path.c_str(), &header) == 0 &&
      (header.biXPelsPerMeter == 0 || header.biYPelsPerMeter == 0)) {
    const double height_px = std::fabs(static_cast<double>(header.biHeight));
    const auto x = static_cast<int32_t>(header.biWidth / static_cast<double>(item.width) * 1000.0);
    const auto y = static_cast<int32_t>(height_px / item.height * 1000.0);
    const int32_t resolution = std::max(x, y);
    VekBmp_SetResolution(path.c_str(), resolution, resolution);
  }
  // A path that would not fit the 260-byte output fails, leaving the outputs cleared.
  if (path.size() >= kQdmlPathSize) return 0;
  if (out_path) std::snprintf(out_path, kQdmlPathSize, "%s", path.c_str());
  if (out_width) *out_width = item.width;
  if (out_height) *out_height = item.height;
  return 1;
}

void QdmlConv_Close(QdmlConversion* conversion) {
  if (!conversion) return;
  conversion->pages.clear();
  char folder[kQdmlPathSize];
  // The folder is taken from page 1's INF path by cutting at the start of its file name.
  if (QdmlConv_InfPath(conversion->machine_id, 1, folder)) {
    // The folder of the information file, without its separator.
    const size_t start = Path_NameStart(folder);
    if (start > 0) {
      folder[start - 1] = 0;
      VekDos_DeleteDir(folder, 0);
    }
  }
  // The mutex is released only after the folder is gone, so the machine's next conversion does not
  // open while the old files are still there.
  if (conversion->folder_mutex) CloseHandle(conversion->folder_mutex);
  delete conversion;
}
