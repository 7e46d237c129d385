// Page counts of real documents in a fresh suite root: a drawing, a PDF
// through the page-count module and a text through the FTF engine's page
// script, numbered on across the list.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/dbgprt/tests/test_monitor.h"
#include "docprint/mkpdfcli/cli_page_count.h"
#include "docprint/mkpdfcli/cli_run.h"
#include "maker/pagecount/page_count.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/user/msgbox.h"
#include "toolframe/tests/program_root_test.h"

extern char** environ;

// Named: the folder's test files are compiled as one unit.
namespace mkpdfcli_count {

std::vector<int> g_numbers;

std::string g_pdf;

int32_t Init(MKPDF_WINDOW, const char* pdf, const char*) {
  g_pdf = pdf;
  return 1;
}
int32_t PageNoSet(int32_t, int32_t) { return 1; }
int32_t Page2(const char*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t number) {
  g_numbers.push_back(number);
  return 1;
}
// The PDF put in place as the library puts it: the client checks that one was made.
int32_t Fini(int32_t abandon, int32_t) {
  if (!abandon) std::ofstream(g_pdf, std::ios::binary) << "%PDF-1.4\n";
  return 1;
}

class MkPdfCliIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tftest::MakeProgramRoot("mkpdfcli-count", "r", &dir_));
    ASSERT_EQ(progrun::Run("vekdb", {"sample", dir_}, dir_, environ).code, 0);
    ASSERT_EQ(progrun::Run("vekqdml", {"sample", dir_}, dir_, environ).code, 0);
    VekPageCount_Register();
  }
  void TearDown() override {
    unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
    // The drawing manager a run started may still be writing into the run
    // folder as it ends: what it leaves stays in /tmp, and the test stands.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  progrun::Outcome RunRecorded(const std::vector<std::string>& args);
  std::string CallsOfARun(const std::string& keys, const std::vector<std::string>& files);
  std::string dir_;
};

TEST_F(MkPdfCliIntegration, DrawingPdfAndTextNumberedOneThreeFour) {
  const std::string four = DOCPRINT_TESTDATA "/four.txt";
  EXPECT_EQ(MkPdfCli_PageCount(dir_ + "/two.pdf"), 2);
  EXPECT_EQ(MkPdfCli_PageCount(dir_ + "/KINDS.DRW"), 1);
  EXPECT_EQ(MkPdfCli_PageCount(four), 4);
  EXPECT_EQ(MkPdfCli_PageCount(dir_ + "/three.tif"), 3);
  EXPECT_EQ(MkPdfCli_PageCount(dir_ + "/text.qdf"), 1);  // a kind nobody counts

  // A text line that reads like a framing word adds no page, and a line of
  // 300 "#" loses nothing on its way (its FTF lines count no page either).
  std::ofstream(dir_ + "/framing.txt", std::ios::binary)
      << "DRVVKPRN_END\r\nDRVVKPRN_PAGE_CHANGE\r\n" << std::string(300, '#') << "\r\n";
  EXPECT_EQ(MkPdfCli_PageCount(dir_ + "/framing.txt"), 1);

  std::string ppt = dir_ + "/cli.pdf";
  ppt.resize(520, '\0');
  std::ofstream(dir_ + "/cli.ppt", std::ios::binary) << ppt;
  std::ofstream(dir_ + "/cli.prm") << "PAPERSIZEID=2\nPAPERSIZENO=4\nPAPERDIR=1\nPAGENUM=1\nPPTFILE=" << dir_
                                   << "/cli.ppt\nFILES\n" << dir_ << "/two.pdf\n" << dir_ << "/KINDS.DRW\n" << four << "\n";
  const MkPdfCliApi recorder{&Init, &PageNoSet, &Page2, &Fini};
  EXPECT_EQ(MkPdfCli_Run((dir_ + "/cli.prm").c_str(), recorder), kMkPdfCliDone);
  EXPECT_EQ(g_numbers, (std::vector<int>{1, 3, 4}));
}

// mkpdfcli with the recording library of the soname put first: each call
// it makes goes to calls.txt.
progrun::Outcome MkPdfCliIntegration::RunRecorded(const std::vector<std::string>& args) {
  std::vector<std::string> env_text = {"LD_LIBRARY_PATH=" + Kernel_ProgramFolder() + "/recording",
                                       "MKPDF_RECORD=" + dir_ + "/calls.txt"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0) env_text.push_back(*e);
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  return progrun::Run("mkpdfcli", args, dir_, env.data());
}

// The calls a run made that exited 0: A4 upright, PDF cli.pdf, the keys
// before FILES, each of `files` a line after it.
std::string MkPdfCliIntegration::CallsOfARun(const std::string& keys, const std::vector<std::string>& files) {
  std::string ppt = dir_ + "/cli.pdf";
  ppt.resize(520, '\0');
  std::ofstream(dir_ + "/cli.ppt", std::ios::binary) << ppt;
  std::string params = "PAPERSIZEID=2\nPAPERSIZENO=4\nPAPERDIR=1\n" + keys + "PPTFILE=" + dir_ + "/cli.ppt\nFILES\n";
  for (const std::string& f : files) params += f + "\n";
  std::ofstream(dir_ + "/cli.prm") << params;
  const progrun::Outcome run = RunRecorded({dir_ + "/cli.prm"});
  EXPECT_EQ(run.code, 0) << run.err;
  return progrun::ReadFile(dir_ + "/calls.txt");
}

// The program as built, with a recording library of the soname put first
// through LD_LIBRARY_PATH (its RUNPATH comes after): the calls, their order
// and arguments, page numbers running on across the documents.
TEST_F(MkPdfCliIntegration, CallsReachALibraryOfTheSonamePutFirst) {
  const std::string four = DOCPRINT_TESTDATA "/four.txt";
  EXPECT_EQ(CallsOfARun("PAGENUM=1\nYOHAKU=-3\n", {dir_ + "/two.pdf", dir_ + "/KINDS.DRW", four}),
            "Init 0 " + dir_ + "/cli.pdf (null)\n"
            "PageNoSet 2 2\n"
            "Page2 " + dir_ + "/two.pdf 0 0 210 297 1 -3 -3 1\n"
            "Page2 " + dir_ + "/KINDS.DRW 0 0 210 297 1 -3 -3 3\n"
            "Page2 " + four + " 0 0 210 297 1 -3 -3 4\n"
            "Fini 0 0\n");
  // The recording library's PDF, not one the suite's library made.
  EXPECT_EQ(progrun::ReadFile(dir_ + "/cli.pdf"), "%PDF-1.4\n") << "the suite's library ran instead";
}

// Through the program as well: after FILES every line is a document, a key
// line included (read as a key it would change the margin of every page),
// and a negative margin reaches the library as it stands.
TEST_F(MkPdfCliIntegration, AKeyLineAfterFilesIsADocumentAndANegativeMarginPasses) {
  EXPECT_EQ(CallsOfARun("YOHAKU=-7\n", {dir_ + "/two.pdf", "YOHAKU=5", dir_ + "/KINDS.DRW"}),
            "Init 0 " + dir_ + "/cli.pdf (null)\n"
            "PageNoSet 2 2\n"
            "Page2 " + dir_ + "/two.pdf 0 0 210 297 1 -3 -7 0\n"
            "Page2 YOHAKU=5 0 0 210 297 1 -3 -7 0\n"
            "Page2 " + dir_ + "/KINDS.DRW 0 0 210 297 1 -3 -7 0\n"
            "Fini 0 0\n");
}

// Refusals as the program's exit codes: nothing reaches the library, and
// from the parameter file on the log copy is kept.
TEST_F(MkPdfCliIntegration, RefusalsExitWithTheirCodesBeforeAnyCall) {
  std::string ppt = dir_ + "/cli.pdf";
  ppt.resize(520, '\0');
  std::ofstream(dir_ + "/cli.ppt", std::ios::binary) << ppt;
  const std::string head = "PAPERSIZEID=2\nPAPERSIZENO=4\nPAPERDIR=1\nPPTFILE=" + dir_ + "/cli.ppt\nFILES\n";
  const std::string log = dir_ + "/r/tmp/system/MakePDF.LOG";
  const struct {
    const char* name;
    std::string params;  // empty: no argument; "-": a file that does not exist
    int code;
  } cases[] = {
      {"no argument", "", 100},
      {"no parameter file", "-", 101},
      {"kind 2 number 7", "PAPERSIZEID=2\nPAPERSIZENO=7\nPAPERDIR=1\nPPTFILE=" + dir_ + "/cli.ppt\nFILES\n" + dir_ +
                              "/two.pdf\n",
       101},
      {"no property file", "PAPERSIZEID=2\nPAPERSIZENO=4\nPAPERDIR=1\nPPTFILE=" + dir_ + "/none.ppt\nFILES\n" + dir_ +
                               "/two.pdf\n",
       101},
      {"an empty list", head, 101},
      {"a 300-byte path", head + "/" + std::string(299, 'x') + "\n", 101},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir_ + "/calls.txt");
    std::filesystem::remove(log);
    std::vector<std::string> args;
    if (c.params == "-") args = {dir_ + "/missing.prm"};
    if (!c.params.empty() && c.params != "-") {
      std::ofstream(dir_ + "/bad.prm") << c.params;
      args = {dir_ + "/bad.prm"};
    }
    const progrun::Outcome run = RunRecorded(args);
    EXPECT_EQ(run.code, c.code) << c.name << ": " << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/calls.txt")) << c.name;
    if (c.params == "-") {
      // Its box, as the message layer writes it down (in UTF-8).
      const std::string box = reinterpret_cast<const char*>(u8"MessageBox caption=\"ＰＤＦ作成\" text=\"パラメータファイルが開けません。");
      EXPECT_NE(run.err.find(box + "\\n[" + dir_ + "/missing.prm]\""), std::string::npos) << run.err;
    }
    if (args.empty() || c.params == "-") continue;
    EXPECT_EQ(progrun::ReadFile(log), c.params) << c.name << ": the log copy is kept";
  }
}

// The whole road: the client, the library, the "T" engines, the output
// stage's book and the Distiller stand-in make one PDF of seven A4 pages.
TEST_F(MkPdfCliIntegration, ClientMakesOnePdfOfTheDocuments) {
  const std::string pdf = dir_ + "/cli.pdf";
  std::string ppt = pdf;
  ppt.resize(520, '\0');
  std::ofstream(dir_ + "/cli.ppt", std::ios::binary) << ppt;
  std::ofstream(dir_ + "/cli.prm") << "PAPERSIZEID=2\nPAPERSIZENO=4\nPAPERDIR=1\nPAGENUM=1\nPPTFILE=" << dir_
                                   << "/cli.ppt\nFILES\n" << dir_ << "/two.pdf\n" << dir_ << "/KINDS.DRW\n"
                                   << DOCPRINT_TESTDATA "/four.txt\n";
  auto run = progrun::Run("mkpdfcli", {dir_ + "/cli.prm"}, dir_, environ);
  ASSERT_EQ(run.code, 0) << run.err;
  const progrun::Outcome info = progrun::RunPath("/usr/bin/pdfinfo", "pdfinfo", {pdf}, dir_, environ);
  ASSERT_EQ(info.code, 0) << "pdfinfo (poppler-utils): " << info.err;
  const std::string out = info.out;
  EXPECT_NE(out.find("Pages:           7\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Page size:       595"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/r/tmp/system/MakePDF.LOG"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/r/print/pdf"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/r/print/ps"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/r/tmp/0/MAKEPDF"));

  // No argument: 100; a missing parameter file: 101 and its box; a paper
  // size number 7: 101 with the log kept.
  EXPECT_EQ(progrun::Run("mkpdfcli", {}, dir_, environ).code, 100);
  run = progrun::Run("mkpdfcli", {dir_ + "/none.prm"}, dir_, environ);
  EXPECT_EQ(run.code, 101);
  EXPECT_NE(run.err.find("cannot open the parameter file " + dir_ + "/none.prm"), std::string::npos) << run.err;
  std::ofstream(dir_ + "/bad.prm") << "PAPERSIZEID=2\nPAPERSIZENO=7\nPAPERDIR=1\nPPTFILE=" << dir_ << "/cli.ppt\nFILES\n"
                                   << dir_ << "/two.pdf\n";
  EXPECT_EQ(progrun::Run("mkpdfcli", {dir_ + "/bad.prm"}, dir_, environ).code, 101);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/r/tmp/system/MakePDF.LOG"));
}

// A PDF, a PNG the engines cannot print and a text: the PNG is refused by
// name before any page goes out, no PDF is made, and the log stays saying
// so, and the exit code is 102: no page of the PDF is lost with the PNG in
// silence behind an exit code of 0.
TEST_F(MkPdfCliIntegration, AnUnprintableDocumentIsNamedAndTheLogStays) {
  const std::string pdf = dir_ + "/png.pdf", png = dir_ + "/page.png";
  std::string ppt = pdf;
  ppt.resize(520, '\0');
  std::ofstream(dir_ + "/png.ppt", std::ios::binary) << ppt;
  std::ofstream(png, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8);
  std::ofstream(dir_ + "/png.prm") << "PAPERSIZEID=2\nPAPERSIZENO=4\nPAPERDIR=1\nPPTFILE=" << dir_
                                   << "/png.ppt\nFILES\n" << dir_ << "/two.pdf\n" << png << "\n"
                                   << DOCPRINT_TESTDATA "/four.txt\n";
  const progrun::Outcome run = progrun::Run("mkpdfcli", {dir_ + "/png.prm"}, dir_, environ);
  EXPECT_EQ(run.code, kMkPdfCliNoPdf) << run.err;
  EXPECT_NE(run.err.find("refused the document, so no PDF was made: " + png), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(pdf));
  std::ifstream log(dir_ + "/r/tmp/system/MakePDF.LOG", std::ios::binary);
  ASSERT_TRUE(log.good());
  const std::string kept((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(kept.find("\n// mkpdfcli: the PDF maker refused the document, so no PDF was made: " + png),
            std::string::npos)
      << kept;
  // Nothing of the half job stays behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/r/print/pdf"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/r/tmp/0/MAKEPDF"));
}

// Two clients at once: the second waits for the first job (they share the
// work folder), and both PDFs come out whole.
TEST_F(MkPdfCliIntegration, TwoClientsAtOnceEachMakeTheirPdf) {
  for (const char* job : {"a", "b"}) {
    const std::string folder = dir_ + "/" + job;
    std::filesystem::create_directories(folder);
    std::string ppt = folder + "/out.pdf";
    ppt.resize(520, '\0');
    std::ofstream(folder + "/out.ppt", std::ios::binary) << ppt;
    std::ofstream(folder + "/job.prm") << "PAPERSIZEID=2\nPAPERSIZENO=4\nPAPERDIR=1\nPPTFILE=" << folder
                                       << "/out.ppt\nFILES\n" << dir_ << "/two.pdf\n" << dir_ << "/three.tif\n";
  }
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  int codes[2] = {-1, -1};
  std::thread first([&] { codes[0] = progrun::Run("mkpdfcli", {dir_ + "/a/job.prm"}, dir_ + "/a", environ).code; });
  std::thread second([&] { codes[1] = progrun::Run("mkpdfcli", {dir_ + "/b/job.prm"}, dir_ + "/b", environ).code; });
  first.join();
  second.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(codes[i], 0);
    const std::string folder = dir_ + (i == 0 ? "/a" : "/b");
    const progrun::Outcome info = progrun::RunPath("/usr/bin/pdfinfo", "pdfinfo", {folder + "/out.pdf"}, folder, environ);
    ASSERT_EQ(info.code, 0) << folder << ": " << info.err;
    EXPECT_NE(info.out.find("Pages:           5\n"), std::string::npos) << folder;
  }
  // One job after the other: the traced Init and Fini of the two processes
  // do not interleave.
  EXPECT_TRUE(monitor.waitForText("MKPDF_Init: ", 2));
  EXPECT_TRUE(monitor.waitForText("MKPDF_Fini: ", 2));
  monitor.stop();
  std::vector<int32_t> order;
  std::string lines;
  for (const TestMonitor::Arrival& a : monitor.arrivals()) {
    if (a.text.rfind("MKPDF_Init: ", 0) != 0 && a.text.rfind("MKPDF_Fini: ", 0) != 0) continue;
    order.push_back(a.pid);
    lines += std::to_string(a.pid) + " " + a.text;
  }
  ASSERT_EQ(order.size(), 4u) << lines;
  EXPECT_EQ(order[0], order[1]) << lines;
  EXPECT_EQ(order[2], order[3]) << lines;
  EXPECT_NE(order[1], order[2]) << lines;
}

}  // namespace mkpdfcli_count
