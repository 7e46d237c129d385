// The printer list, the spooler calls, printable areas and documents on
// file printers and on the fake queues; no CUPS scheduler answers here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_doc.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/ini.h"
#include "platform/print/held_temp.h"
#include "platform/print/page_caps.h"
#include "platform/print/tests/print_fixture.h"
#include "platform/print/winspool.h"

namespace fs = std::filesystem;

namespace {

// Calls EnumPrintersA twice: first with no buffer, only to learn the byte count in `need`, then
// with a buffer of that size. A failed second call gives an empty list. Level 2 reads
// PRINTER_INFO_2A records and any other level reads PRINTER_INFO_4A, taking only the name. The
// order is kept as enumerated, because the tests compare it exactly.
std::vector<std::string> Names(DWORD level) {
  DWORD need = 0, count = 0;
  // This sizing call's result is ignored; only `need` and `count` matter here.
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, level, nullptr, 0, &need, &count);
  std::vector<BYTE> buf(need);
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, level, buf.data(), need, &need, &count)) return {};
  std::vector<std::string> out;
  for (DWORD i = 0; i < count; ++i)
    out.push_back(level == 2 ? reinterpret_cast<PRINTER_INFO_2A*>(buf.data())[i].pPrinterName
                             : reinterpret_cast<PRINTER_INFO_4A*>(buf.data())[i].pPrinterName);
  return out;
}

// Lists only the entries directly inside `folder`. A missing folder gives an empty list instead of
// the exception directory_iterator would throw. The order is unspecified, so callers check counts
// and prefixes, or sort.
std::vector<fs::path> Files(const fs::path& folder) {
  std::vector<fs::path> out;
  if (fs::exists(folder))
    for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
  return out;
}

std::string Read(const fs::path& p) { return PrnTest_Read(p); }

// Prints pages of the given papers (DEVMODE paper codes) to a DC.
bool PrintPapers(HDC dc, const std::vector<short>& papers, const char* title = "テスト") {
  // Makes one document whose pages differ in paper: {9, 8} gives a two-page document of an A4 page
  // and then an A3 page, both landscape. Any failing step returns false at once without EndDoc,
  // leaving the document open on the DC.
  DOCINFOA doc{sizeof(DOCINFOA), title, nullptr, nullptr, 0};
  if (StartDocA(dc, &doc) <= 0) return false;
  for (short code : papers) {
    DEVMODEA dm;
    Prn_DevModeClear(&dm);
    // dmFields names just the two members set below, so the other members of the cleared DEVMODE
    // do not apply.
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    dm.dmPaperSize = code;
    dm.dmOrientation = 2;
    // ResetDCA must come before StartPage, so that each page starts on its own paper.
    if (!ResetDCA(dc, &dm) || StartPage(dc) <= 0) return false;
    Rectangle(dc, 10, 10, 200, 200);
    if (EndPage(dc) <= 0) return false;
  }
  return EndDoc(dc) > 0;
}

}  // namespace

class Printers : public PrintRoot {};

// With no scheduler, only the two file printers are listed, and that listing must not wait on the
// absent scheduler. Names of queues are refused by both OpenPrinterA and CreateDCA.
TEST_F(Printers, NoSchedulerListsFilePrintersQuicklyAndRefusesQueues) {
  timespec a{}, b{};
  clock_gettime(CLOCK_MONOTONIC, &a);
  EXPECT_EQ(Names(2), (std::vector<std::string>{"VEK PDF", "VEK PS"}));
  clock_gettime(CLOCK_MONOTONIC, &b);
  // Only whole seconds are compared, so this catches waits of about three seconds or more, not
  // small delays.
  EXPECT_LT(b.tv_sec - a.tv_sec, 3);
  HANDLE h = 0;
  EXPECT_FALSE(OpenPrinterA(const_cast<char*>("vektest_a"), &h, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  EXPECT_EQ(CreateDCA("WINSPOOL", "vektest_a", nullptr, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  // No scheduler at all is a print system that does not answer, as one
  // that is there and silent: no default comes of it, so a sheet meant for
  // its default queue goes to no file printer in its place.
  EXPECT_EQ(Prn_PrintSystemState(), PrnAnswerState::kNotAnswering);
  char name[64];
  DWORD size = sizeof name;
  EXPECT_FALSE(GetDefaultPrinterA(name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  // A file printer named the default needs no print system.
  WriteProfileString("windows", "device", "VEK PS,vekprint,FILE:");
  size = sizeof name;
  ASSERT_TRUE(GetDefaultPrinterA(name, &size));
  EXPECT_STREQ(name, "VEK PS");
}

// The fake answers but has no queues and there is no device entry, so the default falls to the
// first file printer, VEK PDF.
TEST_F(Printers, DefaultFromWinIniElseFirstFilePrinter) {
  UseFake();  // a print system that answers, with no queues
  char name[64];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetDefaultPrinterA(name, &size));
  EXPECT_STREQ(name, "VEK PDF");
  WriteProfileString("windows", "device", "VEK PS,vekprint,FILE:");
  // A 3-byte buffer is too small. The call fails and writes back 7: six characters of "VEK PS"
  // plus the terminating null.
  size = 3;
  EXPECT_FALSE(GetDefaultPrinterA(name, &size));
  EXPECT_EQ(size, 7u);
  size = sizeof name;
  ASSERT_TRUE(GetDefaultPrinterA(name, &size));
  EXPECT_STREQ(name, "VEK PS");
}

// A default printer that cannot be reached now is no default: no other
// printer silently prints what was meant for it.
TEST_F(Printers, AnUnreachableDefaultIsAnErrorNeverAnotherPrinter) {
  UseFake();
  fake_->AddQueue("vektest_a", {"iso_a4_210x297mm"});
  fake_->SetDefault("vektest_a");
  char name[64];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetDefaultPrinterA(name, &size));
  EXPECT_STREQ(name, "vektest_a");
  // The device entry now names the queue too, so both sources agree on vektest_a.
  WriteProfileString("windows", "device", "vektest_a,vekprint,vektest_a");
  size = sizeof name;
  ASSERT_TRUE(GetDefaultPrinterA(name, &size));
  EXPECT_STREQ(name, "vektest_a");

  fake_->RemoveQueue("vektest_a");  // its print system no longer answers for it
  size = sizeof name;
  // The device entry still names vektest_a, which is now gone. The call fails with
  // ERROR_INVALID_PRINTER_NAME rather than falling back to VEK PDF.
  EXPECT_FALSE(GetDefaultPrinterA(name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  WriteProfileString("windows", "device", nullptr);  // the print system's own default, gone too
  size = sizeof name;
  EXPECT_FALSE(GetDefaultPrinterA(name, &size));
  // With no device entry and no queue default, no name is given at all, not the first file
  // printer.
  EXPECT_EQ(Prn_DefaultPrinterName(), std::nullopt);
  // A device entry naming a printer that exists nowhere also gives no default.
  WriteProfileString("windows", "device", "GONE,vekprint,FILE:");
  EXPECT_EQ(Prn_DefaultPrinterName(), std::nullopt);
}

// A queue named like a file printer is listed once, and the handle opened by that name acts as the
// file printer. It cannot be paused (ERROR_NOT_SUPPORTED) or moved to an unknown port
// (ERROR_UNKNOWN_PORT).
TEST_F(Printers, FilePrinterHidesQueueOfItsNameAndQueuesFollow) {
  UseFake();
  fake_->AddQueue("vektest_a", {"iso_a4_210x297mm", "iso_a3_297x420mm"});
  fake_->AddQueue("VEK PDF", {"iso_a4_210x297mm"});
  // Level 4 here, so the PRINTER_INFO_4A branch of Names is exercised.
  EXPECT_EQ(Names(4), (std::vector<std::string>{"VEK PDF", "VEK PS", "vektest_a"}));
  HANDLE h = 0;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("VEK PDF"), &h, nullptr));
  EXPECT_FALSE(SetPrinterA(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  PRINTER_INFO_2A info{};
  info.pPortName = const_cast<char*>("LPT9:");
  // Level 2 with only pPortName set asks for a port change.
  EXPECT_FALSE(SetPrinterA(h, 2, reinterpret_cast<BYTE*>(&info), 0));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
  ClosePrinter(h);
}

// DC_PAPERS with no output buffer returns the count, 4.
TEST_F(Printers, PapersCodesAndPrintableAreasAgree) {
  EXPECT_EQ(DeviceCapabilitiesA("VEK PDF", nullptr, DC_PAPERS, nullptr, nullptr), 4);
  std::vector<WORD> codes(4);
  DeviceCapabilitiesA("VEK PDF", nullptr, DC_PAPERS, reinterpret_cast<char*>(codes.data()), nullptr);
  // DEVMODE paper codes: A4 is 9, A3 is 8, B4 (JIS) is 12 and Letter is 1.
  EXPECT_EQ(codes, (std::vector<WORD>{9, 8, 12, 1}));
  // DC_PAPERSIZE writes one x,y pair per paper in 0.1 mm, so four papers fill eight int32 values.
  // A4 is 2100 x 2970.
  std::vector<int32_t> sizes(8);
  DeviceCapabilitiesA("VEK PDF", nullptr, DC_PAPERSIZE, reinterpret_cast<char*>(sizes.data()), nullptr);
  EXPECT_EQ(sizes[0], 2100);
  EXPECT_EQ(sizes[1], 2970);
  // DC_PAPERNAMES writes fixed 64-character slots; the third paper's name starts at offset 2 * 64.
  std::vector<char> names(4 * 64);
  DeviceCapabilitiesA("VEK PDF", nullptr, DC_PAPERNAMES, names.data(), nullptr);
  EXPECT_STREQ(names.data() + 2 * 64, "B4 (JIS)");

  PrnPageCaps caps;
  // Queried with 2, the caps must match a DC created with dmOrientation 2 (landscape), as the
  // checks below compare.
  ASSERT_EQ(PrnCaps_Query("VEK PDF", 2, &caps), 0);
  HDC ic = CreateICA("WINSPOOL", "VEK PDF", nullptr, nullptr);
  ASSERT_NE(ic, 0u);
  DEVMODEA land;
  Prn_DevModeClear(&land);
  land.dmFields = DM_ORIENTATION;
  land.dmOrientation = 2;
  HDC dc = CreateDCA("WINSPOOL", "VEK PDF", nullptr, &land);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), caps.physical_width);
  // 297 mm / 25.4 * 600 = 7015.7, rounded to 7016.
  EXPECT_EQ(caps.physical_width, 7016);  // A4 landscape at 600 dpi
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), caps.printable_width);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), caps.physical_offset_x);
  // 5 / 25.4 * 600 = 118.1, rounded to 118.
  EXPECT_EQ(caps.physical_offset_x, 118);  // 5 mm
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
  // 210 mm / 25.4 * 600 = 4960.6, rounded to 4961.
  EXPECT_EQ(GetDeviceCaps(ic, PHYSICALWIDTH), 4961);  // portrait by default
  // The printable width is 4961 - 2 * 118 = 4725 px, which is 4725 / 600 * 25.4 = 200.03 mm,
  // reported as 200.
  EXPECT_EQ(GetDeviceCaps(ic, HORZSIZE), 200);
  DeleteDC(ic);
  DeleteDC(dc);
}

// Both papers go into a single PDF. The file name starts with the title, with ':' and '/' turned
// into '_', and ends in "_1.pdf".
TEST_F(Printers, FilePrinterWritesOneWholeDocumentOfAllPapers) {
  HDC dc = CreateDCA("WINSPOOL", "VEK PDF", nullptr, nullptr);
  ASSERT_NE(dc, 0u);
  ASSERT_TRUE(PrintPapers(dc, {9, 8}, "図面:A/B"));
  DeleteDC(dc);
  auto files = Files(root_ + "/print/pdf");
  ASSERT_EQ(files.size(), 1u);
  std::string name = files[0].filename().string();
  EXPECT_EQ(name.rfind(reinterpret_cast<const char*>(u8"図面_A_B_"), 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 6), "_1.pdf");
  EXPECT_EQ(PrnTest_Pages(Read(files[0])), 2);

  // Aborted: nothing, not even the temporary file.
  dc = CreateDCA("WINSPOOL", "VEK PS", nullptr, nullptr);
  DOCINFOA doc{sizeof(DOCINFOA), "x", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &doc), 0);
  StartPage(dc);
  AbortDoc(dc);
  DeleteDC(dc);
  // AbortDoc after StartPage must leave print/ps empty, with no temporary file either.
  EXPECT_TRUE(Files(root_ + "/print/ps").empty());

  // lpszOutput names the file.
  dc = CreateDCA("WINSPOOL", "VEK PS", nullptr, nullptr);
  // The test expects the file named C:\out\x.ps at root_/out/x.ps, and it creates that folder
  // first.
  DOCINFOA to{sizeof(DOCINFOA), "x", "C:\\out\\x.ps", nullptr, 0};
  fs::create_directories(root_ + "/out");
  ASSERT_GT(StartDocA(dc, &to), 0);
  StartPage(dc);
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_EQ(Read(root_ + "/out/x.ps").rfind("%!PS", 0), 0u);
}

// Documents of one title printed side by side in one second each get a file
// of their own, owner-only whatever the umask, and the explicit output's
// temporary file is owner-only too.
TEST_F(Printers, ConcurrentDocumentsOfOneTitleNeverShareAFile) {
  // A umask of 0 means any owner-only mode found later must come from the printer code, not from
  // the mask.
  const mode_t old_mask = ::umask(0);
  std::vector<HDC> dcs;
  // All three documents are started before any page, so they share a title and are open together.
  for (int i = 0; i < 3; ++i) {
    HDC dc = CreateDCA("WINSPOOL", "VEK PDF", nullptr, nullptr);
    ASSERT_NE(dc, 0u);
    DOCINFOA doc{sizeof(DOCINFOA), "same", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    dcs.push_back(dc);
  }
  // Each document gets as many pages as its place, all open at once.
  for (size_t i = 0; i < dcs.size(); ++i)
    for (size_t page = 0; page <= i; ++page) {
      ASSERT_GT(StartPage(dcs[i]), 0);
      Rectangle(dcs[i], 10, 10, 200, 200);
      ASSERT_GT(EndPage(dcs[i]), 0);
    }
  // All documents stay open until every page has been drawn.
  for (HDC dc : dcs) {
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
  }
  HDC dc = CreateDCA("WINSPOOL", "VEK PS", nullptr, nullptr);
  DOCINFOA to{sizeof(DOCINFOA), "x", "C:\\out\\x.ps", nullptr, 0};
  fs::create_directories(root_ + "/out");
  ASSERT_GT(StartDocA(dc, &to), 0);
  StartPage(dc);
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  ::umask(old_mask);

  std::vector<int> pages;
  for (const fs::path& file : Files(root_ + "/print/pdf")) {
    EXPECT_EQ(file.filename().string().rfind("same_", 0), 0u) << file;
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << file;
    pages.push_back(PrnTest_Pages(Read(file)));
  }
  std::sort(pages.begin(), pages.end());
  // Document i got i + 1 pages, so the sorted counts 1, 2, 3 show that no two documents went into
  // one file.
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(fs::status(root_ + "/out/x.ps").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// A temporary file whose writer was killed (nobody holds it) goes when the
// next document starts in its folder. One a live print holds stays, and so
// do a link, and files beside an explicit output that are not its own.
TEST_F(Printers, TemporaryFilesOfKilledPrintsGoWhenTheNextDocumentStarts) {
  // In `gone` are an unheld temporary file in the PDF folder and two temporary files named after
  // the explicit output x.ps. In `kept` are a temporary file held open, a symlink, and files
  // beside the output that belong to no x.ps output.
  const std::string pdf = root_ + "/print/pdf", out = root_ + "/out";
  fs::create_directories(pdf);
  fs::create_directories(out);
  auto touch = [](const std::string& path) { std::ofstream(path, std::ios::binary).flush(); };
  const std::vector<std::string> gone = {pdf + "/.killed_20261214-101010_1.pdf.tmp", out + "/.x.ps.tmp",
                                         out + "/.x.ps.2.tmp"};
  const std::vector<std::string> kept = {pdf + "/.writing_20261214-101010_1.pdf.tmp", pdf + "/.link.pdf.tmp",
                                         out + "/.notes.tmp", out + "/.x.ps.old.tmp", out + "/.y.ps.tmp"};
  for (const std::string& path : gone) touch(path);
  const int held = Prn_CreateHeldTemp(kept[0]);
  ASSERT_GE(held, 0);
  // The link points at a file that is itself to be removed, so after the cleanup it dangles.
  fs::create_symlink(gone[0], kept[1]);
  for (size_t i = 2; i < kept.size(); ++i) touch(kept[i]);

  // The cleanup of each folder happens when a document starts there: the PDF document clears
  // print/pdf, and the x.ps output clears out/.
  HDC dc = CreateDCA("WINSPOOL", "VEK PDF", nullptr, nullptr);
  ASSERT_TRUE(PrintPapers(dc, {9}, "next"));
  DeleteDC(dc);
  dc = CreateDCA("WINSPOOL", "VEK PS", nullptr, nullptr);
  DOCINFOA to{sizeof(DOCINFOA), "x", "C:\\out\\x.ps", nullptr, 0};
  ASSERT_GT(StartDocA(dc, &to), 0);
  StartPage(dc);
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);

  // symlink_status checks the link itself, so a dangling link still counts as existing.
  for (const std::string& path : gone) EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
  for (const std::string& path : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
  EXPECT_EQ(Read(out + "/x.ps").rfind("%!PS", 0), 0u);
  // Once its writer lets go, the file is an abandoned one like the rest.
  Prn_ReleaseHeldTemp(held);
  // After release, exactly one file goes, the formerly held one; the link is still left.
  EXPECT_EQ(Prn_RemoveAbandonedTemps(pdf), 1);
  EXPECT_FALSE(fs::exists(kept[0]));
  EXPECT_TRUE(fs::is_symlink(kept[1]));
}

// Consecutive pages of the same paper make one job. A4, A4, A3 gives two jobs, of 2 and 1 pages.
TEST_F(Printers, QueueGetsOneJobPerPaperRunWithOptions) {
  UseFake();
  fake_->AddQueue("vektest_a", {"iso_a4_210x297mm", "iso_a3_297x420mm"});
  HDC dc = CreateDCA("WINSPOOL", "vektest_a", nullptr, nullptr);
  ASSERT_NE(dc, 0u);
  ASSERT_TRUE(PrintPapers(dc, {9, 9, 8}));
  DeleteDC(dc);
  auto docs = fake_->Documents();
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(PrnTest_Pages(docs[0].data), 2);
  EXPECT_EQ(PrnTest_Pages(docs[1].data), 1);
  // Returns an empty string when the key is absent, so a missing option fails the comparisons.
  auto option = [](const PrnFakeQueues::Document& d, const std::string& key) {
    for (auto& [k, v] : d.options)
      if (k == key) return v;
    return std::string();
  };
  EXPECT_EQ(option(docs[0], "media"), "iso_a4_210x297mm");
  EXPECT_EQ(option(docs[1], "media"), "iso_a3_297x420mm");
  // "4" is the IPP value for landscape, which PrintPapers always sets.
  EXPECT_EQ(option(docs[0], "orientation-requested"), "4");
  EXPECT_EQ(option(docs[0], "copies"), "1");
}

TEST_F(Printers, RefusedDocumentFailsEndDocAndIsKeptUnsent) {
  UseFake();
  fake_->AddQueue("vektest_a", {"iso_a4_210x297mm"});
  // The fake rejects every document to this queue with ERROR_ACCESS_DENIED.
  fake_->Refuse("vektest_a", ERROR_ACCESS_DENIED);
  HDC dc = CreateDCA("WINSPOOL", "vektest_a", nullptr, nullptr);
  DOCINFOA doc{sizeof(DOCINFOA), "refused", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &doc), 0);
  StartPage(dc);
  EndPage(dc);
  // The refusal surfaces only at EndDoc, carrying the queue's error code.
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  DeleteDC(dc);
  // The refused document is kept as a PDF under print/unsent.
  auto kept = Files(root_ + "/print/unsent");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(Read(kept[0]).rfind("%PDF", 0), 0u);
}

// On a paused queue, two one-page A3 documents become two jobs. The test assumes their ids are 1
// and 2.
TEST_F(Printers, JobsOfAPausedQueueHeldReleasedCancelled) {
  UseFake();
  fake_->AddQueue("vektest_a", {"iso_a4_210x297mm", "iso_a3_297x420mm"});
  HANDLE h = 0;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("vektest_a"), &h, nullptr));
  ASSERT_TRUE(SetPrinterA(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
  for (int i = 0; i < 2; ++i) {
    HDC dc = CreateDCA("WINSPOOL", "vektest_a", nullptr, nullptr);
    ASSERT_TRUE(PrintPapers(dc, {8}));
    DeleteDC(dc);
  }
  // Sizes with a first EnumJobsA call, then reads each job's status and paper code.
  auto status = [&] {
    DWORD need = 0, count = 0;
    EnumJobsA(h, 0, 100, 2, nullptr, 0, &need, &count);
    std::vector<BYTE> buf(need + 1);
    EXPECT_TRUE(EnumJobsA(h, 0, 100, 2, buf.data(), static_cast<DWORD>(buf.size()), &need, &count));
    std::vector<std::pair<DWORD, short>> out;
    for (DWORD i = 0; i < count; ++i) {
      auto& j = reinterpret_cast<JOB_INFO_2A*>(buf.data())[i];
      out.emplace_back(j.Status, j.pDevMode->dmPaperSize);
    }
    return out;
  };
  auto jobs = status();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0], std::make_pair(DWORD{0}, short{8})) << "pending, never printing, on a paused queue";
  // Job 1 is paused and job 2 cancelled.
  ASSERT_TRUE(SetJobA(h, 1, 0, nullptr, JOB_CONTROL_PAUSE));
  ASSERT_TRUE(SetJobA(h, 2, 0, nullptr, JOB_CONTROL_CANCEL));
  jobs = status();
  // A cancelled job is hidden unless the printer keeps printed jobs.
  ASSERT_EQ(jobs.size(), 1u) << "finished jobs only with KEEPPRINTEDJOBS";
  EXPECT_EQ(jobs[0].first, DWORD{JOB_STATUS_PAUSED});
  PRINTER_INFO_2A info{};
  info.Attributes = PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  // Setting the attribute at level 2 brings the cancelled job back into the list, marked deleted.
  ASSERT_TRUE(SetPrinterA(h, 2, reinterpret_cast<BYTE*>(&info), 0));
  jobs = status();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].first, DWORD{JOB_STATUS_DELETED});
  // Resuming job 1 returns its status to 0, pending.
  ASSERT_TRUE(SetJobA(h, 1, 0, nullptr, JOB_CONTROL_RESUME));
  EXPECT_EQ(status()[0].first, 0u);
  ClosePrinter(h);
}
