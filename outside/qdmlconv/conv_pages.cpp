/*
 * Works out a page's paper size, turns it into INF text and places a converted page in the
 * metafile folder. Conv_ClassifyPage measures a page against the A and B tables, and Conv_InfText
 * writes the result as CRLF lines. Conv_PlacePage takes an image the caller has already written
 * under a Conv_TempName name. It renames that image into place first, then writes the INF under
 * its own temporary name and renames it. If the INF step fails, the placed image is deleted again.
 */
#include "outside/qdmlconv/conv_pages.h"

#include <cmath>
#include <cstdio>

#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "toolframe/placement/paper_sizes.h"

QdmlInfFile Conv_ClassifyPage(double width_mm, double height_mm) {
  QdmlInfFile size;
  // 'A' is looked up as series 2 and 'B' as series 3. The first size within 1 mm wins, A before B
  // and number 0 before 6.
  for (const auto& [letter, series] : {std::pair{'A', 2}, std::pair{'B', 3}})
    for (int number = 0; number <= 6; ++number) {
      double w = 0, h = 0;
      // A size the table does not give is skipped.
      if (!VekPrn_StdPaperLookup(series, 1, number, &w, &h)) continue;
      // Example: 209.9 x 148.2 is no A5 portrait but is A5 landscape (|209.9-210| and |148.2-148|
      // are both at most 1), so dir 2.
      const bool portrait = std::fabs(width_mm - w) <= 1.0 && std::fabs(height_mm - h) <= 1.0;
      const bool landscape = std::fabs(width_mm - h) <= 1.0 && std::fabs(height_mm - w) <= 1.0;
      if (!portrait && !landscape) continue;
      size.series = letter, size.number = number, size.dir = portrait ? 1 : 2;
      // The table's size, truncated and turned to the page's orientation, is kept rather than the
      // measurement: 209.9 x 148.2 becomes 210 x 148.
      size.width = static_cast<int>(portrait ? w : h), size.height = static_cast<int>(portrait ? h : w);
      return size;
    }
  // A free size keeps series 'F' and number 0, rounded to whole mm: 215.9 x 279.4 becomes 216 x
  // 279.
  size.width = static_cast<int>(std::lround(width_mm));
  size.height = static_cast<int>(std::lround(height_mm));
  // A square page counts as portrait.
  size.dir = size.width > size.height ? 2 : 1;
  return size;
}

std::string Conv_InfText(const QdmlInfFile& s) {
  char text[256];
  std::snprintf(text, sizeof text, "SIZE_ID %c\r\nSIZE_NO %d\r\nDIR %d\r\nFREE_X %d\r\nFREE_Y %d\r\nFileType 0\r\n",
                s.series, s.number, s.dir, s.width, s.height);
  return text;
}

std::string Conv_TempName(const std::string& folder, int page, const char* ext) {
  char name[64];
  // The folder carries no closing separator, so the name brings its own. Page 7 with "EMF" gives
  // folder + "\~page007.EMF".
  std::snprintf(name, sizeof name, "\\~page%03d.%s", page, ext);
  return folder + name;
}

bool Conv_PlacePage(const std::string& folder, int page, const std::string& temp_image, const char* ext,
                    const QdmlInfFile& size) {
  char name[64];
  std::snprintf(name, sizeof name, "\\%03d00001.%s", page, ext);
  const std::string image = folder + name;
  // MoveFile does not replace an existing file, so an older image of this page is removed first.
  DeleteFile(image.c_str());
  if (!MoveFile(temp_image.c_str(), image.c_str())) {
    // The temporary image does not outlive a failed rename.
    DeleteFile(temp_image.c_str());
    return false;
  }
  const std::string temp_inf = Conv_TempName(folder, page, "INF");
  FILE* file = crt_fopen(temp_inf.c_str(), "wb");
  const std::string text = Conv_InfText(size);
  bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // A failing fclose also fails the INF, since buffered bytes may only be written at close.
  if (file) ok = std::fclose(file) == 0 && ok;
  std::snprintf(name, sizeof name, "\\%03d.INF", page);
  const std::string inf = folder + name;
  DeleteFile(inf.c_str());
  if (ok && MoveFile(temp_inf.c_str(), inf.c_str())) return true;
  // Without its INF the page is taken back whole: the temporary INF and the image already placed
  // are both removed.
  DeleteFile(temp_inf.c_str());
  DeleteFile(image.c_str());
  return false;
}
