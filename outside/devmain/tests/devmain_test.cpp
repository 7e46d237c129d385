/*
 * Tests the device-main module in three parts: order checks against the machine's status pipes and
 * NUL-terminated fields, decoding of manual-order bytes and stocker lists, and the plot job. The
 * plot job reads a saved drawing and print sheet, writes a CR LF log under the machine's PLOT
 * folder and reports status pairs through a callback. The fixture builds a drawing and a print
 * condition, and each Plot call saves both before the job runs, so a test must change them before
 * calling Plot. The raster test drives the raster step through a scripted controller that an
 * environment variable points to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/devdef/device_def.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "outside/devmain/devmain.h"
#include "platform/kernel/config.h"
#include "platform/kernel/system.h"
#include "toolframe/printsheet/print_condition.h"
#include "toolframe/printsheet/print_sheet_file.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// Zeroing the whole order first leaves every other text field NUL-terminated, so only the fields a
// test fills can lose their terminator; status must be shorter than the pipe field for strcpy.
DevOrder Order(int16_t kind, const char* status) {
  DevOrder o;
  std::memset(&o, 0, sizeof o);
  o.head.kind = kind;
  std::strcpy(o.head.status_pipe, status);
  return o;
}

TEST(DevMainOrders, OnlyItsOwnStatusPipesAndTerminatedPathsAreAccepted) {
  struct Case {
    const char* status;
    bool accepted;
  };
  // The number must match the machine id exactly (DMI1020 fails for 102), a number must follow the
  // dash with nothing after it, either letter case passes, and an empty name fails.
  for (Case c : {Case{"\\PIPE\\DMI102-1", true}, Case{"\\pipe\\dmi102-31", true}, Case{"\\PIPE\\DMI1020-1", false},
                 Case{"\\PIPE\\DMI102-", false}, Case{"\\PIPE\\DMI102-1x", false}, Case{"\\PIPE\\VEK\\APM102", false},
                 Case{"", false}}) {
    EXPECT_EQ(DevMain_OrderAcceptable(Order(kDevOrderCoordNext, c.status), 102), c.accepted) << c.status;
  }
  DevOrder unterminated = Order(kDevOrderCoordNext, "");
  // Fills the whole pipe field with 'A' and no NUL, so the name has no end inside its field.
  std::memset(unterminated.head.status_pipe, 'A', kDevPipeNameSize);
  EXPECT_FALSE(DevMain_OrderAcceptable(unterminated, 102));

  // With both paths terminated the print job passes; the same order fails once its drawing path
  // loses its NUL.
  DevOrder job = Order(kDevOrderPrintJob, "\\PIPE\\DMI102-1");
  std::strcpy(job.print.sheet_path, "C:\\A.PS");
  std::strcpy(job.print.drawing_path, "C:\\A.DRW");
  EXPECT_TRUE(DevMain_OrderAcceptable(job, 102));
  std::memset(job.print.drawing_path, 'D', kDevPathSize);  // runs into the window field
  EXPECT_FALSE(DevMain_OrderAcceptable(job, 102));
  DevOrder manual = Order(kDevOrderManualBegin, "\\PIPE\\DMI102-32");
  std::memset(manual.manual_begin.path, 'M', kDevManualPathSize);  // runs into the reply
  EXPECT_FALSE(DevMain_OrderAcceptable(manual, 102));
}

TEST(DevMainOrders, TheManualTextRunsToItsNul) {
  struct Case {
    std::string text;  // the 80 bytes at 1588
    uint8_t byte80;    // 1668
    std::string read;
  } cases[] = {
      {"TEST", 0, "TEST"},
      {"TEST", 2, "TEST"},                       // byte 80 is no length
      {std::string(80, 'L'), 0, std::string(80, 'L')},
      {std::string(80, 'L'), 'x', std::string(80, 'L')},  // no NUL: the field, never more
      {"", 'x', ""},
  };
  for (const Case& c : cases) {
    DevOrder o = Order(kDevOrderManual, "\\PIPE\\DMI102-32");
    // Copies only the text's bytes, so shorter texts keep the zeros from Order after them, while
    // the 80-byte text leaves no NUL inside the field.
    std::memcpy(o.manual.extra, c.text.data(), c.text.size());
    o.manual.extra_flag = c.byte80;
    EXPECT_EQ(DevMain_ManualText(o.manual), c.read) << c.text << " " << int(c.byte80);
  }
}

// The manual log's element line: the head, then the coordinates its kind has.
TEST(DevMainOrders, TheManualElementLineShowsTheCoordinatesOfItsKind) {
  // Each kind shows a different number of the five doubles: kinds 1 and 9 show two, 4 shows three,
  // 2 and 5 show four, and 7 shows all five plus the length; the doubles have three decimals, so
  // pi/2 reads 1.571.
  struct Case {
    int16_t kind;
    const char* line;
  } cases[] = {
      {1, "1 2 3 4 1.000 -2.500"},
      {9, "9 2 3 4 1.000 -2.500"},
      {2, "2 2 3 4 1.000 -2.500 3.125 4.000"},
      {4, "4 2 3 4 1.000 -2.500 3.125"},
      {7, "7 2 3 4 1.000 -2.500 3.125 4.000 1.571 12"},
      {5, "5 2 3 4 1.000 -2.500 3.125 4.000"},
  };
  for (const Case& c : cases) {
    DevOrder o = Order(kDevOrderManual, "\\PIPE\\DMI102-32");
    const int16_t head[4] = {c.kind, 2, 3, 4};
    const double v[5] = {1, -2.5, 3.125, 4, M_PI / 2};
    const int16_t length = 12;
    // The element bytes are four int16 heads at 0 to 7, five doubles at 8 to 47 and an int16
    // length at 48.
    std::memcpy(o.manual.element, head, sizeof head);
    std::memcpy(o.manual.element + 8, v, sizeof v);
    std::memcpy(o.manual.element + 48, &length, sizeof length);
    EXPECT_EQ(DevMain_ManualElementText(o.manual), c.line) << c.kind;
  }
}

TEST(DevMainOrders, EmptyStockersAreAListOfNumbers) {
  // Pieces that are not numbers and empty pieces are dropped, a leading space still reads (" 1"
  // gives 1), and empty text gives an empty set.
  EXPECT_EQ(DevMain_ParseStockers("3,5"), (std::set<int>{3, 5}));
  EXPECT_EQ(DevMain_ParseStockers(" 1, x,10,"), (std::set<int>{1, 10}));
  EXPECT_TRUE(DevMain_ParseStockers("").empty());
}

class PlotJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The orders name C:\spool\102 paths, and the log is read back from this root's spool/102/PLOT
    // folder.
    std::filesystem::create_directories(root_.dir() + "/spool/102");
    std::memset(&device_, 0, sizeof device_);
    // A 500 x 400 mm drawable area holds every fixture element (the highest y is 220) until a test
    // shrinks it.
    device_.prm.width_mm = 500;
    device_.prm.height_mm = 400;
    // Pen 3 draws lines, pen 5 a point; a face circle has no pen; a group is
    // never plotted.
    DrawDb_InitNewDefaults(&drawing_);
    int16_t line3 = DrawDb_RegisterAttr(&drawing_, kAttrLine, 3, 1, nullptr);
    int16_t point5 = DrawDb_RegisterAttr(&drawing_, kAttrPoint, 5, 0, nullptr);
    int16_t face = DrawDb_RegisterAttr(&drawing_, kAttrFace, 1, 1, nullptr);
    // The first line runs from (10, 20) to (110, 220) and the second from (0, 0) to (5, 5);
    // together they give pen 3's extent of 0,0 to 110,220.
    DrawDb_Append(&drawing_, DrawDbRecordBuilder(2, 0, 0, line3).F64(10).F64(20).F64(110).F64(220).Bytes());
    DrawDb_Append(&drawing_, DrawDbRecordBuilder(2, 0, 0, line3).F64(0).F64(0).F64(5).F64(5).Bytes());
    DrawDb_Append(&drawing_, DrawDbRecordBuilder(1, 0, 0, point5).F64(50).F64(60).Bytes());
    DrawDb_Append(&drawing_, DrawDbRecordBuilder(5, 0, 0, 0).I16(face).F64(30).F64(30).F64(10).Bytes());
    // A kind-13 record of 52 zero bytes: the group the comment above says is never plotted.
    DrawDb_Append(&drawing_, DrawDbRecordBuilder(13, 0, 0, 0).Zeros(52).Bytes());
    std::memset(&sheet_, 0, sizeof sheet_);
    std::strcpy(sheet_.name, "PLAN-1");
    // These values appear in the log as "FLAGS START 1 END 1 COPIES 2 SUBKIND 5 MIRROR 0" and
    // "PAPER 2 3 2".
    sheet_.copies = 2;
    sheet_.job_start = 1;
    sheet_.job_end = 1;
    sheet_.sheet_sub_kind = 5;
    sheet_.paper.paper_kind = kVekPaperKindA;
    sheet_.paper.size.series.orientation = 2;
    sheet_.paper.size.series.number = 3;
    // The spooler's multi-sheet list for machine 102, in the common
    // temporary folder.
    std::filesystem::create_directories(root_.dir() + "/tmp/0");
    // The log repeats this list's text as "COMPANIONS .MLS MLS 1,0".
    std::ofstream(root_.dir() + "/tmp/0/102.MLS") << "1,0\r\n";
  }
  // Plots with the sheet's pen mode and bits; the log's lines and the reports.
  std::vector<std::string> Plot(int mode, std::vector<int> pens, std::vector<std::pair<int, int>>* reports) {
    // Sets the pen mode and pen bits, saves the drawing and sheet, runs job 7 for machine 102 and
    // splits the log on CR LF.
    sheet_.pen_select_mode = uint8_t(mode);
    std::memset(sheet_.pen_use_bits, 0, 2);
    // Pen p sets bit p % 8 of byte p / 8: pen 3 gives byte 0 the value 8. Only the two cleared
    // bytes are used, so pens must be 0 to 15.
    for (int p : pens) sheet_.pen_use_bits[p / 8] |= uint8_t(1 << (p % 8));
    std::string error;
    EXPECT_TRUE(DrawDb_Save(root_.dir() + "/spool/102/A.DRW", drawing_, &error)) << error;
    EXPECT_EQ(VekPrn_MakePrintSheet("C:\\spool\\102\\A.PS", &sheet_), 1);
    DevMainJob job;
    job.number = 7;
    job.machine_id = 102;
    std::strcpy(job.order.head.status_pipe, "\\PIPE\\DMI102-1");
    std::strcpy(job.order.sheet_path, "C:\\spool\\102\\A.PS");
    std::strcpy(job.order.drawing_path, "C:\\spool\\102\\A.DRW");
    std::atomic<bool> stop{false};
    // The callback collects each (status, sub) pair in the order the job reports them.
    DevMain_PlotJob(job, device_, 0, stop, [&](int16_t s, int16_t sub) { reports->push_back({s, sub}); });
    // The log is named after the job number padded to eight digits: job 7 gives 00000007.LOG.
    std::ifstream in(root_.dir() + "/spool/102/PLOT/00000007.LOG", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    // A last piece with no CR LF fails the test and is dropped.
    for (size_t at = 0; at < all.size();) {
      size_t end = all.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
      if (end == std::string::npos) break;
      lines.push_back(all.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  tftest::ScratchRoot root_{"vek-devmain-test"};
  VekDeviceDef device_;
  DrawDbDrawing drawing_;
  VekPrintCondition sheet_;
};

TEST_F(PlotJobTest, TheLogFollowsThePenSelection) {
  std::vector<std::pair<int, int>> reports;
  // Mode 1 plots only pens whose bits are set: pen 3's two lines. The point, face and group are
  // skipped (3), END counts 2, and the extent spans both lines.
  auto lines = Plot(1, {3}, &reports);
  std::vector<std::string> expected = {
      "PRINTJOB 7 MID 102 STATUS \\PIPE\\DMI102-1",
      "SHEET PLAN-1",
      "PRINTSHEET C:\\spool\\102\\A.PS",
      "DRAWING C:\\spool\\102\\A.DRW",
      "FLAGS START 1 END 1 COPIES 2 SUBKIND 5 MIRROR 0",
      "PAPER 2 3 2",
      "PENS MODE 1 USE 3",
      "PEN 3 ELEMENTS 2",
      "SKIPPED 3",
      "COMPANIONS .MLS MLS 1,0",
      "EXTENT 0.000 0.000 110.000 220.000",
      "END 2",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{3, 0}}));

  reports.clear();
  // Mode 2 ignores the bits (USE -) and draws the two lines, the point and the face with pen 1;
  // only the group is skipped.
  lines = Plot(2, {}, &reports);
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[6], "PENS MODE 2 USE -");
  EXPECT_EQ(lines[7], "PEN 1 ELEMENTS 4");  // every pen, the face included, plotted with pen 1
  EXPECT_EQ(lines[8], "SKIPPED 1");

  // Mode 0 groups elements by their own pen: the face, which has no pen, falls under pen 0, then
  // pen 3 and pen 5.
  lines = Plot(0, {}, &reports);
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[7], "PEN 0 ELEMENTS 1");
  EXPECT_EQ(lines[8], "PEN 3 ELEMENTS 2");
  EXPECT_EQ(lines[9], "PEN 5 ELEMENTS 1");
}

TEST_F(PlotJobTest, PastedImagesFollowThePrintItemsNotThePens) {
  drawing_.records.clear();
  // These positions appear in the extent divided by 100: 1000, 2000 becomes 10, 20. With no size,
  // the second image's position is the extent's far corner.
  DrawDb_Append(&drawing_, DrawDbRecordBuilder(20, 1, 0, 0).I32(1000).I32(2000).Zeros(8).Bytes());
  DrawDb_Append(&drawing_, DrawDbRecordBuilder(20, 1, 0, 0).I32(5000).I32(3000).Zeros(8).Bytes());
  std::vector<std::pair<int, int>> reports;
  // In both modes the images count under pen 0 whatever the pen bits; print_items 7 plots them and
  // 3 skips them.
  for (int mode : {1, 2}) {
    sheet_.print_items = 7;
    auto lines = Plot(mode, {3}, &reports);
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[7], "PEN 0 ELEMENTS 2") << "mode " << mode;
    EXPECT_EQ(lines[8], "SKIPPED 0");
    EXPECT_EQ(lines[10], "EXTENT 10.000 20.000 50.000 30.000");
    sheet_.print_items = 3;  // vectors and paint only
    lines = Plot(mode, {3}, &reports);
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[7], "SKIPPED 2") << "mode " << mode;
  }
}

// A drawing mirrored about the middle of its width comes back as width - x,
// a hair off the edge: the log shows no "-0.000" for it.
TEST_F(PlotJobTest, TheExtentShowsNoSignForARoundingError) {
  drawing_.records.clear();
  DrawDb_Append(&drawing_, DrawDbRecordBuilder(20, 1, 0, 0).I32(0).I32(0).Zeros(8).Bytes());
  // The last row moves the image at 0,0 to (-1e-9, -0.0006): x shows as 0.000 with no sign, while
  // -0.0006 rounds to -0.001 and keeps its sign.
  const double placed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1e-9, -0.0006, 0, 1};
  std::memcpy(sheet_.transform, placed, sizeof placed);
  std::vector<std::pair<int, int>> reports;
  sheet_.print_items = 7;
  auto lines = Plot(1, {3}, &reports);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[10], "EXTENT 0.000 -0.001 0.000 -0.001");
}

// A bitmap stands at its position in its own pixels and spans its pixels
// times the record's factors: 200 x 100 pixels at 2000 pixels a metre,
// factors 1 and 2, at pixel (40, 60), is 100 x 100 mm from (20, 30) mm.
TEST_F(PlotJobTest, APastedBitmapIsMeasuredAtItsOwnResolution) {
  std::string bmp(54, '\0');
  auto put32 = [&](size_t off, int32_t v) { std::memcpy(&bmp[off], &v, 4); };
  bmp[0] = 'B', bmp[1] = 'M';
  // Standard BMP header fields: info size 40 at 14, width 200 at 18, height 100 at 22, and 2000
  // pixels a metre on both axes at 38 and 42.
  put32(14, 40), put32(18, 200), put32(22, 100), put32(38, 2000), put32(42, 2000);
  std::ofstream(root_.dir() + "/spool/102/P.BMP", std::ios::binary) << bmp;
  drawing_.records.clear();
  // Position (40, 60) pixels at 2000 per metre is (20, 30) mm. 200 pixels is 100 mm times factor
  // 1, and 100 pixels is 50 mm times factor 2, so the far corner is (120, 130).
  DrawDb_Append(&drawing_, DrawDbRecordBuilder(20, 1, 0, 0).I32(40).I32(60).Zeros(30)
                               .F64(2.0).F64(1.0).F64(0.0).Field("C:\\spool\\102\\P.BMP", 257).Bytes());
  std::vector<std::pair<int, int>> reports;
  sheet_.print_items = 7;
  auto lines = Plot(1, {3}, &reports);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[10], "EXTENT 20.000 30.000 120.000 130.000");
}

// The device information, multi-sheet list and image-print list are the
// machine's files in the common temporary folder, where the spooler writes
// them; files of those names beside the drawing, or another machine's, are
// not its own. The pen-sorted drawing lies beside the drawing.
TEST_F(PlotJobTest, TheCompanionFilesAreTheMachinesInTheCommonTemporaryFolder) {
  const std::string tmp = root_.dir() + "/tmp/0/", spool = root_.dir() + "/spool/102/";
  // With the fixture's list removed, only files beside the drawing and machine 101's files remain,
  // and none of them counts: the line reads NONE.
  std::filesystem::remove(tmp + "102.MLS");
  for (const char* stray : {"A.HDS", "A.MLS", "A.PIM"}) std::ofstream(spool + stray) << "250\r\n";
  for (const char* other : {"101.HDS", "101.MLS", "101.PIM"}) std::ofstream(tmp + other) << "99\r\n";
  std::vector<std::pair<int, int>> reports;
  auto companions = [&] {
    for (const std::string& line : Plot(0, {}, &reports))
      if (line.rfind("COMPANIONS ", 0) == 0) return line;
    return std::string("(no COMPANIONS line)");
  };
  EXPECT_EQ(companions(), "COMPANIONS NONE");

  // Each companion the machine owns appears in this order; the MLS text follows "MLS" as written,
  // and the .IDL file is found beside the drawing under the drawing's name.
  std::ofstream(tmp + "102.HDS", std::ios::binary) << std::string(2048, '\0');
  std::ofstream(tmp + "102.MLS") << "180.250000\r\n";
  std::ofstream(tmp + "102.PIM") << "C:\\tmp\\0\\R.WF\nC:\\spool\\102\\A.PS\n";
  std::ofstream(spool + "A.IDL") << "";
  EXPECT_EQ(companions(), "COMPANIONS .HDS .MLS .PIM .IDL MLS 180.250000");
}

TEST_F(PlotJobTest, OutsideTheDrawableAreaItReportsTheLimitAndGoesOn) {
  // The first line's y of 220 passes the 200 mm height. The job writes LIMIT, still plots all four
  // elements, and reports (5, 0) before its (3, 0).
  device_.prm.height_mm = 200;  // the first line reaches y = 220
  std::vector<std::pair<int, int>> reports;
  auto lines = Plot(0, {}, &reports);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "LIMIT");
  EXPECT_EQ(lines.back(), "END 4");
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{5, 0}, {3, 0}}));
}

// A placed transform leaves errors of 1e-14 mm at the paper's edges: an
// element that ends on the edge is inside, not past it.
TEST_F(PlotJobTest, AnElementOnTheEdgeBeyondItOnlyByRoundingIsNoLimit) {
  // Just under 220, the element ending at y = 220 still counts as inside, so the edge test allows
  // at least 1e-9 mm.
  device_.prm.height_mm = 220 - 1e-9;
  std::vector<std::pair<int, int>> reports;
  auto lines = Plot(0, {}, &reports);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_NE(lines[lines.size() - 2], "LIMIT");
  EXPECT_EQ(lines.back(), "END 4");
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{3, 0}}));
}

TEST_F(PlotJobTest, AnUnreadableDrawingFailsTheJob) {
  drawing_.records.clear();
  std::vector<std::pair<int, int>> reports;
  // The first Plot saves an empty drawing, which is then cut to 10 bytes so it cannot be read.
  Plot(0, {}, &reports);
  std::filesystem::resize_file(root_.dir() + "/spool/102/A.DRW", 10);
  reports.clear();
  DevMainJob job;
  job.number = 8;
  job.machine_id = 102;
  std::strcpy(job.order.sheet_path, "C:\\spool\\102\\A.PS");
  std::strcpy(job.order.drawing_path, "C:\\spool\\102\\A.DRW");
  std::atomic<bool> stop{false};
  EXPECT_EQ(DevMain_PlotJob(job, device_, 0, stop, [&](int16_t s, int16_t sub) { reports.push_back({s, sub}); }),
            DevMainEnd::Failed);
  // A failed job reports sub 5 with status 3, and job number 8 is used up: the next is 9.
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{3, 5}}));
  EXPECT_EQ(DevMain_NextJobNumber(102), 9);
}

// The raster step runs the controller by name; the device side's scripted
// stand-in takes its place and writes "Target.RT<thread>" for each pass.
TEST(DevMainRaster, AnImagePrintListRunsThePassesIntoThePlotFolder) {
  tftest::ScratchRoot root("vek-devmain-raster");
  std::filesystem::create_directories(root.dir() + "/tmp/0");
  std::filesystem::create_directories(root.dir() + "/tmp/8651");
  std::filesystem::create_directories(root.dir() + "/spool/8651/PLOT");
  std::ofstream(root.dir() + "/script") << "folder " << root.dir() << "/tmp/8651\npasses 3\nlog " << root.dir()
                                        << "/log\n";
  // The script gives the controller its output folder, three passes and a log file for its calls.
  setenv("RASTDEVTEST_SCRIPT", (root.dir() + "/script").c_str(), 1);
  Kernel_ScopedProcessorCount two(2);
  const char* stand_in = "rastdevtest-rastctl";

  EXPECT_EQ(DevMain_RasterStep(7, 8651, stand_in), "");  // no list
  std::ofstream(root.dir() + "/tmp/0/8651.PIM") << "C:\\tmp\\0\\R.WF\n\n";
  EXPECT_EQ(DevMain_RasterStep(7, 8651, stand_in), "");  // the clean-up list
  std::ofstream(root.dir() + "/tmp/0/8651.PIM") << "C:\\tmp\\0\\R.WF\nC:\\spool\\8651\\A.PS\n";
  std::ofstream(root.dir() + "/tmp/0/102.PIM") << "C:\\tmp\\0\\R.WF\nC:\\spool\\102\\A.PS\n";
  EXPECT_EQ(DevMain_RasterStep(7, 102, stand_in), "");  // no image-print machine

  // Three passes give three files named after the job, 00000007-P1.RTL to -P3.RTL, in the
  // machine's PLOT folder.
  EXPECT_EQ(DevMain_RasterStep(7, 8651, stand_in), "RASTER 3 0");
  for (const char* name : {"00000007-P1.RTL", "00000007-P2.RTL", "00000007-P3.RTL"})
    EXPECT_TRUE(std::filesystem::exists(root.dir() + "/spool/8651/PLOT/" + name)) << name;
  // Two threads a round; the spooler cleans up when the sheet ends.
  std::ifstream in(root.dir() + "/log");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all.find("cleanup"), std::string::npos);
  EXPECT_NE(all.find("pass 4 thread 2"), std::string::npos) << all;
  // Clears the variable so later tests do not run under this script.
  unsetenv("RASTDEVTEST_SCRIPT");
}

}  // namespace
