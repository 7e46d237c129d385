/*
 * Answers page-caps queries for tests from a list of printers matched by name without regard to
 * case, the first match winning. An unlisted name gets kPrnCapsUnknownPrinter and a printer added
 * without paper gets kPrnCapsNoDefaultPaper; any other gets 0 with its portrait caps, or those
 * caps with x and y swapped for orientation 2.
 */
#include "platform/print/testing/fake_page_caps.h"

#include <utility>

#include "platform/kernel/text.h"

void PrnFakeCapsSource::AddPrinter(const std::string& name, const PrnPageCaps& portrait,
                                   int default_orientation) {
  printers_.push_back(Entry{name, true, portrait, default_orientation});
}

void PrnFakeCapsSource::AddPrinterWithoutPaper(const std::string& name) {
  printers_.push_back(Entry{name, false, PrnPageCaps{}, 1});
}

int PrnFakeCapsSource::Query(const char* printer_name, int orientation, PrnPageCaps* caps) {
  for (const Entry& entry : printers_) {
    if (!Kernel_EqualNoCase(entry.name, printer_name)) continue;
    if (!entry.has_paper) return kPrnCapsNoDefaultPaper;
    // Any orientation other than 1 or 2, such as 0, takes the printer's default.
    if (orientation != 1 && orientation != 2) orientation = entry.default_orientation;
    PrnPageCaps answer = entry.portrait;
    if (orientation == 2) {
      std::swap(answer.physical_width, answer.physical_height);
      std::swap(answer.physical_offset_x, answer.physical_offset_y);
      std::swap(answer.printable_width, answer.printable_height);
      std::swap(answer.dpi_x, answer.dpi_y);
    }
    *caps = answer;
    return 0;
  }
  return kPrnCapsUnknownPrinter;
}

PrnPageCaps PrnFakeCapsSource::A4At600Dpi() {
  PrnPageCaps caps;
  // The printable sizes are the physical ones less twice each offset: 4960 − 200 = 4760 and 7016 −
  // 240 = 6776.
  caps.physical_width = 4960;
  caps.physical_height = 7016;
  caps.physical_offset_x = 100;
  caps.physical_offset_y = 120;
  caps.printable_width = 4760;
  caps.printable_height = 6776;
  caps.dpi_x = 600;
  caps.dpi_y = 600;
  return caps;
}
