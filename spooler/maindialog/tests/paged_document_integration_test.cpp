// A multi-page TIFF document printed page by page: every page is made into
// a drawing through the real drawing-database manager, copied beside the
// document (".MID", its image ".MII") and sent as a drawing sheet of its
// own, to a scripted device main program or to the plot driver.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "maker/imagefile/sample_files.h"
#include "platform/kernel/paths.h"
#include "spooler/maindialog/main_colours.h"
#include "drawlib/paste_records.h"
#include "spooler/maindialog/tests/device_main_fixture.h"

using spooltest::Boxes;
using spooltest::ManagedDeviceMainDialog;

namespace {

namespace fs = std::filesystem;

// What the device main program saw of one page when its order came.
struct PageSeen {
  std::string drawing;
  std::string sheet_path;
  std::string pasted;      // the page drawing's pasted image
  bool image_there = false;
  VekPrintCondition sheet{};
};

class PagedDocumentIntegration : public ManagedDeviceMainDialog {
 protected:
  // A document job of a TIFF of `pages` pages (A4 at 100 dpi), its first
  // page numbered 5 and its paper the document's size. The document's
  // received name without its extension.
  std::string QueueTiff(int pages) {
    SetMode(2);  // held until the road is set up
    PostJob("SCAN", 1, kVekSheetDocument);
    Ui_Pump();
    VekSheetRecord* head = VekQueue_SheetRecord(1, 0);
    EXPECT_NE(head, nullptr);
    if (!head) return "";
    head->print.block.body.pages.document_sub_kind = 6;
    head->print.page_number_start = 5;
    head->print.paper.paper_kind = 99;
    char path[96] = "";
    VekSheet_DrawingPath(head, path, sizeof path);
    EXPECT_EQ(ImgSample_BilevelTiff(Native(path).c_str(), 827, 1169, pages, 100), 0);
    document_ = path;
    return document_.substr(0, document_.rfind('.'));
  }

  // The device main program keeps what each order names.
  void ServeDeviceMain(std::function<void(const PageSeen&)> after_page = nullptr) {
    ManagedDeviceMainDialog::ServeDeviceMain([this, after_page](const DevOrderPrintJob& order) {
      PageSeen page = Look(order.drawing_path, order.sheet_path);
      if (after_page) after_page(page);
      pages_.push_back(page);
    });
  }

  static PageSeen Look(const std::string& drawing, const std::string& sheet_path) {
    PageSeen page;
    page.drawing = drawing;
    page.sheet_path = sheet_path;
    std::ifstream(Native(sheet_path), std::ios::binary)
        .read(reinterpret_cast<char*>(&page.sheet), sizeof page.sheet);
    DrawDbDrawing d;
    std::string error;
    if (DrawDb_Load(Native(drawing), &d, &error)) {
      for (int32_t n = 1; n <= DrawDb_ElementCount(d); ++n) {
        const DrawDbBytes& r = *DrawDb_Record(d, n);
        int16_t kind = 0;
        if (DrawDb_RecI16(r, 0, &kind) && kind == 20 && r.size() == sizeof(PasteRecord)) {
          PasteRecord paste;
          std::memcpy(&paste, r.data(), sizeof paste);
          PasteRecord_Terminate(&paste);
          page.pasted = paste.path;
        }
      }
    }
    page.image_there = !page.pasted.empty() && fs::is_regular_file(Native(page.pasted));
    return page;
  }

  std::vector<PageSeen> Pages() {
    std::lock_guard<std::mutex> hold(lock_);
    return pages_;
  }

  // Continuous mode starts the held head; pumps until its pages ended.
  void PrintAndWait() {
    SetMode(3);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(kSpoolModeList, CBN_SELCHANGE), 0);
    Ui_Pump();
    ASSERT_TRUE(Ui_PumpUntil(Idle, nullptr, 60000));
    Ui_Pump();
  }

  void ExpectDocumentBack(const std::string& base) {
    EXPECT_TRUE(fs::exists(Native(document_)));
    EXPECT_FALSE(fs::exists(Native(base + ".TIF")));
    EXPECT_FALSE(fs::exists(root_.dir() + "/tmp/101/qdmlmeta"));
  }

  std::string document_;
  std::vector<PageSeen> pages_;
};

TEST_F(PagedDocumentIntegration, EveryPageGoesToTheDeviceMainProgramAsADrawingOfItsOwn) {
  const std::string base = QueueTiff(3);
  ServeDeviceMain();
  PrintAndWait();
  const std::vector<PageSeen> pages = Pages();
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const PageSeen& page = pages[i];
    // The device plots the page's drawing mirrored (sheet byte 604 is 0).
    EXPECT_EQ(page.drawing, base + ".U01");
    EXPECT_EQ(page.sheet_path, base + ".PS");
    EXPECT_EQ(page.pasted, base + ".MII");
    EXPECT_TRUE(page.image_there);
    EXPECT_EQ(+page.sheet.output_code, kVekSheetDrawing);
    EXPECT_EQ(+page.sheet.page_number_start, 5 + static_cast<int>(i));
    EXPECT_EQ(+page.sheet.job_start, 1);
    EXPECT_EQ(+page.sheet.job_end, 1);
    // The document-size paper: the page's drawing at 1:1.
    EXPECT_EQ(+page.sheet.paper.paper_kind, kVekPaperKindCustom);
    EXPECT_FLOAT_EQ(+page.sheet.paper.size.custom.width_mm, 210.0f);
    EXPECT_FLOAT_EQ(+page.sheet.paper.size.custom.height_mm, 296.0f);
    EXPECT_EQ(+page.sheet.scale_selection, -1);
    EXPECT_GT(+page.sheet.file_kb, 0u);
  }
  // The job ended after its last page, its files with it.
  EXPECT_EQ(VekQueue_Count(), 0);
  EXPECT_FALSE(fs::exists(Native(document_)));
  EXPECT_FALSE(fs::exists(Native(base + ".MID")));
  EXPECT_FALSE(fs::exists(root_.dir() + "/tmp/101/qdmlmeta"));
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(PagedDocumentIntegration, APageThatCannotBeMadeKeepsTheDocumentAtTheHead) {
  const std::string base = QueueTiff(3);
  // After the first page something stands where the next page's image goes.
  ServeDeviceMain([](const PageSeen& page) {
    const std::string image = Native(page.pasted);
    fs::remove(image);
    fs::create_directory(image);
  });
  PrintAndWait();
  EXPECT_EQ(Pages().size(), 1u);
  ASSERT_EQ(VekQueue_Count(), 1);
  EXPECT_EQ(VekQueue_HeadState(), kVekJobInstruction);
  EXPECT_EQ(VekSpool_StatusColour(), kSpoolColourYellow);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "出力できませんでした");
  ExpectDocumentBack(base);
}

// The operator stops while the first page is out; the device finishes that
// page, and the document's later pages are not sent.
TEST_F(PagedDocumentIntegration, AStopDuringAPageHaltsTheLaterPages) {
  QueueTiff(3);
  HWND dialog = dialog_;
  ServeDeviceMain([dialog](const PageSeen&) { PostMessageA(dialog, WM_COMMAND, kSpoolStop, 1); });
  PrintAndWait();
  EXPECT_EQ(Pages().size(), 1u);
  EXPECT_NE(VekQueue_HeadState(), kVekJobPrinting);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(PagedDocumentIntegration, WithoutTheDeviceMainProgramThePlotDriverGetsOnePageARun) {
  const std::string base = QueueTiff(2);
  // Model 8551 with raster kind 1 goes to the plot driver, page by page.
  VekSpool_Ctx().devmain_used = true;
  VekSpool_Ctx().def.common.model_code = 8551;
  VekQueue_SheetRecord(1, 0)->print.reserved_446[1] = 1;
  PrintAndWait();
  const std::string log = Log();
  size_t runs = 0;
  for (size_t at = 0; (at = log.find("DRVVK.EXE|", at)) != std::string::npos; ++at) ++runs;
  EXPECT_EQ(runs, 2u) << log;
  size_t pages = 0;
  for (size_t at = 0; (at = log.find("  > DRAFTFILE = [" + base + ".MID]\n", at)) != std::string::npos; ++at) ++pages;
  EXPECT_EQ(pages, 2u) << log;
  EXPECT_EQ(log.find("ALLCOUNT = 2"), std::string::npos) << log;
  EXPECT_EQ(VekQueue_Count(), 0);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
