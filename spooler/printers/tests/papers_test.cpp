// Standard papers, material names, a printer's papers and the paper that
// holds a size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "spooler/printers/printer_papers.h"
#include "spooler/printers/std_papers.h"
#include "spooler/printers/tests/printers_root.h"

namespace {

TEST(StdPapers, FitTakesTheLeastWasteElseTheLargest) {
  struct Case {
    int w, h, code, landscape, rc;
  };
  const Case cases[] = {
      {300, 220, 516, 1, 0},       // B4 wastes 37 + 64 mm, A3 77 + 120
      {1500, 1100, 512, 1, -9598}, // nothing holds it: B0
      {210, 297, 260, 0, 0},       // A4 exactly
      {364, 257, 516, 1, 0},
  };
  for (const Case& c : cases) {
    int code = 0, landscape = -1;
    EXPECT_EQ(VekPrn_StdPaperFit(c.w, c.h, &code, &landscape), c.rc) << c.w << "x" << c.h;
    EXPECT_EQ(code, c.code) << c.w << "x" << c.h;
    EXPECT_EQ(landscape, c.landscape) << c.w << "x" << c.h;
  }
  int w = 0, h = 0;
  // A3 in landscape swaps its sides to 420 x 297.
  EXPECT_EQ(VekPrn_StdPaperSizeMm(259, 1, &w, &h), 0);
  EXPECT_EQ(w, 420);
  EXPECT_EQ(h, 297);
  // 263 is not in the table, so both outputs are zeroed.
  EXPECT_EQ(VekPrn_StdPaperSizeMm(263, 0, &w, &h), -9599);
  EXPECT_EQ(w, 0);
}

TEST(StdPapers, MaterialNamesArePaddedTo24Bytes) {
  char out[kVekPrnMaterialNameSize];
  // 5 is not in the material table, so the output is 24 blanks.
  VekPrn_PaperMaterialName(5, out);
  EXPECT_EQ(std::string(out), std::string(24, ' '));
  VekPrn_PaperMaterialName(6, out);
  // The name is followed by blanks up to 24 bytes.
  EXPECT_EQ(std::string(out), std::string("普通紙") + std::string(18, ' '));
  VekPrn_PaperMaterialName(36, out);  // exactly 24 bytes
  EXPECT_EQ(std::string(out), "ピール紙(シール、粘着紙)");
  VekPrn_PaperMaterialName(-1, out);
  // The length stays 24 whatever the name of a known code is.
  EXPECT_EQ(std::strlen(out), 24u);
}

class PrinterPapers : public PrintersRoot {};

TEST_F(PrinterPapers, ListPlacesAndTheirCodes) {
  int count = -1;
  // Index 0 returns 0 but still fills the count, 4 papers for this printer.
  EXPECT_EQ(VekSpool_PaperByIndex("VEK PDF", 0, nullptr, nullptr, nullptr, nullptr, &count), 0);
  EXPECT_EQ(count, 4);  // index 0 still counts
  int w = 0, h = 0, code = 0;
  char name[64];
  ASSERT_EQ(VekSpool_PaperByIndex("VEK PDF", 2, &w, &h, &code, name, &count), 1);
  // Sizes come in tenths of a millimetre: A3 is 2970 x 4200.
  EXPECT_EQ(code, 8);  // A3
  EXPECT_EQ(w, 2970);
  EXPECT_EQ(h, 4200);
  // An index past the count gives 0; an unknown printer gives 0 and a count of 0.
  EXPECT_EQ(VekSpool_PaperByIndex("VEK PDF", 5, &w, &h, &code, name, &count), 0);
  EXPECT_EQ(VekSpool_PaperByIndex("No Such Printer", 1, &w, &h, &code, name, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(PrinterPapers, TheHoldingPaperInEitherOrientation) {
  struct Case {
    const char* printer;
    int w, h, rc, code, orientation;
  };
  const Case cases[] = {
      {"Queue Twelve", 2970, 2100, 0, 9, 2},     // A4 turned
      {"Queue Twelve", 2100, 2970, 0, 9, 1},
      {"VEK PDF", 2500, 3600, 0, 12, 1},         // B4 JIS rather than A3
      {"VEK PDF", 4000, 2900, 0, 8, 2},          // A3 turned
      {"VEK PDF", 5000, 5000, -9594, 8, 1},      // the largest paper
      {"No Such Printer", 100, 100, -9417, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printer) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    int code = 0, orientation = 0;
    EXPECT_EQ(VekSpool_SelectPaperEx(c.printer, c.w, c.h, &code, &orientation), c.rc);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(orientation, c.orientation);
  }
  int code = 0, orientation = 0;
  // The plain VekSpool_SelectPaper gives 0 for the same oversize case that VekSpool_SelectPaperEx
  // reports as -9594, with the same paper.
  EXPECT_EQ(VekSpool_SelectPaper("VEK PDF", 5000, 5000, &code, &orientation), 0);
  EXPECT_EQ(code, 8);
  // The sheet's A3 less 1 mm each side is A3, not the next paper up.
  EXPECT_EQ(VekPrn_SelectPrinterPaper("VEK PDF", 2970, 4200, &code, &orientation), 0);
  EXPECT_EQ(code, 8);
  // Orientation 1 is portrait, matching the 2970 x 4200 size.
  EXPECT_EQ(orientation, 1);
}

}  // namespace
