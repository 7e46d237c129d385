// Writing a converted page: its page image "%03d00001.<ext>" first, then its
// page information file "%03d.INF", each under a temporary name that the
// spooler's "%03d%05d.*" search cannot match, then renamed into place, so
// the spooler never reads half a page.
#pragma once

#include <string>

// What a page's information file "%03d.INF" says: SIZE_ID, SIZE_NO, DIR,
// FREE_X and FREE_Y (its FileType is always 0: every page has its image).
struct QdmlInfFile {
  char series = 'F';  // 'A', 'B' or 'F' (free size)
  int number = 0;     // size number of A and B
  int dir = 1;        // 1 portrait, 2 landscape
  int width = 0;      // whole mm
  int height = 0;
};

// A page within 1 mm of A0-A6 or B0-B6 (JIS) in either orientation is that
// paper; any other is a free size in whole mm.
QdmlInfFile Conv_ClassifyPage(double width_mm, double height_mm);

// The INF text of a page.
std::string Conv_InfText(const QdmlInfFile& page);

// The suite path of a temporary file in the folder for page `page`
// ("~page%03d.<ext>").
std::string Conv_TempName(const std::string& folder, int page, const char* ext);
// Renames the written image into "%03d00001.<ext>" and writes the INF the
// same way. false when either step fails (nothing of the page is left
// under its final names then).
bool Conv_PlacePage(const std::string& folder, int page, const std::string& temp_image, const char* ext,
                    const QdmlInfFile& size);
