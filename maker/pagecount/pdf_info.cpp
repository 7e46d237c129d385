/*
 * Runs pdfinfo on a PDF, captures its output in a file, reads that file back and parses the
 * per-page size and rotation lines into page sizes. The text from Conv_RunPdfInfo is the input of
 * Conv_ParsePdfInfo.
 */
#include "maker/pagecount/pdf_info.h"

#include <cstdio>
#include <sstream>
#include <utility>

#include "maker/pagecount/native_run.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

namespace {

constexpr const char* kPdfInfo = "/usr/bin/pdfinfo";

}  // namespace

std::vector<ConvPdfPage> Conv_ParsePdfInfo(const std::string& text) {
  std::vector<ConvPdfPage> pages;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    int n = 0;
    double w = 0, h = 0;
    int rot = 0;
    // A size line is kept only when its number is the next page expected, so a repeated or skipped
    // number is ignored.
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf pts", &n, &w, &h) == 3 && n == static_cast<int>(pages.size()) + 1) {
      pages.push_back({w, h});
    } else if (std::sscanf(line.c_str(), "Page %d rot: %d", &n, &rot) == 2 && n >= 1 &&
               n <= static_cast<int>(pages.size())) {
      // The rotation is normalised into 0..179, so negative values work: -90 gives 90 and 270
      // gives 90, and both swap width and height. A rotation line for a page not yet sized is
      // ignored.
      if (((rot % 180) + 180) % 180 == 90) std::swap(pages[n - 1].width_pt, pages[n - 1].height_pt);
    }
  }
  return pages;
}

bool Conv_RunPdfInfo(const std::string& pdf_native, const std::string& answer_path, unsigned seconds,
                     std::string* text) {
  text->clear();
  const auto answer_native = Kernel_MapPath(answer_path, PathMust::MayCreate);
  if (!answer_native) return false;
  // The page range 1..99999 makes pdfinfo print a size line for each page. "pdfinfo" is argv[0].
  const int code = Conv_RunNative(kPdfInfo, {"pdfinfo", "-f", "1", "-l", "99999", pdf_native}, seconds,
                                  *answer_native);
  bool read = false;
  // The file is read back by its suite path rather than the mapped native one.
  if (FILE* in = crt_fopen(answer_path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text->append(buffer, n);
    read = !std::ferror(in);
    std::fclose(in);
  }
  // The file is removed whether or not reading worked. Success needs exit code 0 and a read
  // without error.
  DeleteFile(answer_path.c_str());
  return code == 0 && read;
}
