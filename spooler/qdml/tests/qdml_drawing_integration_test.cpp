// Page drawings through the real drawing-database manager: a blank drawing
// of the page's size with the page image pasted in place.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "maker/drawdb/records.h"
#include "maker/imagefile/sample_files.h"
#include "toolframe/db_display.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/kernel/paths.h"
#include "spooler/qdml/qdml_document.h"
#include "spooler/qdml/tests/qdml_fixture.h"
#include "toolframe/tests/manager_process.h"
#include "drawlib/paste_records.h"

using namespace qdmltest;

namespace {

class QdmlDrawingIntegration : public QdmlTest {
 protected:
  void SetUp() override {
    QdmlTest::SetUp();
    // The start wait set here is put back with -1 in TearDown, after the manager has been stopped.
    DbServe_SetStartWait(30, 100);
  }
  void TearDown() override {
    tftest::StopManager();
    DbServe_SetStartWait(-1, 0);
    QdmlTest::TearDown();
  }

  static std::string NativeOf(const char* suite_path) {
    auto native = Kernel_MapPath(suite_path, PathMust::Exist);
    return native ? *native : std::string();
  }

  // The drawing's one pasted-image record.
  static PasteRecord PasteOf(const char* drawing) {
    DrawDbDrawing d;
    std::string error;
    PasteRecord found{};
    EXPECT_TRUE(DrawDb_Load(NativeOf(drawing), &d, &error)) << error;
    int records = 0;
    // Records are numbered from 1. A paste record is one whose first 16-bit field is 20 and whose
    // size equals PasteRecord.
    for (int32_t n = 1; n <= DrawDb_ElementCount(d); ++n) {
      const DrawDbBytes& r = *DrawDb_Record(d, n);
      int16_t kind = 0;
      if (DrawDb_RecI16(r, 0, &kind) && kind == 20 && r.size() == sizeof(PasteRecord)) {
        std::memcpy(&found, r.data(), sizeof found);
        ++records;
      }
    }
    // Exactly one such record is expected; if there are several, the last one is returned.
    EXPECT_EQ(records, 1);
    return found;
  }
};

}  // namespace

TEST_F(QdmlDrawingIntegration, PdfBitmapPageLosesThePrinterMarginsAroundItsCentre) {
  AddEmfPrinter();
  Script() = [this](const std::string& program, const std::string&) {
    // The version checker answers 4, enough for the PDF path. Any other run writes one A4 page as
    // a bitmap at 11811 pixels per metre, which is 300 dpi.
    if (program.find("ACROVER") != std::string::npos) return 4;
    WriteMeta("001.INF", "SIZE_ID A\r\nSIZE_NO 4\r\nDIR 1\r\nFileType 0\r\n");
    return ImgSample_Bmp((MetaDir() + "/00100001.BMP").c_str(), 2480, 3508, 24, false, 11811);
  };
  QdmlDocument* doc = QdmlDoc_Open(kMid, "C:\\docs\\two.pdf");
  ASSERT_NE(doc, nullptr);
  char drawing[kQdmlPathSize];
  // Page 0 takes the next page, which moves next_page to 2.
  ASSERT_EQ(QdmlDoc_MakePageDrawing(doc, 0, 0, 0, drawing, 0), 1);
  EXPECT_EQ(doc->next_page, 2);
  const PasteRecord r = PasteOf(drawing);
  // A 4 mm margin is 4 x 11.811 = 47.2 pixels, stored as 47. The 5 mm top margin gives 59.06,
  // stored as 59.
  EXPECT_EQ(r.x, 47);  // 4 mm at 11811 pixels per metre
  EXPECT_EQ(r.y, 59);  // 5 mm
  // The page keeps 210 - 8 mm across and 297 - 10 mm down once the margins are removed.
  EXPECT_DOUBLE_EQ(r.x_factor, 202.0 / 210.0);
  EXPECT_DOUBLE_EQ(r.y_factor, 287.0 / 297.0);
  EXPECT_EQ(r.crop_flag, -1);
  EXPECT_EQ(r.red | r.green | r.blue | r.spare, 0);
  EXPECT_NE(std::string(r.path).find("00100001.BMP"), std::string::npos);
  // No second page: the document's pages end.
  char none[kQdmlPathSize];
  // The second call finds no page and leaves next_page unchanged.
  EXPECT_EQ(QdmlDoc_MakePageDrawing(doc, 0, 0, 0, none, 0), 0);
  EXPECT_EQ(doc->next_page, 2);
  const std::string native = NativeOf(drawing);
  ASSERT_FALSE(native.empty());
  QdmlDoc_Close(doc);
  // Closing the document removes both the drawing and the metafile folder.
  EXPECT_FALSE(std::filesystem::exists(native));
  EXPECT_FALSE(std::filesystem::exists(MetaDir()));
}

TEST_F(QdmlDrawingIntegration, MetafilePageFitsTheAskedSize) {
  Script() = [this](const std::string&, const std::string&) {
    WriteMeta("001.INF", "SIZE_ID A\r\nSIZE_NO 4\r\nDIR 1\r\n");
    RECT frame{0, 0, 21000, 29700};
    // The frame is in 0.01 mm: 21000 x 29700 is 210 x 297 mm.
    HDC dc = CreateEnhMetaFileA(0, (MetaDir() + "/00100001.EMF").c_str(), &frame, nullptr);
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
    return 0;
  };
  QdmlDocument* doc = QdmlDoc_Open(kMid, "C:\\docs\\a.qdf");
  ASSERT_NE(doc, nullptr);
  char drawing[kQdmlPathSize];
  // An A3 landscape drawing: the A4 page fits its height, centred.
  ASSERT_EQ(QdmlDoc_MakePageDrawing(doc, 1, 420, 297, drawing, 0), 1);
  // Asking for page 1 by number leaves next_page at 1.
  EXPECT_EQ(doc->next_page, 1);
  const PasteRecord r = PasteOf(drawing);
  EXPECT_EQ(r.x, 10500);  // (420 - 210) / 2 mm in 0.01 mm
  EXPECT_EQ(r.y, 0);
  // Here the factors carry the page size in millimetres, not fractions.
  EXPECT_DOUBLE_EQ(r.x_factor, 210.0);
  EXPECT_DOUBLE_EQ(r.y_factor, 297.0);
  QdmlDoc_Close(doc);
}
