// The stage in this process against the fake queues: options the DEVMODE
// carries to the queue, CALLVEK mode, a refused document, a document
// abandoned on its second paper, and the stage's file and shared-memory
// helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "driver/printout/prn_device.h"
#include "driver/printout/prn_output.h"
#include "driver/printout/prn_run.h"
#include "driver/printout/prn_util.h"
#include "driver/printout/tests/script_sections.h"
#include "driver/printout/tests/stage_root.h"
#include "platform/kernel/files.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printers.h"
#include "platform/print/testing/fake_queues.h"
#include "platform/print/winspool.h"

namespace {

std::map<std::string, std::string> Options(const PrnFakeQueues::Document& doc) {
  return {doc.options.begin(), doc.options.end()};
}

}  // namespace

class Stage : public StageRoot {
 protected:
  void SetUp() override {
    StageRoot::SetUp();
    fake_ = std::make_shared<PrnFakeQueues>();
    fake_->AddQueue("vektest_a", {"iso_a4_210x297mm", "iso_a3_297x420mm"}, true, true);
    Prn_SetQueueBackend(fake_);
    // The stage's printer DCs, as its run installs them: a test that opens a
    // device itself needs them too.
    Prn_Register();
    std::ofstream(root_ + "/sheets/PRNDRV.INI") << "[SUBSTITUTE_PRNDRV]\r\n101=vektest_a\r\n";
  }
  void TearDown() override {
    Prn_SetQueueBackend(nullptr);
    StageRoot::TearDown();
  }
  std::string Script(const std::string& init_lines) {
    std::string path = dir_ + "/s.pmp";
    std::ofstream(path, std::ios::binary)
        << "DRVVKPRN_START\r\n" << prntest::InitSection("COPIES = 3\r\n" + init_lines)
        << prntest::DraftSection("2 0 0 1000 1000\r\n") << "DRVVKPRN_PAGE_CHANGE\r\nDRVVKPRN_END\r\n";
    return path;
  }
  std::shared_ptr<PrnFakeQueues> fake_;
};

TEST_F(Stage, PaperCopiesAndDuplexReachTheQueueWithoutAnEmptyPage) {
  ASSERT_EQ(DrvPrn_Run(Script("DOUBLEFACE = 1\r\nBIND_POS = 1\r\n").c_str()), 0);
  auto docs = fake_->Documents();
  ASSERT_EQ(docs.size(), 1u);
  auto options = Options(docs[0]);
  EXPECT_EQ(options["media"], "iso_a4_210x297mm");
  EXPECT_EQ(options["orientation-requested"], "4");
  EXPECT_EQ(options["copies"], "3");
  EXPECT_EQ(options["sides"], "two-sided-short-edge");
  // The page change after the only page leaves no blank page behind.
  std::ofstream(dir_ + "/doc.pdf", std::ios::binary) << docs[0].data;
  EXPECT_NE(Tool("/usr/bin/pdfinfo", {dir_ + "/doc.pdf"}).out.find("Pages:           1\n"), std::string::npos);
}

// A free-size sheet is printed on the paper of its printer's settings
// (its size came from that paper); without them, on a paper of its own
// size rather than the substitute printer's default.
TEST_F(Stage, AFreeSizeSheetKeepsThePaperOfItsPrinterSettings) {
  fake_->AddQueue("vektest_b", {"iso_a4_210x297mm", "iso_a3_297x420mm"});
  auto printer = Prn_FindPrinter("vektest_b");
  ASSERT_TRUE(printer);
  DEVMODEA dm{};
  ASSERT_TRUE(Prn_DefaultDevMode(*printer, &dm));
  ASSERT_TRUE(DrvOut_SelectPaper("vektest_b", &dm, 420, 297));
  std::ofstream(root_ + "/sheet.PPT", std::ios::binary).write(reinterpret_cast<const char*>(&dm), sizeof dm);
  const std::string size = "PAPER_X = 200\r\nPAPER_Y = 100\r\nFREE_SIZE = 1\r\n";
  ASSERT_EQ(DrvPrn_Run(Script(size + "PROPERTY_FILE = [C:\\sheet.PPT]\r\n").c_str()), 0);
  ASSERT_EQ(DrvPrn_Run(Script(size).c_str()), 0);
  auto docs = fake_->Documents();
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[0].queue, "vektest_b");
  EXPECT_EQ(Options(docs[0])["media"], "iso_a3_297x420mm");
  EXPECT_EQ(Options(docs[0])["orientation-requested"], "4");
  EXPECT_EQ(docs[1].queue, "vektest_a");
  EXPECT_EQ(Options(docs[1]).count("media"), 0u);
  std::ofstream(dir_ + "/doc.pdf", std::ios::binary) << docs[1].data;
  const std::string info = Tool("/usr/bin/pdfinfo", {dir_ + "/doc.pdf"}).out;
  EXPECT_NE(info.find("Page size:       566.929 x 283.465 pts"), std::string::npos) << info;
}

TEST_F(Stage, CallVekModeLeavesTheDevModeAsItIs) {
  HANDLE handle = 0;
  void* view = VekShm_Open("CALLVEK", 100, &handle);
  ASSERT_NE(view, nullptr);
  int status = DrvPrn_Run(Script("MONOCHROME = 1\r\nDOUBLEFACE = 1\r\nBIND_POS = 1\r\n").c_str());
  VekShm_Close(view, handle);
  ASSERT_EQ(status, 0);
  auto docs = fake_->Documents();
  ASSERT_EQ(docs.size(), 1u);
  auto options = Options(docs[0]);
  EXPECT_NE(options["copies"], "3");
  EXPECT_NE(options["print-color-mode"], "monochrome");
  EXPECT_NE(options["sides"], "two-sided-short-edge");
}

TEST_F(Stage, RefusedDocumentIsAFailureKeptUnsent) {
  fake_->Refuse("vektest_a", 1804);
  EXPECT_EQ(DrvPrn_Run(Script("").c_str()), kDrvPrnExitOutput);
  EXPECT_EQ(Files("print/unsent").size(), 1u);
}

TEST_F(Stage, ADocumentAbandonedOnItsSecondPaperSendsNoJob) {
  auto printer = Prn_FindPrinter("vektest_a");
  ASSERT_TRUE(printer);
  DEVMODEA a4{}, a3{};
  ASSERT_TRUE(Prn_DefaultDevMode(*printer, &a4));
  a3 = a4;
  ASSERT_TRUE(DrvOut_SelectPaper("vektest_a", &a4, 297, 210));
  ASSERT_TRUE(DrvOut_SelectPaper("vektest_a", &a3, 420, 297));
  // A queue takes a job per paper; the A4 page's part is finished once the
  // A3 page starts. Stopped there, neither may reach the queue; ended, both.
  for (bool ended : {false, true}) {
    SCOPED_TRACE(ended ? "ended" : "abandoned");
    DrvDevice* dev = DrvDev_Open("vektest_a", &a4, "t", nullptr, nullptr);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(DrvDev_Line(dev, 0, 0, 100, 100), 0);
    ASSERT_EQ(DrvDev_NextPage(dev, &a3), 0);
    EXPECT_EQ(DrvDev_Line(dev, 0, 0, 100, 100), 0);
    if (ended) {
      EXPECT_EQ(DrvDev_EndDoc(dev), 0);
    }
    DrvDev_Release(dev);
    auto docs = fake_->Documents();
    ASSERT_EQ(docs.size(), ended ? 2u : 0u);
    if (ended) {
      EXPECT_EQ(Options(docs[0])["media"], "iso_a4_210x297mm");
      EXPECT_EQ(Options(docs[1])["media"], "iso_a3_297x420mm");
    }
  }
  EXPECT_TRUE(Files("print/unsent").empty());
}

// A document a stop or Cancel throws away at its end is said to be thrown
// away, not put out: the run it ends is stopped and its sheet printed
// again, never taken as printed with nothing made.
TEST_F(Stage, ADocumentThrownAwayAtItsEndIsNotTakenAsPutOut) {
  auto printer = Prn_FindPrinter("vektest_a");
  ASSERT_TRUE(printer);
  DEVMODEA a4{};
  ASSERT_TRUE(Prn_DefaultDevMode(*printer, &a4));
  for (int cancelled : {1, 0}) {
    SCOPED_TRACE(cancelled);
    DrvOutState out;
    out.device = DrvDev_Open("vektest_a", &a4, "t", nullptr, nullptr);
    ASSERT_NE(out.device, nullptr);
    EXPECT_EQ(DrvDev_Line(out.device, 0, 0, 100, 100), 0);
    out.cancelled = cancelled;
    EXPECT_EQ(DrvOut_EndOutput(out), cancelled ? kDrvOutThrownAway : 0);
    EXPECT_EQ(out.device, nullptr);
    EXPECT_EQ(fake_->Documents().size(), cancelled ? 0u : 1u);
  }
  EXPECT_TRUE(Files("print/unsent").empty());
}

TEST_F(Stage, TempNamesTakeTheirExtensionOrLeaveNothing) {
  std::string folder = dir_ + "/names";
  std::filesystem::create_directories(folder);
  char name[MAX_PATH];
  ASSERT_EQ(VekFile_MakeTempName(folder.c_str(), "PG", "PS", name), 0);
  std::string made = name;
  EXPECT_EQ(made.substr(made.size() - 3), ".PS");
  EXPECT_NE(GetFileAttributes(made.c_str()), INVALID_FILE_ATTRIBUTES) << made;
  ASSERT_EQ(VekFile_MakeTempName(folder.c_str(), nullptr, nullptr, name), 0);
  EXPECT_NE(GetFileAttributes(name), INVALID_FILE_ATTRIBUTES) << name;
  EXPECT_EQ(VekFile_MakeTempName((dir_ + "/missing").c_str(), "PG", "PS", name), -9702);
  // A name that cannot be taken is no endless loop: the made file goes.
  std::string longFolder = folder + "/" + std::string(200, 'd');
  std::filesystem::create_directories(longFolder);
  size_t before = 0;
  for (auto& e : std::filesystem::directory_iterator(longFolder)) (void)e, ++before;
  int rc = VekFile_MakeTempName(longFolder.c_str(), "PG", std::string(60, 'x').c_str(), name);
  size_t after = 0;
  for (auto& e : std::filesystem::directory_iterator(longFolder)) (void)e, ++after;
  EXPECT_EQ(rc, -9703);
  EXPECT_EQ(after, before);
}

TEST_F(Stage, SharedMemoryIsMadeOnceAndOpenedByName) {
  HANDLE first = 0, second = 0, opened = 0;
  void* view = VekShm_Open("PRNTEST_SHM", 64, &first);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(VekShm_Open("PRNTEST_SHM", 64, &second), nullptr);
  void* again = VekShm_Open("PRNTEST_SHM", 0, &opened);
  ASSERT_NE(again, nullptr);
  std::memcpy(view, "abc", 4);
  EXPECT_STREQ(static_cast<const char*>(again), "abc");
  EXPECT_EQ(VekShm_Close(again, opened), 1);
  EXPECT_EQ(VekShm_Close(view, first), 1);
  EXPECT_EQ(VekShm_Close(nullptr, first), 0);
  EXPECT_EQ(VekShm_Open("PRNTEST_NONE", 0, &opened), nullptr);
}

// MONOCHROME 1 draws a red line black, but in CALLVEK mode colour is forced:
// the same line reaches the queue red.
TEST_F(Stage, MonochromeLineIsBlackUnlessCallVekForcesColour) {
  const std::string script = dir_ + "/red.pmp";
  std::ofstream(script, std::ios::binary)
      << "DRVVKPRN_START\r\n" << prntest::InitSection("MONOCHROME = 1\r\n")
      << prntest::DraftSection("0 255 0 0 300\r\n2 2000 10000 27000 10000\r\n") << "DRVVKPRN_END\r\n";
  for (bool callvek : {false, true}) {
    SCOPED_TRACE(callvek ? "CALLVEK" : "own run");
    HANDLE handle = 0;
    void* view = callvek ? VekShm_Open("CALLVEK", 100, &handle) : nullptr;
    int status = DrvPrn_Run(script.c_str());
    if (view) VekShm_Close(view, handle);
    ASSERT_EQ(status, 0);
    auto docs = fake_->Documents();
    ASSERT_EQ(docs.size(), callvek ? 2u : 1u);
    std::ofstream(dir_ + "/red.pdf", std::ios::binary) << docs.back().data;
    int red = 0, dark = 0;
    ASSERT_TRUE(PdfInk(dir_ + "/red.pdf", 20, &red, &dark));
    EXPECT_EQ(red > 0, callvek) << red;
    EXPECT_EQ(dark > 0, !callvek) << dark;
  }
}

// A sheet's printer property file is used only when it holds a DEVMODE of
// our size rules; a damaged one reads as none, so the machine's substitute
// printer (vektest_a) takes the page instead of the file's printer.
TEST_F(Stage, ADamagedPropertyFileFallsBackOnTheSubstitutePrinter) {
  fake_->AddQueue("vektest_b", {"iso_a4_210x297mm", "iso_a3_297x420mm"});
  auto printer = Prn_FindPrinter("vektest_b");
  ASSERT_TRUE(printer);
  DEVMODEA dm{};
  ASSERT_TRUE(Prn_DefaultDevMode(*printer, &dm));
  const std::string whole(reinterpret_cast<const char*>(&dm), sizeof dm);
  auto with = [&](size_t at, const std::string& bytes) {
    std::string out = whole;
    out.replace(at, bytes.size(), bytes);
    return out;
  };
  const std::string extra40("\x28\x00", 2), extra2000("\xD0\x07", 2), size200("\xC8\x00", 2);
  struct Case {
    const char* what;
    std::string bytes;
    const char* queue;
  };
  const Case cases[] = {
      {"whole", whole, "vektest_b"},
      {"public part and a foreign area", with(38, extra40).substr(0, 156) + std::string(40, 'z'), "vektest_b"},
      {"cut inside the public part", whole.substr(0, 120), "vektest_a"},
      {"size field not 156", with(36, size200), "vektest_a"},
      {"driver area beyond the file", with(38, extra2000), "vektest_a"},
      {"driver area cut short", whole.substr(0, 700), "vektest_a"},
  };
  size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(root_ + "/sheet.PPT", std::ios::binary) << c.bytes;
    ASSERT_EQ(DrvPrn_Run(Script("PROPERTY_FILE = [C:\\sheet.PPT]\r\n").c_str()), 0);
    auto docs = fake_->Documents();
    ASSERT_EQ(docs.size(), ++sent);
    EXPECT_EQ(docs.back().queue, c.queue);
  }
}
