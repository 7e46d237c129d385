// pdfinfo's answer read: the converter sizes its pages by it and the page
// count counts them by it.
#pragma once

#include <string>
#include <vector>

struct ConvPdfPage {
  double width_pt = 0, height_pt = 0;  // as displayed
};

// The pages pdfinfo reports in its "Page N size: W x H pts" and "Page N
// rot: R" lines, sizes swapped for a quarter turn.
std::vector<ConvPdfPage> Conv_ParsePdfInfo(const std::string& text);

// pdfinfo's lines for every page of a PDF (native path); false when pdfinfo
// is missing, fails on the file or runs past `seconds`. Its answer passes
// through the file `answer_path` (a suite path, removed afterwards): read
// back by the suite's own name, which differs from the native one once a
// folder's name is not ASCII.
bool Conv_RunPdfInfo(const std::string& pdf_native, const std::string& answer_path, unsigned seconds,
                     std::string* text);
