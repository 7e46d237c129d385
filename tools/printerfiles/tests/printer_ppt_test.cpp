// Printer property files and the paper of a printer-driver machine's sheet
// taken from them; what a printer says of its papers and pages.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "maker/devinfo/devinfo_writer.h"
#include "platform/kernel/config.h"
#include "platform/print/printer_dc.h"
#include "toolframe/tests/scratch_root.h"
#include "tools/printerfiles/printer_ppt.h"
#include "tools/printerfiles/printer_query.h"

namespace {

// A4 fits 210 x 297 with no waste in either orientation; 100 x 100 goes to A6 (waste 53); no row
// holds 1200 x 1500, so B0, kind 3 number 0, comes back with 0.
TEST(NearestStdPaper, TheLeastWasteElseTheLargestRow) {
  struct Case {
    double w, h;
    int rc, kind, number, orientation;
  };
  const Case cases[] = {
      {210, 297, 1, 2, 4, 1},   {297, 210, 1, 2, 4, 2},
      {216, 279, 1, 19, 0, 1},  // 228 x 336 wastes 69, B4 126
      {300, 400, 1, 3, 3, 1},   // B3 wastes 179, A2 314
      {100, 100, 1, 2, 6, 1},   {1200, 1500, 0, 3, 0, 1},
  };
  for (const Case& c : cases) {
    int kind = -1, number = -1, orientation = -1;
    EXPECT_EQ(VekPrn_NearestStdPaper(c.w, c.h, &kind, &number, &orientation), c.rc) << c.w << "x" << c.h;
    EXPECT_EQ(kind, c.kind) << c.w << "x" << c.h;
    EXPECT_EQ(number, c.number) << c.w << "x" << c.h;
    EXPECT_EQ(orientation, c.orientation) << c.w << "x" << c.h;
  }
  // A size no row holds becomes a free size (kind 1 here) with the width and height unchanged.
  VekPaperDesc paper{};
  VekPrn_PaperDescFromSize(1200, 1500, &paper);
  EXPECT_EQ(+paper.paper_kind, 1);
  EXPECT_EQ(+paper.size.custom.width_mm, 1200.0f);
  EXPECT_EQ(+paper.size.custom.height_mm, 1500.0f);
  VekPrn_PaperDescFromSize(297, 210, &paper);
  EXPECT_EQ(+paper.paper_kind, 2);
  EXPECT_EQ(+paper.size.series.orientation, 2);
  EXPECT_EQ(+paper.size.series.number, 4);
  // A null description must simply be ignored.
  VekPrn_PaperDescFromSize(1, 1, nullptr);
}

// Each test gets a fresh scratch root: a config with two PDF-type printers, a machine table, and a
// sheet of machine 101 with free-size paper whose drawing is C:\sheets\S.001.
class PrinterPpt : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"/windows", "/cabinet/2", "/vek", "/sheets", "/print"})
      std::filesystem::create_directories(root_.dir() + sub);
    // Points CUPS at a socket path that is never created, and cupsSetServer(nullptr) makes the
    // library take that setting again.
    setenv("CUPS_SERVER", (root_.dir() + "/no-cups.sock").c_str(), 1);
    cupsSetServer(nullptr);
    // Drive C is the root; "VEK PDF" offers A4 and A3 with A4 as default, the long-named printer
    // offers only a JIS B4 medium.
    std::ofstream(root_.dir() + "/vek.conf")
        << "[drives]\nC = .\n"
           "[printer VEK PDF]\ntype = pdf\nfolder = C:\\print\nmedia = A4 A3\ndefault-media = A4\nmargins = 5\n"
           "[printer " << kLongName << "]\ntype = pdf\nfolder = C:\\print\nmedia = jis_b4_257x364mm\n";
    Kernel_ConfigReload();
    Prn_Register();
    // Machines 101 and 12003 are in the table; 102, used later, is not.
    const DevInfRow rows[] = {{101, 0, 1, 0, 0, 0, nullptr, 0, 0, nullptr},
                              {12003, 0, 1, 0, 0, 0, nullptr, 0, 0, nullptr}};
    ASSERT_EQ(DevInf_WriteTable((root_.dir() + "/vek/DEVINFO.INI").c_str(), rows, 2), 1);
    std::memset(&record_, 0, sizeof record_);
    VekSheet_SetDrawingPath(&record_, "C:\\sheets\\S.001");
    record_.print.machine_id = 101;
    // The sheet starts as free size, which VekPrn_SheetPaperFromPrinter requires before it changes
    // the paper.
    VekPaper_SetCustom(&record_.print.paper, 123, 456);
  }
  // A property file of the printer's defaults with these changes.
  void WritePpt(const std::string& native, const char* printer, short paper, short orientation, short colour) {
    DEVMODEA dm;
    Prn_DevModeClear(&dm);
    Prn_DevModeSetName(&dm, printer);
    dm.dmPaperSize = paper;
    dm.dmOrientation = orientation;
    dm.dmColor = colour;
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COLOR;
    std::ofstream(native, std::ios::binary).write(reinterpret_cast<const char*>(&dm), sizeof dm);
  }
  // Longer than the 32 bytes of dmDeviceName, so the name can only be kept in the long form.
  static constexpr const char* kLongName = "A printer whose name is longer than thirty-two bytes";
  tftest::ScratchRoot root_{"vek-printer-ppt"};
  VekSheetRecord record_;
};

TEST_F(PrinterPpt, WhatThePrinterSaysOfItsPapersAndPages) {
  int w = 0, h = 0;
  // Code 8 with orientation 2 comes back exchanged: 4200 x 2970.
  EXPECT_EQ(VekPrn_PaperSizeByCode("VEK PDF", 8, 2, &w, &h), 0);
  EXPECT_EQ(w, 4200);
  EXPECT_EQ(h, 2970);
  // A code the printer does not list gives -9597 and resets the sizes to 0.
  EXPECT_EQ(VekPrn_PaperSizeByCode("VEK PDF", 12, 1, &w, &h), -9597);
  EXPECT_EQ(w, 0);
  // An unknown printer has no paper list: the count is -1, below 1.
  EXPECT_EQ(VekPrn_PaperSizeByCode("gone", 9, 1, &w, &h), -9596);
  EXPECT_EQ(VekPrn_PaperSizeByCode(nullptr, 9, 1, &w, &h), -9595);
  // The default settings of "VEK PDF" are A4: 2100 x 2970.
  EXPECT_EQ(VekPrn_PhysicalPageSize("VEK PDF", nullptr, &w, &h), 0);
  EXPECT_EQ(w, 2100);
  EXPECT_EQ(h, 2970);
  // The failure code of reading the default settings comes through unchanged.
  EXPECT_EQ(VekPrn_PhysicalPageSize("gone", nullptr, &w, &h), -9423);
  EXPECT_EQ(VekPrn_PhysicalPageSize("", nullptr, &w, &h), -9600);
  EXPECT_EQ(VekPrn_DeviceCaps("gone", DC_PAPERS, nullptr, nullptr), -1);
  PRINTER_INFO_2A* info = nullptr;
  ASSERT_EQ(VekPrn_GetPrinterInfo2("VEK PDF", &info), 0);
  EXPECT_STREQ(info->pPortName, "FILE:");
  std::free(info);
  // A null out is only a test; the open step fails first, giving its code.
  EXPECT_EQ(VekPrn_GetPrinterInfo5("gone", nullptr), -9657);
  EXPECT_EQ(VekPrn_GetPrinterInfo2(nullptr, nullptr), -9488);
}

TEST_F(PrinterPpt, TheSheetTakesThePrintersColourAndPaper) {
  const std::string ppt = root_.dir() + "/sheets/S.PPT";
  // Written beside the drawing: S.001 becomes S.PPT. Colour 1 is DMCOLOR_MONOCHROME, hence colour
  // mode 2.
  WritePpt(ppt, "VEK PDF", 8, 2, 1);
  EXPECT_EQ(VekPrn_SheetPaperFromPrinter(&record_), 0);
  EXPECT_EQ(+record_.print.colour_mode, 2);
  // A free-size sheet gets the physical page: A3 turned.
  EXPECT_EQ(+record_.print.paper.paper_kind, 1);
  EXPECT_EQ(+record_.print.paper.size.custom.width_mm, 420.0f);
  EXPECT_EQ(+record_.print.paper.size.custom.height_mm, 297.0f);

  // Applied straight, onto a series paper: code 9 gives 2100 x 2970, 210 x 297 mm, matched as A4,
  // kind 2 number 4; colour 2 gives mode 1.
  DEVMODEA dm;
  Prn_DevModeClear(&dm);
  Prn_DevModeSetName(&dm, "VEK PDF");
  dm.dmPaperSize = 9;
  dm.dmOrientation = 1;
  dm.dmColor = 2;
  VekPaper_SetSeries(&record_.print.paper, 3, 1, 0);
  VekPrn_PptToSheet(&dm, &record_);
  EXPECT_EQ(+record_.print.colour_mode, 1);
  EXPECT_EQ(+record_.print.paper.paper_kind, 2);
  EXPECT_EQ(+record_.print.paper.size.series.number, 4);

  // A paper the printer does not offer changes the colour only.
  dm.dmPaperSize = 12;
  dm.dmColor = 1;
  VekPrn_PptToSheet(&dm, &record_);
  EXPECT_EQ(+record_.print.colour_mode, 2);
  EXPECT_EQ(+record_.print.paper.size.series.number, 4);

  // The long name comes from the driver area.
  WritePpt(ppt, kLongName, 12, 1, 2);
  DEVMODEA* read = nullptr;
  // A drive path: C maps to the scratch root through the config.
  ASSERT_EQ(VekPrn_PptRead("C:\\sheets\\S.PPT", &read), 1);
  char name[256];
  EXPECT_EQ(VekPrn_PptPrinterName(read, name), 0);
  EXPECT_STREQ(name, kLongName);
  // The sheet is a series paper now, so the B4 medium's 257 x 364 mm matches JIS B4 exactly.
  VekPrn_PptToSheet(read, &record_);
  EXPECT_EQ(+record_.print.paper.paper_kind, 3);  // B4 JIS
  std::free(read);
}

TEST_F(PrinterPpt, AMachineWithoutPrinterDriverOrANonFreeSheetIsLeftAlone) {
  WritePpt(root_.dir() + "/sheets/S.PPT", "VEK PDF", 8, 2, 1);
  VekSheetRecord before = record_;
  // Both copies get machine 102, so memcmp sees only what the call changes: nothing, and it
  // returns 0.
  record_.print.machine_id = 102;
  before.print.machine_id = 102;
  EXPECT_EQ(VekPrn_SheetPaperFromPrinter(&record_), 0);
  EXPECT_EQ(std::memcmp(&record_, &before, sizeof record_), 0);
  EXPECT_EQ(VekPrn_SheetPaperFromPrinter(nullptr), -1);
}

TEST_F(PrinterPpt, APrinterDriverSheetIsOneOfAPrinterDriverMachineButThePdfMakers) {
  struct Case {
    int machine, expected;
  };
  // 101 prints through a driver; 12003 does too but is the PDF maker; 102 is not in the table.
  for (const Case& c : {Case{101, 1}, Case{12003, 0}, Case{102, 0}}) {
    record_.print.machine_id = c.machine;
    EXPECT_EQ(VekPrn_IsPrinterDriverSheet(&record_), c.expected) << c.machine;
  }
  EXPECT_EQ(VekPrn_IsPrinterDriverSheet(nullptr), 0);
}

TEST_F(PrinterPpt, WithoutItsOwnFileTheSheetReadsTheMachinesDefault) {
  char path[260];
  // The sheet kind 4 does not change the name.
  ASSERT_EQ(VekPrn_CabinetPptPath(101, 4, 0, path), 1);
  EXPECT_EQ(std::string(path).substr(std::string(path).size() - 10), "\\Pr101.000");
  WritePpt(root_.dir() + "/cabinet/2/Pr101.000", "VEK PDF", 9, 1, 1);
  // No S.PPT exists, so the default is read; for the free-size sheet it gives A4's physical width,
  // 2100 / 10 = 210.
  EXPECT_EQ(VekPrn_SheetPaperFromPrinter(&record_), 0);
  EXPECT_EQ(+record_.print.paper.size.custom.width_mm, 210.0f);
  EXPECT_TRUE(std::filesystem::exists(root_.dir() + "/cabinet/2/Pr101.000"));
  EXPECT_FALSE(std::filesystem::exists(root_.dir() + "/sheets/S.PPT"));  // read, not copied
}

TEST_F(PrinterPpt, OnlyAnOpenedEmptyFileIsDeleted) {
  const std::string ppt = root_.dir() + "/sheets/S.PPT";
  std::ofstream(ppt).close();
  // A look (the spooler's state line) leaves the empty file to the read that uses it.
  DEVMODEA* looked = nullptr;
  // The look reads nothing from an empty file and keeps it.
  EXPECT_EQ(VekPrn_PptPeek("C:\\sheets\\S.PPT", &looked), 0);
  EXPECT_TRUE(std::filesystem::exists(ppt));
  VekSheetRecord before = record_;
  // The read used by the sheet deletes the empty file and returns -2 with the record unchanged.
  EXPECT_EQ(VekPrn_SheetPaperFromPrinter(&record_), -2);
  EXPECT_EQ(std::memcmp(&record_, &before, sizeof record_), 0);
  EXPECT_FALSE(std::filesystem::exists(ppt));

  DEVMODEA* dm = nullptr;
  std::filesystem::create_directory(ppt);  // there, but no file that reads
  // A read error returns before any deletion, so the directory stays.
  EXPECT_EQ(VekPrn_PptRead("C:\\sheets\\S.PPT", &dm), 0);
  EXPECT_TRUE(std::filesystem::exists(ppt));
  std::filesystem::remove(ppt);
  EXPECT_EQ(VekPrn_PptRead("C:\\sheets\\S.PPT", &dm), 0);  // missing

  // Bytes that are no DEVMODE: unreadable, and kept.
  DEVMODEA bad;
  Prn_DevModeClear(&bad);
  // A driver area far larger than the bytes written, which the import refuses.
  bad.dmDriverExtra = 5000;
  std::ofstream(ppt, std::ios::binary).write(reinterpret_cast<const char*>(&bad), sizeof bad);
  EXPECT_EQ(VekPrn_PptRead("C:\\sheets\\S.PPT", &dm), 0);
  EXPECT_EQ(dm, nullptr);
  EXPECT_TRUE(std::filesystem::exists(ppt));
}

}  // namespace
