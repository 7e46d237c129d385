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
#include "spooler/main/main_colours.h"
#include "drawlib/paste_records.h"
#include "toolframe/db_display.h"
#include "spooler/devlink/tests/devlink_fixture.h"
#include "toolframe/tests/manager_process.h"
#include "spooler/main/tests/dialog_fixture.h"

using spooltest::Boxes;
using spooltest::SpoolDialog;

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

class PagedDocumentIntegration : public SpoolDialog {
 protected:
  void SetUp() override {
    SpoolDialog::SetUp();
    DbServe_SetStartWait(30, 100);
  }
  void TearDown() override {
    devmain_.reset();
    for (std::thread& t : reporters_) t.join();
    Dev_to_MainClose(kMid, kDevListenerSpooler);
    DevLink_SetPortAnswer(nullptr);
    VekSpool_Ctx().devmain_used = false;
    SpoolDialog::TearDown();
    tftest::StopManager();
    DbServe_SetStartWait(-1, 0);
  }

  static std::string Native(const std::string& suite_path) {
    auto native = Kernel_MapPath(suite_path, PathMust::MayCreate);
    return native ? *native : std::string();
  }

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

  // Machine 101 with a device main program on the thread of the test: it
  // keeps what each order names, and reports every print job as ended.
  void ServeDeviceMain(std::function<void(const PageSeen&)> after_page = nullptr) {
    VekSpool_Ctx().devmain_used = true;
    // The machine sits on this computer's network port 3.
    std::ofstream(root_.dir() + "/vek.conf", std::ios::app)
        << "[network]\nnetid = 1\n[ports]\n101 = LAN 3 127.0.0.3\n";
    Kernel_ConfigReload();
    DevLink_SetPortAnswer([](int, int) { return -3; });
    ASSERT_EQ(Dev_to_MainLink(kMid, kDevListenerSpooler), 1);
    Dev_to_MainWatchAttach(dialog_);
    devmain_ = std::make_unique<devlinktest::FakeDevMain>(kMid, [this, after_page](DevOrder* order) {
      if (order->head.kind != 1) return true;
      PageSeen page = Look(order->print.drawing_path, order->print.sheet_path);
      if (after_page) after_page(page);
      std::string status_pipe = order->head.status_pipe;
      {
        std::lock_guard<std::mutex> hold(lock_);
        pages_.push_back(page);
        reporters_.emplace_back([status_pipe] {
          devlinktest::Report(status_pipe.c_str(), devlinktest::Status(3, 0));
        });
      }
      order->print.reply = 0;
      return true;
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
  std::unique_ptr<devlinktest::FakeDevMain> devmain_;
  std::mutex lock_;
  std::vector<PageSeen> pages_;
  std::vector<std::thread> reporters_;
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
    EXPECT_EQ(page.drawing, base + ".MID");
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
