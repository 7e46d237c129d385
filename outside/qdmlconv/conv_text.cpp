/*
 * Lays out a text document as A4 pages and writes each page as an EMF. Conv_TextDocument reads the
 * parameter file and has Conv_LayoutTextFile split the document into pages of lines. It writes
 * each page through WritePage under its temporary name and places it with one A4 INF shared by all
 * pages. The first failing page ends the run with kConvNotWritten, and earlier pages stay.
 */
#include "outside/qdmlconv/conv_text.h"

#include "outside/qdmlconv/conv_pages.h"
#include "outside/qdmlconv/conv_prm.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/gdi/gdi_text.h"

namespace {

constexpr double kPageWidthMm = 210, kPageHeightMm = 297, kMarginMm = 20;

bool WritePage(const std::vector<std::string>& lines, const std::string& path) {
  // The EMF frame is in 0.01 mm, so 21000 x 29700.
  const RECT frame{0, 0, static_cast<LONG>(kPageWidthMm * 100), static_cast<LONG>(kPageHeightMm * 100)};
  // The description's embedded NUL and the literal's own terminator end it with two NULs, as EMF
  // descriptions need.
  HDC dc = CreateEnhMetaFileA(0, path.c_str(), &frame, "drvqdml\0page\0");
  if (!dc) return false;
  // The reference device's pixels per mm place the text cells.
  const double px_x = static_cast<double>(GetDeviceCaps(dc, HORZRES)) / GetDeviceCaps(dc, HORZSIZE);
  const double px_y = static_cast<double>(GetDeviceCaps(dc, VERTRES)) / GetDeviceCaps(dc, VERTSIZE);
  // Line pitch: the 257 mm between the margins shared by kConvTextLinesPerPage lines.
  const double pitch_mm = (kPageHeightMm - 2 * kMarginMm) / kConvTextLinesPerPage;
  // The em is two half-width cells: 2 x 170 mm / kConvTextColumns.
  const double em_mm = 2 * (kPageWidthMm - 2 * kMarginMm) / kConvTextColumns;  // a half-width cell is half an em
  // A negative height asks for that character height in pixels, not cell height.
  HFONT font = CreateFontA(-static_cast<int>(em_mm * px_y + 0.5), 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0,
                           FIXED_PITCH, "ＭＳ ゴシック");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  for (size_t i = 0; i < lines.size(); ++i) {
    // An empty line draws nothing but keeps its slot, because y comes from the index i.
    if (lines[i].empty()) continue;
    const int x = static_cast<int>(kMarginMm * px_x + 0.5);
    const int y = static_cast<int>((kMarginMm + pitch_mm * static_cast<double>(i)) * px_y + 0.5);
    TextOutA(dc, x, y, lines[i].data(), static_cast<int>(lines[i].size()));
  }
  SelectObject(dc, old);
  DeleteObject(font);
  // Closing the DC finishes the file on disk. The returned handle is only freed.
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  if (!emf) return false;
  DeleteEnhMetaFile(emf);
  return true;
}

}  // namespace

int Conv_TextDocument(const char* prm_path) {
  QdmlPrmFile params;
  if (!Conv_ReadParams(prm_path, &params)) return kConvBadPrm;
  std::vector<std::vector<std::string>> pages;
  if (!Conv_LayoutTextFile(params.document.c_str(), &pages)) return kConvBadDocument;
  // Every page is A4 portrait (SIZE_ID A, SIZE_NO 4, DIR 1, 210 x 297), so this is worked out
  // once.
  const QdmlInfFile a4 = Conv_ClassifyPage(kPageWidthMm, kPageHeightMm);
  for (size_t p = 0; p < pages.size(); ++p) {
    const int page = static_cast<int>(p) + 1;
    const std::string temp = Conv_TempName(params.folder, page, "EMF");
    if (!WritePage(pages[p], temp) || !Conv_PlacePage(params.folder, page, temp, "EMF", a4)) return kConvNotWritten;
  }
  return kConvDone;
}
