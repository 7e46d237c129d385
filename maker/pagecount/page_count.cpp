/*
 * Counts a document's pages by its extension. PDFs go through pdfinfo's per-page lines, the three
 * text formats through the shared text pagination, and anything else through the image library.
 * The counter is then registered under a module name so callers can look it up by name. Every path
 * fills *count only on success.
 */
#include "maker/pagecount/page_count.h"

#include <string>
#include <vector>

#include "maker/imagefile/imagefile.h"
#include "maker/pagecount/native_run.h"
#include "maker/pagecount/pdf_info.h"
#include "maker/pagecount/text_layout.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

namespace {

// A damaged PDF must not hold up the caller's numbering for long.
constexpr unsigned kPdfInfoSeconds = 120;

int CountPdf(const std::string& path, int32_t* count) {
  const auto native = Kernel_MapPath(path, PathMust::Exist);
  if (!native) return VP_UNREADABLE;
  char folder[MAX_PATH], answer[MAX_PATH];
  // pdfinfo's answer passes through a fresh temporary file. GetTempFileName with 0 creates it, and
  // Conv_RunPdfInfo deletes it.
  if (GetTempPath(sizeof folder, folder) == 0 || GetTempFileName(folder, "VPC", 0, answer) == 0) return VP_UNREADABLE;
  std::string text;
  const bool ran = Conv_RunPdfInfo(*native, answer, kPdfInfoSeconds, &text);
  // The text is parsed even after a failed run, but it is used only when the run succeeded and
  // reported at least one page. A PDF with no page lines therefore counts as unreadable.
  const std::vector<ConvPdfPage> pages = Conv_ParsePdfInfo(text);
  if (!ran || pages.empty()) return VP_UNREADABLE;
  *count = static_cast<int32_t>(pages.size());
  return VP_OK;
}

int CountText(const std::string& path, int32_t* count) {
  std::vector<std::vector<std::string>> pages;
  // Empty text still gives one page, because the layout always begins with one page.
  if (!Conv_LayoutTextFile(path.c_str(), &pages)) return VP_UNREADABLE;
  *count = static_cast<int32_t>(pages.size());
  return VP_OK;
}

}  // namespace

int VP_GetAllPageCount(const char* path, int32_t* count) {
  if (!path || !*path || !count) return VP_NO_PATH;
  // The extension is upper-cased so that "x.pdf" and "x.PDF" take the same path.
  const std::string ext = Kernel_ToUpper(Path_Split(path).ext);
  if (ext == ".PDF") return CountPdf(path, count);
  if (ext == ".JDF" || ext == ".CSF" || ext == ".QDF") return CountText(path, count);
  int32_t pages = 0;
  // Any other extension, office documents and files without one included, ends up here. Only a
  // positive image page count is accepted, so a non-image answers VP_NOT_COUNTED.
  if (GetPageCntImageFile(path, &pages) == IMGKT_OK && pages > 0) {
    *count = pages;
    return VP_OK;
  }
  return VP_NOT_COUNTED;
}

HMODULE VekPageCount_Register() {
  const HMODULE module = Kernel_AddBuiltinModule(kPageCountModuleName);
  if (module == 0) return 0;
  const VpGetAllPageCountProc proc = &VP_GetAllPageCount;
  // The procedure is entered under the same name callers pass to GetProcAddress.
  Kernel_AddModuleProc(module, "VP_GetAllPageCount", reinterpret_cast<FARPROC>(proc));
  return module;
}
