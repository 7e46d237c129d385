// The client's run against a recording library: exit codes, boxes, the
// log copy, the calls in their order and running page numbers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "docprint/mkpdfcli/cli_run.h"
#include "maker/imagefile/sample_files.h"
#include "maker/pagecount/page_count.h"
#include "platform/kernel/files.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "platform/user/msgbox.h"
#include "toolframe/tests/scratch_root.h"

namespace {

// Each call the recorder got, as one line, in the order the run made them.
std::vector<std::string> g_calls;
// Each box as caption|text, with "|system" added when it is system-modal.
std::vector<std::string> g_boxes;
int32_t g_refuse_page = 0;  // the page2 call (from 1) that the library refuses
std::string g_made_pdf;     // the PDF an unabandoned Fini makes (empty: none)

// Quotes a string and shows null as null, so a missing options path differs from an empty one.
std::string Text(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }

int32_t Init(MKPDF_WINDOW w, const char* pdf, const char* options) {
  g_calls.push_back("Init " + std::to_string(w) + " " + Text(pdf) + " " + Text(options));
  return 1;
}
int32_t PageNoSet(int32_t v, int32_t h) {
  g_calls.push_back("PageNoSet " + std::to_string(v) + " " + std::to_string(h));
  return 1;
}
int32_t Page2(const char* doc, int32_t first, int32_t last, int32_t w, int32_t h, int32_t centring, int32_t scale,
              int32_t margin, int32_t number) {
  // Room for a 300-byte path and eight numbers; snprintf cuts anything longer.
  char line[600];
  std::snprintf(line, sizeof line, "Page2 %s %d %d %d %d %d %d %d %d", doc, first, last, w, h, centring, scale,
                margin, number);
  g_calls.push_back(line);
  // Init and PageNoSet come first, so size - 2 is this Page2's number from 1. The first Page2
  // makes the size 3, which gives 1.
  return static_cast<int32_t>(g_calls.size()) - 2 == g_refuse_page ? 0 : 1;
}
int32_t Fini(int32_t abandon, int32_t progress) {
  g_calls.push_back("Fini " + std::to_string(abandon) + " " + std::to_string(progress));
  // Made afresh and renamed into place whole, as the library puts a PDF in
  // place: a new file, never the earlier run's inode used again.
  if (!abandon && !g_made_pdf.empty()) {
    std::ofstream(g_made_pdf + ".new", std::ios::binary) << "%PDF-1.4\n";
    std::filesystem::rename(g_made_pdf + ".new", g_made_pdf);
  }
  return 1;
}
const MkPdfCliApi kRecorder{&Init, &PageNoSet, &Page2, &Fini};

// Stands in for the message box: it records the box and answers OK, so no run waits on a user.
int Answer(HWND, const char* text, const char* caption, UINT type) {
  g_boxes.push_back(std::string(caption) + "|" + text + ((type & MB_SYSTEMMODAL) ? "|system" : ""));
  return IDOK;
}

class MkPdfCliRun : public ::testing::Test {
 protected:
  // Set up once for the suite. The log path is built the way the run builds it: the temporary
  // folder followed by the log name.
  static void SetUpTestSuite() {
    // The log goes to the root's temporary folder.
    root_ = new tftest::ScratchRoot("mkpdfcli-run");
    dir_ = root_->dir();
    Ui_SetMsgBoxResponder(&Answer);
    char folder[MAX_PATH] = {};
    GetTempPath(sizeof folder, folder);
    log_ = std::string(folder) + kMkPdfCliLogName;
  }
  // Resets the records and removes any log left by an earlier test, so LogKept speaks only of this
  // run. job.ppt again names out.pdf with no options path.
  void SetUp() override {
    g_calls.clear();
    g_boxes.clear();
    g_refuse_page = 0;
    g_made_pdf = dir_ + "/out.pdf";
    DeleteFile(log_.c_str());
    std::string ppt = dir_ + "/out.pdf";
    ppt.resize(520, '\0');
    Write("job.ppt", ppt);
  }
  static std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    return dir_ + "/" + name;
  }
  // A valid A4 upright job with the property file, the extra keys before FILES and the given paths
  // after it.
  static std::string Params(const std::string& extra, const std::vector<std::string>& files) {
    std::string text = "PAPERSIZEID=2\nPAPERSIZENO=4\nPAPERDIR=1\nPPTFILE=" + dir_ + "/job.ppt\n" + extra + "FILES\n";
    for (const std::string& f : files) text += f + "\n";
    return Write("run.prm", text);
  }
  static void TearDownTestSuite() {
    Ui_SetMsgBoxResponder(nullptr);
    delete root_;
  }
  // The log path is in the program's form and is mapped to a native one; MayCreate lets a file
  // that is missing still map.
  static bool LogKept() { return std::filesystem::exists(*Kernel_MapPath(log_, PathMust::MayCreate)); }
  static std::string LogText() {
    std::ifstream in(*Kernel_MapPath(log_, PathMust::MayCreate), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static tftest::ScratchRoot* root_;
  static std::string dir_, log_;
};
tftest::ScratchRoot* MkPdfCliRun::root_ = nullptr;
std::string MkPdfCliRun::dir_, MkPdfCliRun::log_;

// CENTERID, SCALEID and YOHAKU reach every Page2 as centring, scale and margin, and PAGENO_UD and
// PAGENO_LCR reach PageNoSet. Without PAGENUM each page number is 0. A run that succeeds removes
// the log.
TEST_F(MkPdfCliRun, CallsInOrderAndTheLogRemoved) {
  const std::string prm = Params("CENTERID=2\nSCALEID=-1\nYOHAKU=-3\nPAGENO_UD=1\nPAGENO_LCR=3\n", {"/d/a.pdf", "/d/b.drw"});
  EXPECT_EQ(MkPdfCli_Run(prm.c_str(), kRecorder), kMkPdfCliDone);
  const std::vector<std::string> expected = {
      "Init 0 \"" + dir_ + "/out.pdf\" null",
      "PageNoSet 1 3",
      "Page2 /d/a.pdf 0 0 210 297 2 -1 -3 0",
      "Page2 /d/b.drw 0 0 210 297 2 -1 -3 0",
      "Fini 0 0",
  };
  EXPECT_EQ(g_calls, expected);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_FALSE(LogKept());
}

TEST_F(MkPdfCliRun, ARefusedDocumentStopsTheListAndAbandonsTheJob) {
  std::string ppt = dir_ + "/out.pdf";
  ppt.resize(260, '\0');
  // 260 bytes of PDF field, then an 18-byte options path padded with 242 NULs: 520 bytes in all.
  Write("job.ppt", ppt + "C:\\opts.joboptions" + std::string(242, '\0'));
  g_refuse_page = 2;
  const std::string prm = Params("", {"/d/1.pdf", "/d/2.pdf", "/d/3.pdf"});
  EXPECT_EQ(MkPdfCli_Run(prm.c_str(), kRecorder), kMkPdfCliNoPdf);
  // Init, PageNoSet, two Page2 and Fini: the third document is never sent once the second is
  // refused, and Fini 1 abandons the job.
  ASSERT_EQ(g_calls.size(), 5u);
  EXPECT_EQ(g_calls[0], "Init 0 \"" + dir_ + "/out.pdf\" \"C:\\opts.joboptions\"");
  EXPECT_EQ(g_calls[4], "Fini 1 0");
}

// Three cases: a refused document, a job whose pages all went but which made no new PDF, and a
// normal run that must leave neither log nor error text.
TEST_F(MkPdfCliRun, AJobThatMakesNoPdfKeepsTheLogSayingWhy) {
  // A refused document: the job is abandoned, no PDF; a run whose pages all
  // went but left no PDF (or left the one of an earlier run in place).
  struct {
    int32_t refuse;
    bool make;
    const char* said;
  } cases[] = {{2, true, "refused the document, so no PDF was made: /d/2.pdf"},
               {0, false, "no PDF was made: "},
               {0, true, nullptr}};
  for (const auto& c : cases) {
    SetUp();
    g_refuse_page = c.refuse;
    // Writes the earlier file before the name is cleared. An old out.pdf left in place must not
    // pass for a new one.
    if (!c.make) std::ofstream(g_made_pdf) << "an earlier run's";
    if (!c.make) g_made_pdf.clear();
    const std::string prm = Params("", {"/d/1.pdf", "/d/2.pdf"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(MkPdfCli_Run(prm.c_str(), kRecorder), c.said ? kMkPdfCliNoPdf : kMkPdfCliDone);
    const std::string err = testing::internal::GetCapturedStderr();
    if (!c.said) {
      EXPECT_FALSE(LogKept());
      EXPECT_EQ(err, "");
      continue;
    }
    ASSERT_TRUE(LogKept()) << c.said;
    const std::string log = LogText();
    // The log starts with the parameter file as given, and the reason is added after it on a "//
    // mkpdfcli: " line.
    EXPECT_EQ(log.rfind("PAPERSIZEID=2\n", 0), 0u) << log;
    EXPECT_NE(log.find("\n// mkpdfcli: "), std::string::npos) << log;
    EXPECT_NE(log.find(c.said), std::string::npos) << log;
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
  }
}

// A null path gives 100 and writes no log. A missing file gives 101 and a system-modal box naming
// the path.
TEST_F(MkPdfCliRun, RefusalsExitWithTheirCodesAndKeepTheLog) {
  EXPECT_EQ(MkPdfCli_Run(nullptr, kRecorder), kMkPdfCliNoArgument);
  EXPECT_FALSE(LogKept());

  const std::string missing = dir_ + "/missing.prm";
  EXPECT_EQ(MkPdfCli_Run(missing.c_str(), kRecorder), kMkPdfCliRefused);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "ＰＤＦ作成|パラメータファイルが開けません。\n[" + missing + "]|system");

  struct Case {
    std::string text;
    std::string box;  // empty: none
  } cases[] = {
      {"PAPERSIZEID=2\nPAPERSIZENO=7\nPAPERDIR=1\nPPTFILE=" + dir_ + "/job.ppt\nFILES\n/d/a.pdf\n",
       "パラメータファイルの指定に不正な部分があります。"},
      {"PAPERSIZEID=2\nPAPERSIZENO=4\nPAPERDIR=1\nPPTFILE=" + dir_ + "/job.ppt\nFILES\n/" + std::string(299, 'x') + "\n",
       "パラメータファイルの指定に不正な部分があります。"},
      {"PAPERSIZEID=2\nPAPERSIZENO=4\nPAPERDIR=1\nPPTFILE=" + dir_ + "/none.ppt\nFILES\n/d/a.pdf\n",
       "指定されたプロパティファイルにアクセスできません。\n[" + dir_ + "/none.ppt]"},
      {"PAPERSIZEID=2\nPAPERSIZENO=4\nPAPERDIR=1\nPPTFILE=" + dir_ + "/job.ppt\nFILES\n", ""},
  };
  for (const Case& c : cases) {
    g_boxes.clear();
    g_calls.clear();
    const std::string prm = Write("bad.prm", c.text);
    EXPECT_EQ(MkPdfCli_Run(prm.c_str(), kRecorder), kMkPdfCliRefused) << c.text;
    // A refused parameter file reaches no library call. The log is kept exactly as the parameter
    // text, with no reason line added.
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(LogKept()) << c.text;
    std::ifstream log(*Kernel_MapPath(log_, PathMust::Exist), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), c.text);
    // An empty list shows nothing.
    EXPECT_EQ(g_boxes, c.box.empty() ? std::vector<std::string>{}
                                     : std::vector<std::string>{"ＰＤＦ作成|" + c.box + "|system"});
  }
}

// Each document's number is the start plus the pages counted before it: 5 + 3 = 8, and 8 + 1 = 9.
// The unknown .xyz kind counts 1, the .doc counts 0 and the TIFF counts 3 either way.
TEST_F(MkPdfCliRun, PageNumbersRunOnAcrossTheDocuments) {
  ASSERT_EQ(ImgSample_BilevelTiff((dir_ + "/scan.tif").c_str(), 64, 48, 3, 200), 0);
  std::string lines;
  for (int i = 0; i < 130; ++i) lines += "line\r\n";
  Write("text.jdf", lines);
  Write("notes.xyz", "not counted");
  Write("letter.doc", "not counted");
  const std::vector<std::string> files = {dir_ + "/scan.tif", dir_ + "/notes.xyz", dir_ + "/text.jdf",
                                          dir_ + "/letter.doc", dir_ + "/scan.tif"};
  const std::string prm = Params("PAGENUM=1\nPAGENOSTT=5\n", files);

  // Without the page-count module its documents count 0, and a box names it.
  Kernel_RemoveBuiltinModule(kPageCountModuleName);
  EXPECT_EQ(MkPdfCli_Run(prm.c_str(), kRecorder), kMkPdfCliDone);
  // Takes the page number, the last field of each Page2 line.
  auto numbers = [] {
    std::vector<int> n;
    for (const std::string& call : g_calls)
      if (call.rfind("Page2 ", 0) == 0) n.push_back(std::stoi(call.substr(call.rfind(' ') + 1)));
    return n;
  };
  EXPECT_EQ(numbers(), (std::vector<int>{5, 8, 9, 9, 9}));
  EXPECT_EQ(g_boxes, (std::vector<std::string>(2, "ＰＤＦ作成|モジュール [V3ADAZEZ.DLL] がロードできませんでした。\n|system")));

  // With it the text counts its three pages; the office document still 0.
  g_calls.clear();
  g_boxes.clear();
  // Registering the module again lets the 130-line text count 3 pages: 9 + 3 = 12.
  ASSERT_NE(VekPageCount_Register(), 0u);
  EXPECT_EQ(MkPdfCli_Run(prm.c_str(), kRecorder), kMkPdfCliDone);
  EXPECT_EQ(numbers(), (std::vector<int>{5, 8, 9, 12, 12}));
  EXPECT_TRUE(g_boxes.empty());
}

}  // namespace
