// The CUPS backend against the tests' own scheduler: queues listed,
// documents printed with their IPP options, a refused document kept
// unsent, jobs listed, held, released and cancelled.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <time.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_doc.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/kernel/tests/wait_until.h"
#include "platform/print/cups_backend.h"
#include "platform/print/tests/print_fixture.h"
#include "platform/print/testing/test_cupsd.h"
#include "platform/print/winspool.h"

// Handed to vekprint runs so that they inherit CUPS_SERVER as set by Use.
extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) { return PrnTest_Read(p); }

void SleepMs(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

// Polls `done` for up to `seconds`.
template <class F>
bool WaitFor(F done, int seconds = 15) {
  // Polls every 50 ms.
  return testwait::Until(done, seconds * 1000, 50);
}

// Prints one page of each paper (landscape) as a document of `title`.
bool PrintPapersTo(const char* printer, const std::vector<short>& papers, const char* title, DWORD* error = nullptr) {
  HDC dc = CreateDCA("WINSPOOL", printer, nullptr, nullptr);
  if (!dc) return false;
  DOCINFOA doc{sizeof(DOCINFOA), title, nullptr, nullptr, 0};
  bool ok = StartDocA(dc, &doc) > 0;
  for (short code : papers) {
    DEVMODEA dm;
    Prn_DevModeClear(&dm);
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    dm.dmPaperSize = code;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    ok = ok && ResetDCA(dc, &dm) && StartPage(dc) > 0;
    if (ok) Rectangle(dc, 100, 100, 2000, 1500);
    ok = ok && EndPage(dc) > 0;
  }
  ok = ok && EndDoc(dc) > 0;
  // GetLastError is read only on failure, before DeleteDC can change it.
  if (error) *error = ok ? 0 : GetLastError();
  DeleteDC(dc);
  return ok;
}

struct JobRow {
  DWORD id, status;
  short paper;
  std::string document, user;
};

std::vector<JobRow> Jobs(HANDLE h) {
  DWORD need = 0, count = 0;
  // The first call only learns the size; asks for up to 100 jobs at level 2.
  EnumJobsA(h, 0, 100, 2, nullptr, 0, &need, &count);
  // One extra byte, so that data() is usable even when `need` is 0.
  std::vector<BYTE> buf(need + 1);
  std::vector<JobRow> out;
  if (!EnumJobsA(h, 0, 100, 2, buf.data(), static_cast<DWORD>(buf.size()), &need, &count)) return out;
  for (DWORD i = 0; i < count; ++i) {
    auto& j = reinterpret_cast<JOB_INFO_2A*>(buf.data())[i];
    out.push_back({j.JobId, j.Status, j.pDevMode->dmPaperSize, j.pDocument, j.pUserName});
  }
  return out;
}

void KeepPrintedJobs(HANDLE h) {
  PRINTER_INFO_2A info{};
  info.Attributes = PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  // Level 2 with only Attributes set, so the other fields stay untouched.
  ASSERT_TRUE(SetPrinterA(h, 2, reinterpret_cast<BYTE*>(&info), 0));
}

std::vector<std::string> PrinterNames() {
  DWORD need = 0, count = 0;
  // The first call sizes the buffer; level 4 gives the names only.
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &need, &count);
  std::vector<BYTE> buf(need);
  std::vector<std::string> out;
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, buf.data(), need, &need, &count)) return out;
  for (DWORD i = 0; i < count; ++i) out.push_back(reinterpret_cast<PRINTER_INFO_4A*>(buf.data())[i].pPrinterName);
  return out;
}

}  // namespace

class CupsSchedulerIntegration : public PrintRoot {};

TEST_F(CupsSchedulerIntegration, QueuesListedAfterFilePrintersAndByVekprint) {
  PRN_USE_TEST_CUPSD(cupsd);
  // The two file printers come first, then the scheduler's queues in its order.
  EXPECT_EQ(PrinterNames(), (std::vector<std::string>{"VEK PDF", "VEK PS", "vektest_a", "vektest_b"}));
  HANDLE h = 0;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("vektest_a"), &h, nullptr));
  DWORD need = 0;
  GetPrinterA(h, 2, nullptr, 0, &need);
  std::vector<BYTE> buf(need);
  ASSERT_TRUE(GetPrinterA(h, 2, buf.data(), need, &need));
  auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buf.data());
  // The port name is the queue's device URI.
  EXPECT_EQ(std::string(info->pPortName), "vekfile:" + cupsd->QueueFolder("vektest_a"));
  EXPECT_EQ(info->Status, 0u);
  ClosePrinter(h);

  progrun::Outcome list = progrun::Run("vekprint", {"list"}, root_, environ);
  ASSERT_EQ(list.code, 0) << list.err;
  EXPECT_NE(list.out.find("  vektest_a\tcups\tvekfile:"), std::string::npos) << list.out;
  EXPECT_EQ(list.err, "");
}

TEST_F(CupsSchedulerIntegration, OneJobPerPaperWithItsOptionsThenListedCompleted) {
  PRN_USE_TEST_CUPSD(cupsd);
  // The scheduler is shared by every test in the binary, so earlier jobs are counted and skipped.
  size_t before = cupsd->KeptJobs("vektest_a").size();
  // Papers 9 and 8 are A4 and A3; one job per paper is expected, so two new kept jobs.
  ASSERT_TRUE(PrintPapersTo("vektest_a", {9, 8}, "印刷テスト"));
  ASSERT_TRUE(WaitFor([&] { return cupsd->KeptJobs("vektest_a").size() == before + 2; }))
      << cupsd->ErrorLog();
  std::vector<int> kept = cupsd->KeptJobs("vektest_a");
  // Paired with the papers in order, which holds because KeptJobs sorts and new job ids are
  // larger.
  const char* media[2] = {"media=iso_a4_210x297mm", "media=iso_a3_297x420mm"};
  for (int i = 0; i < 2; ++i) {
    std::string base = cupsd->QueueFolder("vektest_a") + "/" + std::to_string(kept[before + i]);
    std::string pdf = Slurp(base + ".pdf"), text = Slurp(base + ".txt");
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(PrnTest_Pages(pdf), 1);
    EXPECT_NE(text.find(media[i]), std::string::npos) << text;
    // 4 is IPP's landscape.
    EXPECT_NE(text.find("orientation-requested=4"), std::string::npos) << text;
    EXPECT_NE(text.find(reinterpret_cast<const char*>(u8"title=印刷テスト")), std::string::npos) << text;
  }

  HANDLE h = 0;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("vektest_a"), &h, nullptr));
  // Completed jobs are listed only once this attribute is set.
  KeepPrintedJobs(h);
  std::vector<JobRow> jobs;
  ASSERT_TRUE(WaitFor([&] {
    jobs = Jobs(h);
    int done = 0;
    for (auto& j : jobs)
      for (int i = 0; i < 2; ++i)
        if (j.id == static_cast<DWORD>(kept[before + i]) && j.status == (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE) &&
            j.paper == (i == 0 ? 9 : 8))
          ++done;
    return done == 2;
  })) << "completed jobs with their papers, once KEEPPRINTEDJOBS is set";
  ClosePrinter(h);
  progrun::Outcome listed = progrun::Run("vekprint", {"jobs", "vektest_a"}, root_, environ);
  ASSERT_EQ(listed.code, 0) << listed.err;
  // 0x1080 is JOB_STATUS_PRINTED (0x80) together with JOB_STATUS_COMPLETE (0x1000).
  EXPECT_NE(listed.out.find(std::to_string(kept[before]) + "\t0x1080\t" +
                            reinterpret_cast<const char*>(u8"印刷テスト")),
            std::string::npos)
      << listed.out;
}

TEST_F(CupsSchedulerIntegration, RefusedDocumentFailsEndDocAndIsKeptUnsent) {
  PRN_USE_TEST_CUPSD(cupsd);
  std::string why;
  // The queue rejects jobs, so EndDoc must fail; it accepts again before the checks below, so
  // later tests find it open.
  ASSERT_TRUE(cupsd->SetAccepting("vektest_b", false, &why)) << why;
  DWORD error = 0;
  EXPECT_FALSE(PrintPapersTo("vektest_b", {9}, "refused", &error));
  EXPECT_NE(error, 0u);
  ASSERT_TRUE(cupsd->SetAccepting("vektest_b", true, &why)) << why;
  std::vector<fs::path> kept;
  if (fs::exists(root_ + "/print/unsent"))
    for (auto& e : fs::directory_iterator(root_ + "/print/unsent")) kept.push_back(e.path());
  // Exactly one document was kept under the test root instead of being sent.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(Slurp(kept[0]).rfind("%PDF", 0), 0u);
  EXPECT_TRUE(cupsd->KeptJobs("vektest_b").empty());
}

TEST_F(CupsSchedulerIntegration, PausedQueueJobsPendingHeldReleasedCancelled) {
  PRN_USE_TEST_CUPSD(cupsd);
  std::string why;
  // A queue of its own, so that the job listing holds only this test's two jobs.
  ASSERT_TRUE(cupsd->AddQueue("vektest_jobs", &why)) << why;
  HANDLE h = 0;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("vektest_jobs"), &h, nullptr));
  // Paused, so both jobs stay pending and can be held and cancelled.
  ASSERT_TRUE(SetPrinterA(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
  ASSERT_TRUE(PrintPapersTo("vektest_jobs", {9}, "released"));
  ASSERT_TRUE(PrintPapersTo("vektest_jobs", {8}, "cancelled"));
  std::vector<JobRow> jobs = Jobs(h);
  ASSERT_EQ(jobs.size(), 2u);
  for (auto& j : jobs) EXPECT_EQ(j.status, 0u) << "a paused queue's job is pending, never printing";
  EXPECT_EQ(jobs[0].document, "released");
  EXPECT_EQ(jobs[0].user, cupsUser());
  DWORD released = jobs[0].id, cancelled = jobs[1].id;

  ASSERT_TRUE(SetJobA(h, released, 0, nullptr, JOB_CONTROL_PAUSE));
  ASSERT_TRUE(SetJobA(h, cancelled, 0, nullptr, JOB_CONTROL_CANCEL));
  jobs = Jobs(h);
  // The cancelled job is hidden until KEEPPRINTEDJOBS is set.
  ASSERT_EQ(jobs.size(), 1u) << "finished jobs only with KEEPPRINTEDJOBS";
  EXPECT_EQ(jobs[0].status, DWORD{JOB_STATUS_PAUSED});
  KeepPrintedJobs(h);
  jobs = Jobs(h);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].status, DWORD{JOB_STATUS_DELETED});

  ASSERT_TRUE(SetJobA(h, released, 0, nullptr, JOB_CONTROL_RESUME));
  EXPECT_EQ(Jobs(h)[0].status, 0u);
  ASSERT_TRUE(SetPrinterA(h, 0, nullptr, PRINTER_CONTROL_RESUME));
  ASSERT_TRUE(WaitFor([&] { return !cupsd->KeptJobs("vektest_jobs").empty(); })) << cupsd->ErrorLog();
  // A grace period, so that a cancelled job printed by mistake would show up in the check below.
  SleepMs(300);
  EXPECT_EQ(cupsd->KeptJobs("vektest_jobs"), std::vector<int>{static_cast<int>(released)});
  // An unknown job id must fail and set an error.
  EXPECT_FALSE(SetJobA(h, 99999, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_NE(GetLastError(), 0u);
  ClosePrinter(h);
}

TEST_F(CupsSchedulerIntegration, QueueAddedBringsAWatchingWindowDevicesWithinFiveSeconds) {
  PRN_USE_TEST_CUPSD(cupsd);
  HWND hwnd = PrnTest_SettingsWindow();
  ASSERT_NE(hwnd, 0u);
  ASSERT_TRUE(PrnSys_WatchDevices(hwnd));
  std::string why;
  ASSERT_TRUE(cupsd->AddQueue("vektest_added", &why)) << why;
  timespec a{}, b{};
  clock_gettime(CLOCK_MONOTONIC, &a);
  std::vector<std::string> heard = PrnTest_SettingsHeard(6000);
  clock_gettime(CLOCK_MONOTONIC, &b);
  EXPECT_EQ(heard, std::vector<std::string>{"devices"});
  // Whole seconds only, which is coarse but enough for a five-second bound.
  EXPECT_LT(b.tv_sec - a.tv_sec, 5);
  PrnSys_UnwatchDevices(hwnd);
  DestroyWindow(hwnd);
}

// A stopped scheduler takes connections and answers none. A caller that
// waits gives up at the exchange's deadline with no queues; a thread that
// never waits keeps the queues listed last at once; answering again, the
// scheduler's queues are back.
TEST_F(CupsSchedulerIntegration, AStoppedSchedulerHoldsNoCaller) {
  PRN_USE_TEST_CUPSD(cupsd);
  // Restore resumes the scheduler and sets the deadline back to 0 even when an ASSERT ends the
  // test early.
  Prn_SetCupsDeadlineMs(500);
  struct Restore {
    PrnTestCupsd* cupsd;
    ~Restore() {
      cupsd->Resume();
      Prn_SetCupsDeadlineMs(0);
    }
  } restore{cupsd};
  auto has_queue = [](const std::vector<PrnPrinter>& printers) {
    for (const PrnPrinter& p : printers)
      if (p.name == "vektest_a") return true;
    return false;
  };
  auto seconds_since = [](const timespec& a) {
    timespec b{};
    clock_gettime(CLOCK_MONOTONIC, &b);
    return static_cast<double>(b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9;
  };
  ASSERT_TRUE(has_queue(Prn_Printers()));
  std::vector<PrnPrinter> held;
  PrnAnswerState state = PrnAnswerState::kNotAsked;
  // Starts out of range, so a check against a thread that never ran fails.
  double held_seconds = 99;
  // Each call runs a new thread and joins it, so held, state and held_seconds are written before
  // they are read here.
  auto never_waits = [&] {
    std::thread dialog([&] {
      Prn_NeverWaitOnThisThread();
      timespec a{};
      clock_gettime(CLOCK_MONOTONIC, &a);
      held = Prn_Printers();
      state = Prn_PrintSystemState();
      held_seconds = seconds_since(a);
    });
    dialog.join();
  };
  never_waits();  // the listing it holds has the queues
  // Waits until the never-waiting thread reports the scheduler answering, with the queue listed.
  ASSERT_TRUE(WaitFor([&] {
    never_waits();
    return state == PrnAnswerState::kAnswering && has_queue(held);
  }));

  ASSERT_TRUE(cupsd->Pause());
  timespec a{};
  clock_gettime(CLOCK_MONOTONIC, &a);
  // This thread waits, hits the 500 ms deadline and gets no queues.
  EXPECT_FALSE(has_queue(Prn_Printers()));
  EXPECT_LT(seconds_since(a), 5.0) << "the exchange's deadline is 0.5 s";
  never_waits();
  // The never-waiting thread returns at once with the queues it listed last.
  EXPECT_TRUE(has_queue(held));
  EXPECT_LT(held_seconds, 0.5);
  // The state becomes kNotAnswering only after some exchange has timed out.
  ASSERT_TRUE(WaitFor([&] {
    never_waits();
    return state == PrnAnswerState::kNotAnswering;
  }));
  EXPECT_TRUE(has_queue(held)) << "the queues known stay while it is silent";
  progrun::Outcome list = progrun::Run("vekprint", {"list"}, root_, environ);
  // vekprint, a separate process, reports the silent scheduler on its error stream.
  EXPECT_NE(list.err.find("CUPS: no scheduler"), std::string::npos) << list.err;

  ASSERT_TRUE(cupsd->Resume());
  // After SIGCONT the queues come back both for a waiting caller and for the never-waiting state.
  EXPECT_TRUE(WaitFor([&] { return has_queue(Prn_Printers()); }));
  EXPECT_TRUE(WaitFor([&] {
    never_waits();
    return state == PrnAnswerState::kAnswering;
  }));
}
