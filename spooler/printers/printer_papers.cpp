/*
 * Reads a printer's paper lists through device capabilities and picks the paper that holds a size.
 * VekSpool_PaperByIndex fetches the code, size and name lists as parallel arrays and takes entry n
 * from each. VekSpool_SelectPaperEx searches the size list, then fetches the chosen paper's code
 * through VekSpool_PaperByIndex, so it relies on both lists sharing index order. The two wrappers
 * below relax the no-fit result and reserve a 1 mm margin.
 */
#include "spooler/printers/printer_papers.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/print/printers.h"
#include "platform/print/winspool.h"
#include "tools/printerfiles/printer_query.h"

namespace {

struct PaperSize {
  int32_t width, height;
};

// The printer's paper sizes in list order; empty when it has none.
std::vector<PaperSize> PaperSizes(const char* printer) {
  // With no buffer, the call only reports how many papers there are.
  const int count = VekPrn_DeviceCaps(printer, DC_PAPERSIZE, nullptr, nullptr);
  if (count < 1) return {};
  std::vector<PaperSize> sizes(static_cast<size_t>(count));
  // If the second call reports a different count, the sizes are treated as missing.
  if (VekPrn_DeviceCaps(printer, DC_PAPERSIZE, reinterpret_cast<char*>(sizes.data()), nullptr) != count) return {};
  return sizes;
}

}  // namespace

int VekSpool_PaperByIndex(const char* printer, int n, int* width, int* height, int* code, char* name, int* count) {
  const int papers = VekPrn_DeviceCaps(printer, DC_PAPERS, nullptr, nullptr);
  // count is set before the range check, so a caller can pass n = 0 just to learn the count.
  if (count) *count = papers > 0 ? papers : 0;
  if (papers < 1 || n < 1 || n > papers) return 0;
  std::vector<char> codes(static_cast<size_t>(papers) * 2), sizes(static_cast<size_t>(papers) * 8),
      names(static_cast<size_t>(papers) * 64);
  // Each entry is 2 bytes of code, two 32-bit numbers of size and 64 bytes of name. All three
  // lists must report the same count or nothing is returned.
  if (VekPrn_DeviceCaps(printer, DC_PAPERS, codes.data(), nullptr) != papers ||
      VekPrn_DeviceCaps(printer, DC_PAPERSIZE, sizes.data(), nullptr) != papers ||
      VekPrn_DeviceCaps(printer, DC_PAPERNAMES, names.data(), nullptr) != papers)
    return 0;
  const size_t i = static_cast<size_t>(n) - 1;
  uint16_t c;
  int32_t xy[2];
  // memcpy reads the values out of the byte buffers without relying on their alignment.
  std::memcpy(&c, codes.data() + i * 2, 2);
  std::memcpy(xy, sizes.data() + i * 8, 8);
  if (width) *width = xy[0];
  if (height) *height = xy[1];
  if (code) *code = c;
  if (name) {
    std::memcpy(name, names.data() + i * 64, 64);
    // A name that fills all 64 bytes carries no terminator of its own, so the last byte is forced
    // to 0.
    name[63] = '\0';
  }
  return 1;
}

int VekSpool_SelectPaperEx(const char* printer, int width, int height, int* code, int* orientation) {
  const std::vector<PaperSize> papers = PaperSizes(printer);
  if (papers.empty()) return -9417;
  int chosen = -1, turned = 1, largest = 0;
  int64_t best = 0;
  for (int pass = 1; pass <= 2; ++pass) {
    for (size_t i = 0; i < papers.size(); ++i) {
      // Pass 1 measures each paper as listed; pass 2 swaps its sides to test the turned fit.
      const int64_t pw = pass == 1 ? papers[i].width : papers[i].height;
      const int64_t ph = pass == 1 ? papers[i].height : papers[i].width;
      // The largest paper by area is found in pass 1 only, using 64-bit products so the sizes
      // cannot overflow.
      if (pass == 1 && int64_t(papers[i].width) * papers[i].height >
                           int64_t(papers[largest].width) * papers[largest].height)
        largest = static_cast<int>(i);
      if (width > pw || height > ph) continue;
      // Example: paper 2100 x 2970 for 2000 x 2800 wastes 100 + 170 = 270.
      const int64_t waste = (pw - width) + (ph - height);
      // The strict comparison keeps the earlier candidate on a tie, so a portrait fit beats an
      // equal turned fit and an earlier paper beats a later one.
      if (chosen < 0 || waste < best) {
        best = waste;
        chosen = static_cast<int>(i);
        turned = pass;
      }
    }
  }
  const int result = chosen < 0 ? -9594 : 0;
  if (chosen < 0) {
    chosen = largest;
    // The largest-paper fallback is always portrait.
    turned = 1;
  }
  int paper_code = 0;
  if (!VekSpool_PaperByIndex(printer, chosen + 1, nullptr, nullptr, &paper_code, nullptr, nullptr)) return -9418;
  if (code) *code = paper_code;
  if (orientation) *orientation = turned;
  return result;
}

int VekSpool_SelectPaper(const char* printer, int width, int height, int* code, int* orientation) {
  const int rc = VekSpool_SelectPaperEx(printer, width, height, code, orientation);
  return rc == -9594 ? 0 : rc;
}

int VekPrn_SelectPrinterPaper(const char* printer, int width, int height, int* code, int* orientation) {
  // With sizes in 0.1 mm, subtracting 10 takes 1 mm off each dimension: 2100 x 2970 is looked up
  // as 2090 x 2960.
  return VekSpool_SelectPaper(printer, width - 10, height - 10, code, orientation);
}

bool VekPrn_SetDevModePaper(DEVMODEA* devmode, const char* printer, int code, int orientation) {
  if (!devmode || !printer) return false;
  auto p = Prn_FindPrinter(printer);
  if (!p) return false;
  auto paper = Prn_PrinterPaper(*p, static_cast<unsigned short>(code));
  // A code of 0 is refused even when the printer reports such a paper.
  if (!paper || code == 0) return false;
  devmode->dmPaperSize = static_cast<short>(code);
  Prn_CopyText(devmode->vkMedia, sizeof devmode->vkMedia, paper->media);
  // Any orientation other than landscape is set as portrait.
  devmode->dmOrientation = orientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  devmode->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
  return true;
}
