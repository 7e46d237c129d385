// A table of printers for tests: each knows its portrait caps; landscape
// swaps the x and y values. A printer may be listed without a paper.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/print/page_caps.h"

class PrnFakeCapsSource final : public PrnCapsSource {
 public:
  // `portrait` describes the default paper upright. default_orientation
  // (1 or 2) answers a query that names no orientation.
  void AddPrinter(const std::string& name, const PrnPageCaps& portrait,
                  int default_orientation = 1);
  void AddPrinterWithoutPaper(const std::string& name);

  int Query(const char* printer_name, int orientation, PrnPageCaps* caps) override;

  // A 600-dpi A4 printer: 4960 x 7016 px, offsets 100/120, printable
  // 4760 x 6776.
  static PrnPageCaps A4At600Dpi();

 private:
  struct Entry {
    std::string name;
    bool has_paper = false;
    PrnPageCaps portrait;
    int default_orientation = 1;
  };
  std::vector<Entry> printers_;
};
