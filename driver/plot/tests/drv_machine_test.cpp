#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "driver/plot/drv_images.h"
#include "driver/plot/drv_machine.h"
#include "driver/plot/drv_output.h"
#include "driver/plot/tests/drv_root_fixture.h"
#include "drawlib/tests/device_fixture.h"
#include "maker/devinfo/devinfo_writer.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/print/devmode.h"
#include "platform/print/page_caps.h"
#include "platform/print/testing/fake_page_caps.h"
#include "platform/print/winspool.h"
#include "tools/machines/machine_ids.h"

namespace {

using DrvMachineTest = DemoRootTest;

TEST_F(DrvMachineTest, OutputProgramsOfTheDemonstrationMachinesInBothDrivers) {
  struct Row {
    long mid;
    const char* vk;   // null: none
    const char* vkt;
  } rows[] = {
      {101, "DRVVKPRN.EXE", "DRVVKPRT.EXE"},  // printer driver
      {103, "DRVGPOUT.EXE", "DRVGPOUT.EXE"},  // output class 3
      {8030, "LIPSOUT3.EXE", "LIPSOUT3.EXE"},  // output class 2
      {8651, nullptr, nullptr},                // RIP: the engine, no program
      {12001, "DRVVKPRN.EXE", "DRVVKPRT.EXE"},  // printer driver before output class 7
      {4242, nullptr, nullptr},                // no such machine
  };
  for (const Row& row : rows) {
    std::string name;
    EXPECT_EQ(VekDrv_OutputProgram(kVekDrvVk, row.mid, &name), row.vk ? 1 : 0) << row.mid;
    EXPECT_EQ(name, row.vk ? row.vk : "") << row.mid;
    EXPECT_EQ(VekDrv_OutputProgram(kVekDrvVkt, row.mid, &name), row.vkt ? 1 : 0) << row.mid;
    EXPECT_EQ(name, row.vkt ? row.vkt : "") << row.mid;
  }
}

// What an output program's exit code means for the sheet: 0 alone puts it
// out; the printer output stage's 3 is its stop or Cancel, the same code of
// another program a refused script; a signal is a crash or a kill.
TEST(DrvOutputEnd, ExitCodesOfEachOutputProgram) {
  constexpr DWORD kSignal = 0xC0000000u;
  const struct {
    const char* program;
    DWORD code;
    VekDrvOutputEnd end;
  } rows[] = {
      {"DRVVKPRN.EXE", 0, VekDrvOutputEnd::kPrinted},
      {"DRVVKPRN.EXE", 1, VekDrvOutputEnd::kFailed},
      {"DRVVKPRN.EXE", 2, VekDrvOutputEnd::kFailed},
      {"DRVVKPRN.EXE", 3, VekDrvOutputEnd::kStopped},
      {"drvvkprt.exe", 3, VekDrvOutputEnd::kStopped},
      {"DRVGPOUT.EXE", 3, VekDrvOutputEnd::kFailed},
      {"LIPSOUT3.EXE", DWORD(-1), VekDrvOutputEnd::kFailed},
      {"DRVVKPRN.EXE", kSignal + 15, VekDrvOutputEnd::kKilled},
      {"ROVA2.EXE", kSignal + 11, VekDrvOutputEnd::kKilled},
  };
  for (const auto& row : rows)
    EXPECT_EQ(VekDrv_OutputEndOf(row.program, row.code), row.end) << row.program << " " << row.code;
}

TEST_F(DrvMachineTest, ResolutionFromTheDotPitchAndTheSheetsDivisor) {
  VekPrintCondition sheet{};
  sheet.machine_id = 103;  // pitch 0.025 mm
  VekDrv_ForgetDeviceResolution();
  EXPECT_EQ(VekDrv_DeviceResolution(&sheet), 40000.0);
  sheet.resolution_divisor = 3;
  EXPECT_EQ(VekDrv_DeviceResolution(&sheet), 13333.0);
  sheet.resolution_divisor = 11;  // outside 1..10: not used
  EXPECT_EQ(VekDrv_DeviceResolution(&sheet), 40000.0);
  sheet.machine_id = 4242;  // no definition
  EXPECT_EQ(VekDrv_DeviceResolution(&sheet), 0.0);
}

// Machine 101 prints through "VEK PDF", a 600-dpi file printer with 5 mm
// margins: with the job's property file naming it, the driver draws at the
// printer's resolution (A4's printable 4725 pixels over 200 mm); without
// one, at the definition's dot pitch of 0.0423 mm.
TEST_F(DrvMachineTest, PrinterDriverResolutionFromThePropertyFilesPrinter) {
  // The property file as the printer's settings dialog stores it: the
  // printer's own settings.
  char name[] = "VEK PDF";
  HANDLE printer = 0;
  ASSERT_TRUE(OpenPrinterA(name, &printer, nullptr));
  DEVMODEA dm{};
  ASSERT_GT(DocumentPropertiesA(0, printer, name, &dm, nullptr, DM_OUT_BUFFER), 0);
  ClosePrinter(printer);
  std::ofstream(dir_ + "/pdf.PPT", std::ios::binary).write(reinterpret_cast<const char*>(&dm), sizeof dm);
  VekPrintCondition sheet{};
  sheet.machine_id = 101;
  sheet.resolution_divisor = 2;  // the printer's resolution is not divided
  VekDrv_UsePropertyFile((dir_ + "/pdf.PPT").c_str());
  EXPECT_EQ(VekDrv_DeviceResolution(&sheet), 23625.0);
  sheet.machine_id = 103;  // a plotter: its definition whatever the file
  EXPECT_EQ(VekDrv_DeviceResolution(&sheet), 20000.0);
  sheet.machine_id = 101;
  sheet.resolution_divisor = 0;
  VekDrv_UsePropertyFile((dir_ + "/missing.PPT").c_str());
  EXPECT_EQ(VekDrv_DeviceResolution(&sheet), 23641.0);
  VekDrv_UsePropertyFile(nullptr);
}

TEST_F(DrvMachineTest, PdfMakerMarginsAreZeroInDrvvkt) {
  double m[4] = {9, 9, 9, 9};
  EXPECT_EQ(VekDrv_PrintableArea(kVekDrvVkt, 12003, "", 1, m), 1);
  EXPECT_EQ(m[0] + m[1] + m[2] + m[3], 0.0);
  EXPECT_EQ(VekDrv_IsRipMid(8651), 1);
  EXPECT_EQ(VekDrv_IsRipMid(8652), 0);
}

// A printer-driver machine takes its margins from the printer the job's
// property file names; without a readable file or a known printer it
// places on the whole paper and says so.
TEST_F(DrvMachineTest, PrinterDriverMarginsFromThePropertyFilesPrinter) {
  PrnPageCaps caps = PrnFakeCapsSource::A4At600Dpi();
  caps.printable_width = 4560;   // right strip 300 px: 13 mm
  caps.printable_height = 6500;  // bottom strip 396 px: 17 mm
  auto fake = std::make_shared<PrnFakeCapsSource>();
  fake->AddPrinter("Office600", caps);
  PrnCapsScopedOverride printers(fake);
  auto write_ppt = [&](const std::string& name, const char* printer) {
    DEVMODEA dm;
    Prn_DevModeClear(&dm);
    ASSERT_TRUE(Prn_DevModeSetName(&dm, printer));
    std::ofstream(dir_ + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(&dm), sizeof dm);
  };
  write_ppt("office.PPT", "Office600");
  write_ppt("nobody.PPT", "No Such Printer");
  std::ofstream(dir_ + "/junk.PPT", std::ios::binary) << "not a property file";

  struct Case {
    std::string ppt;
    int orientation;
    int result;
    double left, bottom, right, top;
  } cases[] = {
      {dir_ + "/office.PPT", 1, 1, 4, 17, 13, 5},
      {dir_ + "/office.PPT", 2, 1, 5, 13, 17, 4},  // landscape exchanges the axes
      {dir_ + "/nobody.PPT", 1, 0, 0, 0, 0, 0},
      {dir_ + "/junk.PPT", 1, 0, 0, 0, 0, 0},
      {dir_ + "/missing.PPT", 1, 0, 0, 0, 0, 0},
      {"", 1, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    double m[4] = {9, 9, 9, 9};
    EXPECT_EQ(VekDrv_PrintableArea(kVekDrvVk, 101, c.ppt.c_str(), c.orientation, m), c.result) << c.ppt;
    EXPECT_EQ(m[0], c.left) << c.ppt;
    EXPECT_EQ(m[1], c.bottom) << c.ppt;
    EXPECT_EQ(m[2], c.right) << c.ppt;
    EXPECT_EQ(m[3], c.top) << c.ppt;
  }
  // A file that was read is kept, whatever it held.
  EXPECT_TRUE(std::ifstream(dir_ + "/junk.PPT").good());
}

TEST(DrvImages, KakudoIdWithinTheSuitesTolerance) {
  const double pi = 3.141592653589793;
  struct {
    double angle;
    int id;
  } cases[] = {{0, 1}, {pi / 2, 2}, {pi, 3}, {3 * pi / 2, 4}, {4.71238898038469 + 1e-15, 4},
               {3 * pi / 2 + 0.00002, 0}, {0.3, 0}, {-0.000001, 1}};
  for (const auto& c : cases) EXPECT_EQ(VekDrv_KakudoId(c.angle), c.id) << c.angle;
}

// Fixture machines, one for every row of the output-program table.
class DrvFixtureMachines : public DeviceRootTest {
 protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    WriteMachines({Machine(500, 1, 2, 4), Machine(501, 1, 2, 4), Machine(300, 1, 2, 5), Machine(222, 1, 2, 5),
                   Machine(223, 1, 2, 5), Machine(8118, 1, 2, 6), Machine(600, 1, 2, 6), Machine(8043, 1, 2, 5),
                   Machine(224, 1, 2, 5), Machine(12002, 1, 2, 9), Machine(12003, 1, 2, 4), Machine(102, 1, 2, 2)});
    const DevInfRow printer{500, 0, 1, 0, 0, 0, nullptr, 0, 0, "VEK PDF"};
    ASSERT_EQ(DevInf_WriteTable(VekPath("DEVINFO.INI").c_str(), &printer, 1), 1);
  }
};

TEST_F(DrvFixtureMachines, OutputProgramOfEveryRowInBothDrivers) {
  struct Row {
    long mid;
    const char* vk;  // null: none
    const char* vkt;
  } rows[] = {
      {500, "DRVVKPRN.EXE", "DRVVKPRT.EXE"},   // printer driver (output kind 4 below it)
      {501, "DRVVKPRN.EXE", "DRVVKPRN.EXE"},   // class 1
      {300, "LIPSOUT3.EXE", "LIPSOUT3.EXE"},   // class 2
      {222, "LIPSOUT3.EXE", "LIPSOUT3.EXE"},   // class 4
      {223, "LIPSOUT3.EXE", "LIPSOUT3.EXE"},   // class 5
      {8118, "DRVIMOUT.EXE", "DRVIMOUT.EXE"},  // class 3, the image machine
      {600, "DRVGPOUT.EXE", "DRVGPOUT.EXE"},   // class 3
      {8043, "DRVIMOUT.EXE", "DRVIMOUT.EXE"},  // class 6
      {224, "DRVIMOUT.EXE", "DRVIMOUT.EXE"},   // class 8
      {12002, nullptr, nullptr},               // class 7
      {102, nullptr, nullptr},                 // class 0
      {4242, nullptr, nullptr},                // no definition
  };
  for (const Row& row : rows) {
    int output_class = -1;
    VekDev_OutputClass(int(row.mid), &output_class);
    std::string name = "left over";
    EXPECT_EQ(VekDrv_OutputProgram(kVekDrvVk, row.mid, &name), row.vk ? 1 : 0) << row.mid << " class " << output_class;
    EXPECT_EQ(name, row.vk ? row.vk : "") << row.mid;
    name = "left over";
    EXPECT_EQ(VekDrv_OutputProgram(kVekDrvVkt, row.mid, &name), row.vkt ? 1 : 0) << row.mid;
    EXPECT_EQ(name, row.vkt ? row.vkt : "") << row.mid;
  }
}

TEST_F(DrvFixtureMachines, PdfMakerMachineTakesItsDefinitionsMarginsOnlyInDrvvk) {
  double m[4] = {9, 9, 9, 9};
  EXPECT_EQ(VekDrv_PrintableArea(kVekDrvVk, 12003, "", 1, m), 1);
  EXPECT_EQ(m[0], 5.0);
  EXPECT_EQ(m[1], 6.0);
  EXPECT_EQ(m[2], 5.0);
  EXPECT_EQ(m[3], 6.0);
  EXPECT_EQ(VekDrv_PrintableArea(kVekDrvVkt, 12003, "", 1, m), 1);
  EXPECT_EQ(m[0] + m[1] + m[2] + m[3], 0.0);
}

// A definition without a dot pitch gives no resolution (never a division
// by zero), and a metafile the machine would need as a bitmap is dropped
// instead of rendered at a garbage size.
TEST_F(DrvFixtureMachines, NoDotPitchNoResolutionAndNoMetafileBitmap) {
  VekPrintCondition sheet{};
  sheet.machine_id = 600;  // a plotter of the fixture: dot pitch 0
  VekDrv_ForgetDeviceResolution();
  EXPECT_EQ(VekDrv_DeviceResolution(&sheet), 0.0);
  const std::string emf = root_.dir() + "/P.EMF";
  HDC dc = CreateEnhMetaFileA(0, emf.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, 0u);
  Rectangle(dc, 0, 0, 600, 400);
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  VekDrvJob job;
  job.sheet.machine_id = 600;
  job.sheet.x_scale = job.sheet.y_scale = 1;
  uint8_t record[327] = {};
  const double size = 50;
  std::memcpy(record + 46, &size, 8);
  std::memcpy(record + 54, &size, 8);
  char path[260];
  std::snprintf(path, sizeof path, "%s", emf.c_str());
  EXPECT_EQ(DraftRast_MetafileToBitmap(&job, record, path), 0);
  EXPECT_STREQ(path, emf.c_str());
  EXPECT_TRUE(job.temp_files.empty());
  VekDrv_ForgetDeviceResolution();
}

}  // namespace
