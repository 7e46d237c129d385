/*
 * Renders a PDF page by page to PNG with poppler's tools and places each page with its INF.
 * Conv_PdfDocument reads the parameter file and resolves the document's native path. Conv_PdfPages
 * then runs pdfinfo once for all page sizes. For each page it picks a resolution, renders that
 * single page to "~pdfpage.png", renames it to the page's temporary name and places it. The first
 * failure ends the run, and pages already placed stay.
 */
#include "outside/qdmlconv/conv_pdf.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "maker/pagecount/native_run.h"
#include "outside/qdmlconv/conv_pages.h"
#include "outside/qdmlconv/conv_prm.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"

namespace {

constexpr const char* kPdfToPpm = "/usr/bin/pdftoppm";
constexpr double kDpi = 300;
// 64 Mi pixels, the bound on any one page's image.
constexpr double kMaxPixels = 64.0 * 1024 * 1024;
// Time limit in seconds given to every pdfinfo and pdftoppm run.
constexpr unsigned kToolSeconds = 600;

}  // namespace

double Conv_PdfDpi(const ConvPdfPage& page) {
  // Page area in square inches.
  const double inches = page.width_pt / 72.0 * page.height_pt / 72.0;
  // A zero, negative or unparsable area falls back to 300 dpi.
  if (!(inches > 0)) return kDpi;
  // The largest whole dpi with area x dpi² within kMaxPixels. A0 (3370 x 2384 pt, about 1549.8 sq
  // in) gives floor(sqrt(43301)) = 208. A4 would allow about 833, so it stays at 300.
  return std::min(kDpi, std::floor(std::sqrt(kMaxPixels / inches)));
}

int Conv_PdfPages(const std::string& pdf_native, const std::string& folder) {
  const std::string folder_native = Conv_NativePath(folder);
  if (folder_native.empty()) return kConvNotWritten;
  std::string text;
  const bool info = Conv_RunPdfInfo(pdf_native, folder + "\\~pdfinfo.txt", kToolSeconds, &text);
  const std::vector<ConvPdfPage> pages = Conv_ParsePdfInfo(text);
  // A pdfinfo run that fails, or one that lists no page, counts as an unreadable PDF.
  if (!info || pages.empty()) return kConvPdfFailed;
  for (size_t i = 0; i < pages.size(); ++i) {
    const int page = static_cast<int>(i) + 1;
    char dpi[32];
    std::snprintf(dpi, sizeof dpi, "%g", Conv_PdfDpi(pages[i]));
    const std::string stem = folder_native + "/~pdfpage";
    const std::string number = std::to_string(page);
    // "-f N -l N -singlefile" renders only page N to stem + ".png" without a page suffix, which is
    // why the fixed name below is used.
    const int rendered = Conv_RunNative(kPdfToPpm, {"pdftoppm", "-png", "-r", dpi, "-f", number, "-l", number,
                                                    "-singlefile", pdf_native, stem},
                                        kToolSeconds);
    const std::string temp = Conv_TempName(folder, page, "PNG");
    // A failed render or rename removes the leftover image, and the PDF counts as unreadable.
    if (rendered != 0 || !MoveFile((folder + "\\~pdfpage.png").c_str(), temp.c_str())) {
      DeleteFile((folder + "\\~pdfpage.png").c_str());
      return kConvPdfFailed;
    }
    // Points to mm (x 25.4 / 72): 595 x 842 pt gives 209.9 x 297.0, which is A4.
    const QdmlInfFile size =
        Conv_ClassifyPage(pages[i].width_pt * 25.4 / 72.0, pages[i].height_pt * 25.4 / 72.0);
    // A page that cannot be placed is a write failure, not a PDF failure.
    if (!Conv_PlacePage(folder, page, temp, "PNG", size)) return kConvNotWritten;
  }
  return kConvDone;
}

int Conv_PdfDocument(const char* prm_path) {
  QdmlPrmFile params;
  if (!Conv_ReadParams(prm_path, &params)) return kConvBadPrm;
  const std::string pdf = Conv_NativePath(params.document);
  // A document path with no native form is reported as an unreadable PDF.
  if (pdf.empty()) return kConvPdfFailed;
  return Conv_PdfPages(pdf, params.folder);
}
