// What a document is to the job engine: printable or not, its sheet kind,
// and the engine and converter that print it.
#pragma once

#include <cstddef>
#include <string>

// The operator's print choices (six 32-bit integers the dialog reads and
// fills).
struct PrintChoice {
  int size;        // 24; the scaling from 12 bytes, the range above 23
  int flags;       // kChoice* bits
  int scaling;     // 1..5, 0 = the remembered one
  int range;       // 0 all pages, else first..last
  int first_page;
  int last_page;
};
constexpr int kChoiceScaling = 1;       // the scaling choice is offered
constexpr int kChoiceLimitedScaling = 2;  // the two choices with margins are not
constexpr int kChoicePageRange = 4;     // a page range can be chosen

// The extension of a path with its dot, upper-cased ("" without one).
std::string DocJob_Extension(const char* path);
// 1 for a drawing database, a document of a printable extension or any
// other image file the image library reads with one page or more.
int DocJob_IsPrintable(const char* path);
// The sheet kind the document prints as: 1 drawing, 4 text, 9 FTF, 12
// document (also any image file of one page or more); 0 when it cannot be
// printed.
int DocJob_SheetKind(const char* path);
// True for ".TUF", ".DXF", ".DWG", ".SFC", ".P21".
bool DocJob_IsCadFile(const char* path);
// The converter of a kind-12 document (DRVNAME), null for image files.
const char* DocJob_ConverterOf(const char* path);
// The dialog block the front end fills for a document.
PrintChoice DocJob_ChoiceFor(const char* path);

// Copies at most max_bytes of text into out (max_bytes + 1 bytes), never
// leaving the lead byte of a double-byte character alone at the end.
void DocJob_CutText(const char* text, size_t max_bytes, char* out);
