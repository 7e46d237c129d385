// A document's pages as one page job: the pages of a many-page image, the
// range, the placement and the script the printer output stage reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/pmp/pmp_check_file.h"
#include "driver/pmp/pmp_reader.h"
#include "maker/imagefile/imagefile.h"
#include "outside/engines/pagejob/page_job.h"
#include "platform/kernel/paths.h"
#include "spooler/qdml/qdml_tool.h"
#include "spooler/state/vek_state.h"
#include "toolframe/printsheet/sheet_versions.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// Collects what Pmp_ReadScript reports for one script: the page number of each image record in the
// order read, the image records themselves, and a count of the page changes between them.
struct Heard {
  std::vector<int> page_nos;
  std::vector<PmpImageRecord> images;
  int page_changes = 0;
};

// The callback handed to Pmp_ReadScript, with a Heard as context. An image record is copied and
// its page number noted, a page change is only counted, and any other code is ignored. It returns
// 1 for every code.
int Listen(int code, const void* record, const char*, void* context) {
  auto* h = static_cast<Heard*>(context);
  if (code == kPmpImage) {
    h->images.push_back(*static_cast<const PmpImageRecord*>(record));
    const int32_t page = h->images.back().pageNo;  // a packed field: read by value
    h->page_nos.push_back(page);
  }
  if (code == kPmpPageChange) ++h->page_changes;
  return 1;
}

// Each test starts from the sample documents QdmlTool_WriteSamples puts in a scratch root
// (three.tif among them). It also gets a print sheet for machine 12001 on 210 x 297 mm custom
// paper with 15 mm margins. The machine's stop flag is cleared both before and after each test, so
// one test's stop cannot reach the next.
class PageJob : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* failed = nullptr;
    ASSERT_EQ(QdmlTool_WriteSamples(root_.dir().c_str(), &failed), 1) << (failed ? failed : "");
    // The image path is kept in the Windows form Kernel_NativeToWindows gives, and the pages are
    // read from that form.
    tif_ = *Kernel_NativeToWindows(root_.dir() + "/three.tif");
    // The sheet is zeroed first, so any field VekPrn_SheetDefaults does not set starts at 0.
    std::memset(&sheet_, 0, sizeof sheet_);
    VekPrn_SheetDefaults(12, &sheet_);
    sheet_.machine_id = 12001;
    sheet_.paper.paper_kind = kVekPaperKindCustom;
    sheet_.paper.size.custom.width_mm = 210;
    sheet_.paper.size.custom.height_mm = 297;
    // The first test relies on these four values for its fitted and centred placement.
    sheet_.placement_state = 2;
    sheet_.alignment = 2;
    sheet_.enlarge = 2;
    sheet_.shrink = 2;
    sheet_.margin_x = sheet_.margin_y = 15;
    // The stop flags are opened and slot 12001 claimed before the flag is set to 0.
    // PageJob_WriteScript checks this flag before each page.
    VekState_StopGetInit();
    VekState_ClaimSlot(12001);
    VekState_StopSet(12001, 0);
  }
  void TearDown() override {
    VekState_StopSet(12001, 0);
    VekState_StopGetTerm();
  }
  // Writes the pages as job.pmp with a fixed property path and the kVekDrvVk build, then reads the
  // script back twice: once through Listen to collect images and page changes, once through
  // Pmp_CheckFile. The value left in *stopped is passed to both readers.
  Heard Write(const std::vector<PageJobPage>& pages, bool* stopped) {
    const std::string script = root_.dir() + "/job.pmp";
    EXPECT_EQ(PageJob_WriteScript(script.c_str(), sheet_, "C:\\job.PPT", pages, kVekDrvVk, stopped), 1);
    Heard heard;
    const PmpReadOutcome read = Pmp_ReadScript(script.c_str(), Listen, &heard, *stopped);
    EXPECT_EQ(read.status, PmpReadStatus::kRead) << read.problem.line << ": " << read.problem.reason;
    // pagescript-check's own check accepts it, page numbers and all.
    PmpProblem problem;
    DWORD error = 0;
    EXPECT_EQ(Pmp_CheckFile(script.c_str(), *stopped, &problem, &error), kPmpCheckValid)
        << problem.line << ": " << problem.reason;
    return heard;
  }
  tftest::ScratchRoot root_{"vek-pagejob-test"};
  std::string tif_;
  VekPrintCondition sheet_;
};

// Three pages give the numbers 1, 2, 3 and two page changes, one between each pair. In 1/100 mm
// the paper is 21000 x 29700, so the centre is at 10500, 14850. A 15 mm margin is 1500, so sx must
// be at least 1500 and ex at most 19500. kakudoId 1 is the unturned case.
TEST_F(PageJob, AManyPageImageGivesOneImagePerPageWithItsNumber) {
  const std::vector<PageJobPage> pages = PageJob_ImagePages(tif_.c_str());
  ASSERT_EQ(pages.size(), 3u);
  bool stopped = false;
  const Heard heard = Write(pages, &stopped);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(heard.page_nos, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(heard.page_changes, 2);
  // Fitted into A4 less 15 mm, centred, never turned.
  const PmpImageRecord& first = heard.images[0];
  // The fields are copied to locals before the checks, as with pageNo above, because the record is
  // packed.
  const int kakudo = first.kakudoId;
  const long sx = first.offsetSX, ex = first.offsetEX, sy = first.offsetSY, ey = first.offsetEY;
  EXPECT_EQ(kakudo, 1);
  EXPECT_GE(sx, 1500);
  EXPECT_LE(ex, 21000 - 1500);
  EXPECT_NEAR((sx + ex) / 2.0, 10500, 2);
  EXPECT_NEAR((sy + ey) / 2.0, 14850, 2);
}

// With page_range_flag 2, the range fields choose the pages. 2..2 gives {2}; 2..9 is clamped to
// the three pages, giving {2,3}; 0..1 gives {1}; 4..5 lies past the end and gives nothing. Flag 1
// takes all three.
TEST_F(PageJob, ARangeTakesItsPagesClampedToTheDocument) {
  const std::vector<PageJobPage> pages = PageJob_ImagePages(tif_.c_str());
  sheet_.page_range_flag = 2;
  struct {
    int first, last;
    std::vector<int> want;
  } cases[] = {{2, 2, {2}}, {2, 9, {2, 3}}, {0, 1, {1}}, {4, 5, {}}};
  for (const auto& c : cases) {
    sheet_.block.body.pages.range_first = static_cast<int16_t>(c.first);
    sheet_.block.body.pages.range_last = static_cast<int16_t>(c.last);
    std::vector<int> got;
    for (const PageJobPage& p : PageJob_Range(sheet_, pages)) got.push_back(p.page_no);
    EXPECT_EQ(got, c.want) << c.first << ".." << c.last;
  }
  sheet_.page_range_flag = 1;
  EXPECT_EQ(PageJob_Range(sheet_, pages).size(), 3u);
  // Range 2-2 writes one page: its own image, no page change.
  sheet_.page_range_flag = 2;
  sheet_.block.body.pages.range_first = sheet_.block.body.pages.range_last = 2;
  bool stopped = false;
  // A single page keeps its own number 2 from the file and brings no page change, since changes
  // come only between pages.
  const Heard heard = Write(PageJob_Range(sheet_, pages), &stopped);
  EXPECT_EQ(heard.page_nos, std::vector<int>{2});
  EXPECT_EQ(heard.page_changes, 0);
}

// The flag is set before the write, so the script holds no image at all. Write still expects
// PageJob_WriteScript to return 1 and both readers to accept the shortened script.
TEST_F(PageJob, AStopFlagEndsTheScriptBeforeItsPages) {
  VekState_StopSet(12001, 1);
  bool stopped = false;
  const Heard heard = Write(PageJob_ImagePages(tif_.c_str()), &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(heard.images.empty());
}

// Machine 12003 with kVekDrvVkt is the PDF maker's build. Book and page-number fields ask for a
// number on every page, and the script must still be written without any complaint about zero
// margins.
TEST_F(PageJob, ThePdfMakersPagesAreNumberedWithinZeroMargins) {
  // The PDF maker's own machine: its property file is the PDF property file
  // (no printer in it), and its build keeps zero margins, asking none.
  sheet_.machine_id = 12003;
  sheet_.book_page_count = 1;
  sheet_.book_page_index = 1;
  sheet_.page_numbering = 1;
  sheet_.page_number_row = 2;
  sheet_.page_number_column = 2;
  sheet_.page_number_start = 1;
  // The property file is only the output path, padded with zero bytes to 520 bytes.
  std::string property = "C:\\out.pdf";
  property.resize(520, '\0');
  FILE* file = std::fopen((root_.dir() + "/job.PPT").c_str(), "wb");
  ASSERT_TRUE(file);
  std::fwrite(property.data(), 1, property.size(), file);
  std::fclose(file);
  const std::string script = root_.dir() + "/pdf.pmp";
  const std::string ppt = *Kernel_NativeToWindows(root_.dir() + "/job.PPT");
  bool stopped = false;
  // Standard error is captured so the test can show that nothing mentioning zero margins was
  // written.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PageJob_WriteScript(script.c_str(), sheet_, ppt.c_str(), PageJob_ImagePages(tif_.c_str()), kVekDrvVkt,
                                &stopped),
            1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("zero margins"), std::string::npos) << said;
  // Each of the three pages carries its number.
  std::FILE* in = std::fopen(script.c_str(), "rb");
  ASSERT_TRUE(in);
  int stamps = 0;
  // Each line that starts with "77 " is counted; with three numbered pages, three such lines are
  // expected.
  for (char line[600]; std::fgets(line, sizeof line, in);) stamps += std::strncmp(line, "77 ", 3) == 0;
  std::fclose(in);
  EXPECT_EQ(stamps, 3);
}

}  // namespace
