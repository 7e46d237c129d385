// Books through drvvkprn: pages collected run by run and put out as one
// document, their image copies kept inside the book folder, the progress
// window and its Cancel, the stop flag before and during a run (to the file
// printer and to a queue of the tests' own scheduler), and a printer that
// is not there.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/dbgprt/tests/test_monitor.h"
#include "driver/printout/prn_progress.h"
#include "driver/printout/tests/script_sections.h"
#include "driver/printout/tests/stage_root.h"
#include "platform/print/printers.h"
#include "platform/print/testing/test_cupsd.h"
#include "platform/print/winspool.h"
#include "platform/user/commctrl.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/state/vek_state.h"

namespace {

// A 2 x 2 24-bit BMP, all red.
void WriteBmp(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  unsigned char bmp[54 + 16] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  put32(2, sizeof bmp), put32(10, 54), put32(14, 40), put32(18, 2), put32(22, 2);
  bmp[26] = 1, bmp[28] = 24;
  put32(34, 16);
  for (int row = 0; row < 2; ++row)
    for (int px = 0; px < 2; ++px) bmp[54 + row * 8 + px * 3 + 2] = 255;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(bmp), sizeof bmp);
}

void SleepMs(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

// A draft section of `lines` short lines: a page that keeps the stage busy
// long enough (a second or so for 100 000) for a test to act while it prints.
std::string DraftLines(int lines) {
  std::string out = "0 0 0 0 10\r\n";
  for (int i = 0; i < lines; ++i)
    out += "2 " + std::to_string(1000 + i % 15000) + " 1000 " + std::to_string(2000 + i % 15000) + " 20000\r\n";
  return prntest::DraftSection(out);
}

// How many trace texts so far begin with `head`.
size_t TracesOf(TestMonitor& monitor, const char* head, int ms = 0) {
  size_t n = 0;
  for (const std::string& t : monitor.waitFor(size_t(-1), ms)) n += t.rfind(head, 0) == 0;
  return n;
}

double Seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Waits (at most 30 s) until `done` holds.
template <class F>
bool WaitFor(F done) {
  for (int i = 0; i < 3000 && !done(); ++i) SleepMs(10);
  return done();
}

// Every print start of the stage traces its monochrome flag: one per page
// file of a book.
constexpr const char* kPrintStartTrace = "モノクロフラグ";
// A page change to a new paper.
constexpr const char* kPaperChangeTrace = "ページサイズが";

}  // namespace

class BookIntegration : public StageRoot {
 protected:
  // A one-page script of machine 101 with the BOOK value, a text, and the
  // image C:\data\pic.bmp; the title holds a path that is no file value.
  std::string Script(int book, const std::string& name) {
    std::filesystem::create_directories(root_ + "/data");
    std::string path = dir_ + "/" + name + ".pmp";
    std::ofstream out(path, std::ios::binary);
    out << "DRVVKPRN_START\r\n"
        << prntest::InitSection("TITLE = [C:\\keep.txt]\r\nPAPER_X = 210\r\nPAPER_Y = 297\r\nBOOK = " +
                                std::to_string(book) + "\r\n")
        << prntest::ImageSection("FILENAME = [C:\\data\\pic.bmp]\r\nOFFSET_SX = 1000\r\nOFFSET_SY = 1000\r\n"
                                 "OFFSET_EX = 5000\r\nOFFSET_EY = 5000\r\nKAKUDO_ID = 1\r\n")
        << prntest::DraftSection("2 1000 1000 20000 1000\r\n") << "DRVVKPRN_END\r\n";
    return path;
  }
  // A page of `lines` lines under machine 101 with the BOOK value and the
  // property file (empty: the substitute printer).
  std::string LinesScript(int book, const std::string& name, int lines, const std::string& ppt = "") {
    std::string path = dir_ + "/" + name + ".pmp";
    std::ofstream(path, std::ios::binary)
        << "DRVVKPRN_START\r\n"
        << prntest::InitSection("TITLE = [" + name + "]\r\nPROPERTY_FILE = [" + ppt + "]\r\nBOOK = " +
                                std::to_string(book) + "\r\n")
        << DraftLines(lines) << "DRVVKPRN_END\r\n";
    return path;
  }
  // One script printed at once with three pages: A4 landscape, A3
  // landscape, A4 landscape; the later two long to print (the last longest,
  // so a flag set late on a busy machine still comes before the end).
  std::string ThreePages(const std::string& name, const std::string& ppt = "") {
    std::string path = dir_ + "/" + name + ".pmp";
    std::ofstream(path, std::ios::binary)
        << "DRVVKPRN_START\r\n" << prntest::InitSection("TITLE = [" + name + "]\r\nPROPERTY_FILE = [" + ppt + "]\r\n")
        << DraftLines(10) << "DRVVKPRN_PAGE_SIZE_CHG = 420, 297\r\nDRVVKPRN_PAGE_CHANGE\r\n" << DraftLines(150000)
        << "DRVVKPRN_PAGE_SIZE_CHG = 297, 210\r\nDRVVKPRN_PAGE_CHANGE\r\n" << DraftLines(400000)
        << "DRVVKPRN_END\r\n";
    return path;
  }
  // The default DEVMODE of a queue as a ".PPT" file.
  std::string PropertyFileOf(const std::string& queue) {
    auto printer = Prn_FindPrinter(queue);
    DEVMODEA dm{};
    if (!printer || !Prn_DefaultDevMode(*printer, &dm)) return "";
    const std::string ppt = dir_ + "/" + queue + ".PPT";
    std::ofstream(ppt, std::ios::binary).write(reinterpret_cast<const char*>(&dm), sizeof dm);
    return ppt;
  }
  // drvvkprn on a thread of its own, so the test can act while it prints.
  struct Background {
    std::thread thread;
    std::atomic<bool> done{false};
    progrun::Outcome outcome;
    ~Background() {
      if (thread.joinable()) thread.join();
    }
    progrun::Outcome& Wait() {
      if (thread.joinable()) thread.join();
      return outcome;
    }
  };
  void Start(Background& run, const std::string& script) {
    run.thread = std::thread([this, &run, script] {
      run.outcome = Run("drvvkprn", {script});
      run.done = true;
    });
  }
  // Machine 101's stop flag, as the spooler sets it.
  void SetStop(bool on) {
    if (on) {
      ASSERT_EQ(VekState_StopGetInit(), 1);
      ASSERT_LT(VekState_ClaimSlot(101), VEKSTATE_SLOTS);
      ASSERT_EQ(VekState_StopSet(101, 1), 1);
    } else {
      VekState_StopSet(101, 0);
      VekState_StopGetTerm();
    }
  }
  std::string Book() const { return root_ + "/tmp/101/book"; }
  int Pages(const std::string& pdf) {
    auto info = Tool("/usr/bin/pdfinfo", {pdf});
    size_t at = info.out.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.out.c_str() + at + 6);
  }
};

TEST_F(BookIntegration, ThreeScriptsBecomeOneDocumentAndTheBookGoes) {
  WriteBmp(root_ + "/data/pic.bmp");
  std::ofstream(root_ + "/keep.txt") << "mine";
  ASSERT_EQ(Run("drvvkprn", {Script(3, "a")}).code, 0);
  ASSERT_EQ(Run("drvvkprn", {Script(1, "b")}).code, 0);
  EXPECT_TRUE(Files("print/pdf").empty());
  // Each page file points at its own copy of the image inside the book.
  std::vector<std::string> inBook = Files("tmp/101/book");
  EXPECT_EQ(inBook.size(), 4u);
  std::ifstream page(Book() + "/00100001.PMP");
  std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("C:\\data\\pic.bmp"), std::string::npos);
  EXPECT_NE(text.find("TITLE = [C:\\keep.txt]"), std::string::npos);

  auto last = Run("drvvkprn", {Script(5, "c")});
  ASSERT_EQ(last.code, 0) << last.err;
  std::vector<std::string> pdfs = Files("print/pdf");
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(Pages(pdfs[0]), 3);
  EXPECT_FALSE(std::filesystem::exists(Book()));
  EXPECT_TRUE(std::filesystem::exists(root_ + "/data/pic.bmp"));
  EXPECT_TRUE(std::filesystem::exists(root_ + "/keep.txt"));
}

TEST_F(BookIntegration, ScriptPrintedAtOnceDropsAnUnfinishedBook) {
  WriteBmp(root_ + "/data/pic.bmp");
  ASSERT_EQ(Run("drvvkprn", {Script(3, "a")}).code, 0);
  ASSERT_EQ(Run("drvvkprn", {Script(0, "b")}).code, 0);
  EXPECT_FALSE(std::filesystem::exists(Book()));
  std::vector<std::string> pdfs = Files("print/pdf");
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(Pages(pdfs[0]), 1);
}

// An image that cannot be placed (no picture the stage reads, a file that
// is gone, a turn that is no multiple of 90 degrees) is left off and its
// page prints without it; the sheet fails in words: exit 1, the image named
// on standard error and in the box.
TEST_F(BookIntegration, AnImageThatCannotBePlacedIsLeftOffItsPageAndTheSheetFails) {
  const struct {
    const char* name;
    const char* picture;  // nullptr: no file
    int kakudo;
    const char* why;
  } cases[] = {
      {"no picture it reads", "png", 1, "neither an image, a metafile nor a STEP/SXF drawing"},
      {"a missing file", nullptr, 1, "the file cannot be found"},
      {"a sheet turned 30 degrees", "bmp", 0, "its turn (KAKUDO_ID 0) is no multiple of 90 degrees"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& pdf : Files("print/pdf")) std::filesystem::remove(pdf);
    std::filesystem::create_directories(root_ + "/data");
    std::filesystem::remove(root_ + "/data/pic.bmp");
    if (c.picture && std::string(c.picture) == "bmp") WriteBmp(root_ + "/data/pic.bmp");
    if (c.picture && std::string(c.picture) == "png")
      std::ofstream(root_ + "/data/pic.bmp", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8);
    std::string script = Script(0, "a");
    {
      std::ifstream in(script, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const size_t at = text.find("KAKUDO_ID = 1");
      ASSERT_NE(at, std::string::npos);
      text.replace(at, 13, "KAKUDO_ID = " + std::to_string(c.kakudo));
      std::ofstream(script, std::ios::binary) << text;
    }
    const auto run = Run("drvvkprn", {script});
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("C:\\data\\pic.bmp: the image cannot be placed on the page: "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
    // Standard error is UTF-8.
    EXPECT_NE(run.err.find(reinterpret_cast<const char*>(u8"イメージを配置できません")), std::string::npos) << run.err;
    // The page: its line, and nothing of the (red) image.
    const std::vector<std::string> pdfs = Files("print/pdf");
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(Pages(pdfs[0]), 1);
    int red = 0, dark = 0;
    ASSERT_TRUE(PdfInk(pdfs[0], 50, &red, &dark));
    EXPECT_GT(dark, 0);
    EXPECT_EQ(red, 0);
    EXPECT_TRUE(Files("print/unsent").empty());
  }
}

TEST_F(BookIntegration, StopFlagLeavesNoFile) {
  SetStop(true);
  auto run = Run("drvvkprn", {Script(0, "a")});
  SetStop(false);
  EXPECT_EQ(run.code, 3) << run.err;
  EXPECT_TRUE(Files("print/pdf").empty());
  EXPECT_TRUE(Files("print/unsent").empty());
}

TEST_F(BookIntegration, OnePageBookShowsNoProgressWindow) {
  Background run;
  Start(run, LinesScript(7, "one", 60000));
  bool seen = false;
  while (!run.done) {
    // The book's window; a sheet that takes long shows one of its own.
    HWND window = FindWindowA(kDrvProgressClass, nullptr);
    char text[64] = {};
    if (window) GetDlgItemTextA(window, kDrvProgressTextId, text, sizeof text);
    seen = seen || std::string(text) == "プリンタに一括出力中";
    SleepMs(2);
  }
  ASSERT_EQ(run.Wait().code, 0) << run.outcome.err;
  EXPECT_FALSE(seen);
  std::vector<std::string> pdfs = Files("print/pdf");
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(Pages(pdfs[0]), 1);
  EXPECT_FALSE(std::filesystem::exists(Book()));
}

TEST_F(BookIntegration, CancelDuringPageTwoOfThreeEndsTheBookWithoutPdf) {
  ASSERT_EQ(Run("drvvkprn", {LinesScript(3, "p1", 10)}).code, 0);
  ASSERT_EQ(Run("drvvkprn", {LinesScript(1, "p2", 250000)}).code, 0);
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  Background run;
  Start(run, LinesScript(5, "p3", 10));

  // Page 2's print start comes after page 1 was through and its Cancel
  // asked; Cancel is pressed while page 2 is drawn.
  ASSERT_TRUE(WaitFor([&] { return TracesOf(monitor, kPrintStartTrace) >= 2 || run.done; }));
  HWND window = FindWindowA(kDrvProgressClass, nullptr);
  ASSERT_NE(window, 0u) << "no progress window";
  // At the top centre of the work area, where the operator looks and clear
  // of the boxes, which open centred.
  RECT shown{}, work = Ui_GetWorkArea();
  GetWindowRect(window, &shown);
  EXPECT_NEAR((shown.left + shown.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR(shown.top, work.top + 40, 1);
  HWND button = GetDlgItem(window, kDrvProgressCancelId);
  ASSERT_NE(button, 0u);
  ASSERT_TRUE(PostMessageA(button, BM_CLICK, 0, 0));
  // Greyed at once, while page 2 is still printing.
  EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(button) || run.done; }));
  EXPECT_FALSE(run.done) << "page 2 was through before Cancel was pressed";

  auto& out = run.Wait();
  EXPECT_EQ(out.code, 3) << out.err;
  // Page 2 finished, page 3 never started.
  EXPECT_EQ(TracesOf(monitor, kPrintStartTrace, 200), 2u);
  EXPECT_EQ(FindWindowA(kDrvProgressClass, nullptr), 0u);
  EXPECT_TRUE(Files("print/pdf").empty());
  EXPECT_TRUE(Files("print/unsent").empty());
  EXPECT_FALSE(std::filesystem::exists(Book()));
}

TEST_F(BookIntegration, StopFlagAfterPageOneOfThreeLeavesNoFile) {
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  Background run;
  Start(run, ThreePages("three"));
  ASSERT_TRUE(WaitFor([&] { return TracesOf(monitor, kPaperChangeTrace) >= 1 || run.done; }));
  SleepMs(300);  // into page 2 (or 3)
  EXPECT_FALSE(run.done) << "the script was through before the flag was set";
  SetStop(true);
  auto& out = run.Wait();
  SetStop(false);
  EXPECT_EQ(out.code, 3) << out.err;
  EXPECT_TRUE(Files("print/pdf").empty());
  EXPECT_TRUE(Files("print/unsent").empty());
}

TEST_F(BookIntegration, StopFlagSendsNoJobToAQueue) {
  PRN_USE_TEST_CUPSD(cupsd);
  const std::string ppt = PropertyFileOf("vektest_b");
  ASSERT_FALSE(ppt.empty());
  HANDLE h = 0;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("vektest_b"), &h, nullptr));
  PRINTER_INFO_2A keep{};
  keep.Attributes = PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  ASSERT_TRUE(SetPrinterA(h, 2, reinterpret_cast<BYTE*>(&keep), 0));
  auto jobs = [&] {
    DWORD need = 0, count = 0;
    EnumJobsA(h, 0, 1000, 2, nullptr, 0, &need, &count);
    std::vector<BYTE> buf(need + 1);
    return EnumJobsA(h, 0, 1000, 2, buf.data(), DWORD(buf.size()), &need, &count) ? count : DWORD(-1);
  };
  const DWORD jobsBefore = jobs();
  const size_t keptBefore = cupsd->KeptJobs("vektest_b").size();

  // Set before the run: nothing starts.
  SetStop(true);
  auto before = Run("drvvkprn", {LinesScript(0, "early", 10, ppt)});
  SetStop(false);
  EXPECT_EQ(before.code, 3) << before.err;

  // Set after page 1 of three (the next page on another paper).
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  Background run;
  Start(run, ThreePages("late", ppt));
  ASSERT_TRUE(WaitFor([&] { return TracesOf(monitor, kPaperChangeTrace) >= 1 || run.done; }));
  // Into page 2 (or 3): page 1's paper part is finished.
  SleepMs(300);
  EXPECT_FALSE(run.done) << "the script was through before the flag was set";
  SetStop(true);
  auto& late = run.Wait();
  SetStop(false);
  EXPECT_EQ(late.code, 3) << late.err;

  EXPECT_EQ(jobs(), jobsBefore);
  EXPECT_EQ(cupsd->KeptJobs("vektest_b").size(), keptBefore) << cupsd->ErrorLog();
  EXPECT_TRUE(Files("print/pdf").empty());
  EXPECT_TRUE(Files("print/unsent").empty());
  ClosePrinter(h);
}

TEST_F(BookIntegration, UnknownPrinterShowsThePrinterWarning) {
  std::ofstream(root_ + "/sheets/PRNDRV.INI") << "[SUBSTITUTE_PRNDRV]\r\n101=vektest_a\r\n";
  auto run = Run("drvvkprn", {Script(0, "a")});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find(reinterpret_cast<const char*>(u8"プリンタの準備に失敗しました")), std::string::npos) << run.err;
}

// A long sheet printed at once shows its name and its progress, and Cancel
// or the stop flag inside its one page ends it within a second (Cancel was
// looked at only between the page files of a book, the stop flag only where
// the page's drawing let it).
TEST_F(BookIntegration, LongSheetShowsItsProgressAndStopsInsideThePage) {
  for (bool by_flag : {false, true}) {
    SCOPED_TRACE(by_flag ? "stop flag" : "Cancel");
    Background run;
    Start(run, LinesScript(0, "long", 500000));
    // The window with its controls (it is found between its own creation
    // and theirs too).
    HWND window = 0;
    ASSERT_TRUE(WaitFor([&] {
      window = FindWindowA(kDrvProgressClass, nullptr);
      return (window != 0 && GetDlgItem(window, kDrvProgressBarId) != 0 &&
              GetWindowTextLengthA(GetDlgItem(window, kDrvProgressTextId)) > 0) ||
             run.done;
    }));
    ASSERT_NE(window, 0u) << "no window for the sheet";
    char text[64] = {};
    GetDlgItemTextA(window, kDrvProgressTextId, text, sizeof text);
    EXPECT_STREQ(text, "印刷中 [long]");
    // The bar moves while the page is read (however slowly a loaded
    // machine reads it).
    HWND bar = GetDlgItem(window, kDrvProgressBarId);
    ASSERT_NE(bar, 0u);
    const LRESULT first = SendMessageA(bar, PBM_GETPOS, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) > first || run.done; }));
    ASSERT_FALSE(run.done) << "the sheet was through before the stop";

    const double asked = Seconds();
    if (by_flag) SetStop(true);
    else ASSERT_TRUE(PostMessageA(GetDlgItem(window, kDrvProgressCancelId), BM_CLICK, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return run.done.load(); }));
    const double seconds = Seconds() - asked;
    if (by_flag) SetStop(false);
    std::printf("stopped %.3f s after it was asked\n", seconds);
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(run.Wait().code, 3) << run.outcome.err;
    EXPECT_EQ(FindWindowA(kDrvProgressClass, nullptr), 0u);
    EXPECT_TRUE(Files("print/pdf").empty());
    EXPECT_TRUE(Files("print/unsent").empty());
  }
}
