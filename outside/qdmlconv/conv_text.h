// The text documents of DRVQDML1 (".QDF") and DRVQDML2 (".CSF"): their
// maker's formats are not known, so both are read as CP932 text and laid
// out on A4 portrait pages (20 mm margins, 60 lines of 80 half-width
// columns of "ＭＳ ゴシック"), each page an EMF whose text stays text.
#pragma once

#include <string>
#include <vector>

// The document's pages, each a list of lines (CP932) no wider than 80
// columns: CR LF or LF end a line, a form feed starts a page, tabs stop every
// 8 columns, long lines wrap between characters. false for any other control
// byte or invalid CP932.
bool Conv_LayoutText(const std::string& bytes, std::vector<std::vector<std::string>>* pages);

// Converts the document of the parameter file: an exit code of conv_prm.h.
int Conv_TextDocument(const char* prm_path);
