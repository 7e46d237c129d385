/*
 * Classifies a document path for the job engine by the drawing-file check, its upper-cased
 * extension and, last, the image library's page count. DocJob_IsPrintable and DocJob_SheetKind
 * test in that order, so a drawing database wins over any extension and an image file with at
 * least one page counts as a kind-12 document. DocJob_ChoiceFor builds the dialog block's flags
 * from the same extension lists, and DocJob_CutText trims titles on character boundaries for fixed
 * record fields.
 */
#include "docprint/docjob/doc_kinds.h"

#include <cstring>

#include "drawlib/drawing_file_check.h"
#include "maker/imagefile/imagefile.h"
#include "platform/kernel/text.h"

namespace {

bool oneOf(const std::string& ext, std::initializer_list<const char*> list) {
  for (const char* e : list)
    if (ext == e) return true;
  return false;
}

bool isDrawing(const char* path) { return VekDb_IsDrawingFile(path, 0) != 0; }

bool imageWithPages(const char* path) {
  int32_t pages = 0;
  // A failed read and a zero page count both make the file unprintable.
  return GetPageCntImageFile(path, &pages) == 0 && pages >= 1;
}

}  // namespace

std::string DocJob_Extension(const char* path) {
  if (!path) return "";
  const char* dot = nullptr;
  // Steps character by character so a trail byte of a double-byte character is never taken for a
  // dot or separator; a separator after a dot drops it, so A.B\C has no extension.
  for (const char* p = path; *p;) {
    if (*p == '.') dot = p;
    if (*p == '\\' || *p == '/') dot = nullptr;
    const size_t len = Kernel_CharLen(p);
    // A zero length is stepped over as one byte so the walk always advances.
    p += len ? len : 1;
  }
  return dot ? Kernel_ToUpper(dot) : "";
}

int DocJob_IsPrintable(const char* path) {
  if (!path || !*path) return 0;
  // The content check comes first, so a drawing database prints as kind 1 whatever its name.
  if (isDrawing(path)) return 1;
  if (oneOf(DocJob_Extension(path), {".TUF", ".DXF", ".DWG", ".SFC", ".P21", ".JDF", ".CSF", ".DOC", ".XLS",
                                     ".PDF", ".TXT", ".BMP", ".TIF", ".JPG", ".EMF", ".WMF", ".FTF"}))
    return 1;
  // Any other image the image library reads (a PNG, a GIF, a ".TIFF") is a
  // document of kind 12, which the document engine prints page by page.
  return imageWithPages(path) ? 1 : 0;
}

int DocJob_SheetKind(const char* path) {
  if (!path || !*path) return 0;
  if (isDrawing(path)) return 1;
  const std::string ext = DocJob_Extension(path);
  if (ext == ".TXT") return 4;
  if (ext == ".FTF") return 9;
  if (oneOf(ext, {".JDF", ".CSF", ".DOC", ".XLS", ".PDF"})) return 12;
  if (imageWithPages(path)) return 12;
  return 0;
}

bool DocJob_IsCadFile(const char* path) {
  return oneOf(DocJob_Extension(path), {".TUF", ".DXF", ".DWG", ".SFC", ".P21"});
}

const char* DocJob_ConverterOf(const char* path) {
  const std::string ext = DocJob_Extension(path);
  if (ext == ".JDF") return "DRVQDML1.EXE";
  if (ext == ".CSF") return "DRVQDML2.EXE";
  if (ext == ".DOC" || ext == ".XLS") return "OLECONV.EXE";
  if (ext == ".PDF") return "PDFCONV.EXE";
  return nullptr;
}

PrintChoice DocJob_ChoiceFor(const char* path) {
  const std::string ext = DocJob_Extension(path);
  // Every block starts at size 24 with scaling offered, the remembered scaling, all pages and
  // pages 1..1.
  PrintChoice c{24, kChoiceScaling, 0, 0, 1, 1};
  if (oneOf(ext, {".JDF", ".CSF", ".DOC", ".XLS", ".PDF", ".TXT", ".FTF"})) c.flags |= kChoiceLimitedScaling;
  if (oneOf(ext, {".JDF", ".CSF", ".DOC", ".XLS", ".PDF", ".TIF"})) c.flags |= kChoicePageRange;
  return c;
}

void DocJob_CutText(const char* text, size_t max_bytes, char* out) {
  size_t used = 0;
  while (text && text[used]) {
    const size_t len = Kernel_CharLen(text + used);
    // Stops before a character that would pass max_bytes: with max_bytes 3, two single bytes and a
    // double-byte character at bytes 2..3, only 2 bytes are copied.
    if (len == 0 || used + len > max_bytes) break;
    used += len;
  }
  if (used) std::memcpy(out, text, used);
  out[used] = '\0';
}
