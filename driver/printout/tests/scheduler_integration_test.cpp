// The golden script printed by drvvkprn to a queue of the tests' own CUPS
// scheduler: one job per paper with its options and pages, listed as
// printed; a queue that rejects jobs fails the run and keeps the document.
#include <gtest/gtest.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/printout/tests/golden_pages.h"
#include "driver/printout/tests/stage_root.h"
#include "platform/print/printers.h"
#include "platform/print/testing/test_cupsd.h"
#include "platform/print/winspool.h"

namespace {

// Splits the delay into whole seconds and nanoseconds, so 1500 ms becomes {1, 500000000}.
void PauseMs(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

// Polls `done` every 50 ms, up to seconds * 20 times (300 polls by default). It then asks once
// more, so a condition met during the last pause still counts.
template <class F>
bool WaitUntil(F done, int seconds = 15) {
  for (int i = 0; i < seconds * 20 && !done(); ++i) PauseMs(50);
  return done();
}

// The whole file as bytes. It is empty when the file cannot be opened.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One queue job as the tests check it. `paper` is the dmPaperSize of the job's DEVMODE, or 0 when
// the job carries none.
struct JobRow {
  DWORD id, status;
  short paper;
};

// Jobs 0 to 99 of the open printer at level 2. The list is empty when the second enumeration
// fails.
std::vector<JobRow> Jobs(HANDLE h) {
  DWORD need = 0, count = 0;
  // A first call with no buffer only reports the size needed. The buffer gets one byte more, so it
  // is never zero-sized.
  EnumJobsA(h, 0, 100, 2, nullptr, 0, &need, &count);
  std::vector<BYTE> buf(need + 1);
  std::vector<JobRow> out;
  if (!EnumJobsA(h, 0, 100, 2, buf.data(), DWORD(buf.size()), &need, &count)) return out;
  for (DWORD i = 0; i < count; ++i) {
    // The JOB_INFO_2A records lie at the start of the buffer as an array. Their strings and
    // DEVMODEs lie further on in the same buffer, so `buf` must outlive this read.
    auto& j = reinterpret_cast<JOB_INFO_2A*>(buf.data())[i];
    out.push_back({j.JobId, j.Status, j.pDevMode ? j.pDevMode->dmPaperSize : short(0)});
  }
  return out;
}

}  // namespace

class SchedulerIntegration : public StageRoot {
 protected:
  // The golden script with a printer property file of `queue` (its default
  // DEVMODE as a ".PPT" holds it).
  std::string GoldenFor(const std::string& queue) {
    // Returns "" when the queue is unknown or has no default DEVMODE. The test then stops at its
    // empty-script assertion.
    auto printer = Prn_FindPrinter(queue);
    EXPECT_TRUE(printer) << queue;
    DEVMODEA dm{};
    if (!printer || !Prn_DefaultDevMode(*printer, &dm)) return "";
    const std::string ppt = dir_ + "/" + queue + ".PPT";
    std::ofstream(ppt, std::ios::binary).write(reinterpret_cast<const char*>(&dm), sizeof dm);
    std::string script = Slurp(PRINTOUT_TESTDATA "/golden.pmp");
    const std::string empty = "PROPERTY_FILE = []";
    // Every empty PROPERTY_FILE in the script gets the .PPT path. The search resumes one past the
    // last match, so each page of the golden script is pointed at the file.
    for (size_t at = script.find(empty); at != std::string::npos; at = script.find(empty, at + 1))
      script.replace(at, empty.size(), "PROPERTY_FILE = [" + ppt + "]");
    const std::string path = dir_ + "/" + queue + ".pmp";
    std::ofstream(path, std::ios::binary) << script;
    return path;
  }
};

TEST_F(SchedulerIntegration, GoldenScriptGivesAJobPerPaperListedAsPrinted) {
  PRN_USE_TEST_CUPSD(cupsd);
  auto list = Run("vekprint", {"list"});
  ASSERT_EQ(list.code, 0) << list.err;
  EXPECT_NE(list.out.find("vektest_a"), std::string::npos) << list.out;

  // Jobs already kept by the scheduler are counted first, so only the two this run adds are
  // checked.
  const size_t before = cupsd->KeptJobs("vektest_a").size();
  const std::string script = GoldenFor("vektest_a");
  ASSERT_FALSE(script.empty());
  auto run = Run("drvvkprn", {script});
  ASSERT_EQ(run.code, 0) << run.err;
  ASSERT_TRUE(WaitUntil([&] { return cupsd->KeptJobs("vektest_a").size() == before + 2; })) << cupsd->ErrorLog();
  EXPECT_TRUE(Files("print/pdf").empty());
  EXPECT_TRUE(Files("print/unsent").empty());

  const std::vector<int> kept = cupsd->KeptJobs("vektest_a");
  // Landscape sheets: A4 is 297 x 210 mm, and 297 / 25.4 * 72 gives 841.89 pts wide.
  // orientation-requested=4 is the IPP value for landscape.
  const char* media[2] = {"media=iso_a4_210x297mm", "media=iso_a3_297x420mm"};
  const char* size[2] = {"841.89 x 595.276 pts", "1190.55 x 841.89 pts"};
  const char* words[2] = {reinterpret_cast<const char*>(u8"印刷テスト"), reinterpret_cast<const char*>(u8"２ページ目")};
  for (int i = 0; i < 2; ++i) {
    // The scheduler keeps each job as <id>.txt with its options and <id>.pdf with its document, in
    // the queue's folder.
    const std::string base = cupsd->QueueFolder("vektest_a") + "/" + std::to_string(kept[before + i]);
    const std::string options = Slurp(base + ".txt");
    EXPECT_NE(options.find(media[i]), std::string::npos) << options;
    EXPECT_NE(options.find("orientation-requested=4"), std::string::npos) << options;
    auto info = Tool("/usr/bin/pdfinfo", {base + ".pdf"});
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(size[i]), std::string::npos) << info.out;
    auto text = Tool("/usr/bin/pdftotext", {base + ".pdf", "-"});
    EXPECT_NE(text.out.find(words[i]), std::string::npos) << text.out;
    const std::string png = dir_ + "/job" + std::to_string(i);
    // Renders the page at 72 dpi to <png>.png. The image may differ from the golden page by at
    // most 0.01 as Golden_Differing measures it.
    ASSERT_EQ(Tool("/usr/bin/pdftoppm", {"-r", "72", "-png", "-singlefile", base + ".pdf", png}).code, 0);
    GoldenImage got, want;
    ASSERT_TRUE(Golden_LoadPng(png + ".png", &got));
    ASSERT_TRUE(Golden_LoadPng(Golden_Png(i + 1), &want));
    EXPECT_LE(Golden_Differing(got, want), 0.01) << "page " << i + 1;
  }

  HANDLE h = 0;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("vektest_a"), &h, nullptr));
  PRINTER_INFO_2A keep{};
  // Asks the queue to keep printed jobs, so finished jobs stay listed with their status and
  // DEVMODE.
  keep.Attributes = PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  ASSERT_TRUE(SetPrinterA(h, 2, reinterpret_cast<BYTE*>(&keep), 0));
  int printed = 0;
  ASSERT_TRUE(WaitUntil([&] {
    // Reset on every poll so each count starts from the current job list.
    printed = 0;
    for (const JobRow& j : Jobs(h))
      for (int i = 0; i < 2; ++i)
        if (j.id == DWORD(kept[before + i]) && j.status == (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE) &&
            j.paper == (i == 0 ? 9 : 8))  // A4, A3
          ++printed;
    return printed == 2;
  })) << printed << " of the two jobs listed as printed with their papers";
  ClosePrinter(h);
}

TEST_F(SchedulerIntegration, AQueueRejectingJobsFailsTheRunAndKeepsTheDocument) {
  PRN_USE_TEST_CUPSD(cupsd);
  std::string why;
  ASSERT_TRUE(cupsd->SetAccepting("vektest_b", false, &why)) << why;
  const size_t before = cupsd->KeptJobs("vektest_b").size();
  const std::string script = GoldenFor("vektest_b");
  auto run = Run("drvvkprn", {script});
  // Acceptance is restored straight after the run, before any assertion can end the test early.
  ASSERT_TRUE(cupsd->SetAccepting("vektest_b", true, &why)) << why;
  EXPECT_EQ(run.code, 1) << run.err;
  // The message box is logged with the scheduler's refusal as its number.
  const std::string box = reinterpret_cast<const char*>(u8"印刷できませんでした (");
  const size_t at = run.err.find(box);
  ASSERT_NE(at, std::string::npos) << run.err;
  // The two characters after the parenthesis must not be "0)", so the logged number is not zero.
  EXPECT_NE(run.err.compare(at + box.size(), 2, "0)"), 0) << run.err;
  std::vector<std::string> unsent = Files("print/unsent");
  ASSERT_FALSE(unsent.empty());
  // The kept document must be a PDF, which starts with "%PDF".
  EXPECT_EQ(Slurp(unsent[0]).rfind("%PDF", 0), 0u);
  EXPECT_EQ(cupsd->KeptJobs("vektest_b").size(), before);
}

// The print system gone (its socket dead) while a sheet goes out: the run
// fails, so the plot driver and the spooler keep the sheet; a run that put
// nothing out is never reported as printed.
TEST_F(SchedulerIntegration, APrintSystemGoneFailsTheRun) {
  std::string script;
  {
    // The scheduler runs only long enough to read the queue's default DEVMODE for the script. The
    // run itself meets no scheduler.
    PRN_USE_TEST_CUPSD(cupsd);
    script = GoldenFor("vektest_b");
  }
  const char* was = std::getenv("CUPS_SERVER");
  const std::string saved = was ? was : "";
  // The server is pointed at a socket that never exists. The previous value, or its absence, is
  // restored afterwards.
  setenv("CUPS_SERVER", (dir_ + "/gone.sock").c_str(), 1);
  auto run = Run("drvvkprn", {script});
  if (was) setenv("CUPS_SERVER", saved.c_str(), 1);
  else unsetenv("CUPS_SERVER");
  EXPECT_NE(run.code, 0) << run.err;
  EXPECT_NE(run.code, 3) << "a failed output is no stop: " << run.err;
}
