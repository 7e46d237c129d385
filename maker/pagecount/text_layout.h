// The pagination of the text documents (".QDF", ".CSF", ".JDF"): the
// converters print them with it and the page count counts with it, so a
// document's count and its printed pages cannot drift apart.
#pragma once

#include <string>
#include <vector>

constexpr int kConvTextColumns = 80;      // half-width columns of a line
constexpr int kConvTextLinesPerPage = 60;

// The document's pages, each a list of lines (CP932) no wider than 80
// columns: CR LF or LF end a line, a form feed starts a page, tabs stop every
// 8 columns, long lines wrap between characters. false for any other control
// byte or invalid CP932.
bool Conv_LayoutText(const std::string& bytes, std::vector<std::vector<std::string>>* pages);

// The same for a file (a suite path, read whole); false also when it cannot
// be read.
bool Conv_LayoutTextFile(const char* path, std::vector<std::vector<std::string>>* pages);
