// Programs other than the spooler that make windows show them on the
// display: the send-status window of vekspl, the status window of the plot
// driver on a RIP machine, the book progress window of the printer output
// stage, and the print dialog of the document front end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/user/x11/tests/x11_demo_fixture.h"

namespace {

using namespace x11test;

// The UI log's line of a window shown on the display whose line holds text.
// The newest window whose log line holds the text (a program may show one
// progress window after another).
bool ShownLine(const std::string& log, const std::string& text, LoggedWindow* out) {
  std::istringstream in(log);
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    if (line.find(text) == std::string::npos) continue;
    std::vector<LoggedWindow> one = LoggedWindows(line);
    if (!one.empty() && one[0].xwindow != 0) {
      *out = one[0];
      found = true;
    }
  }
  return found;
}

// A page of a book for machine 101 (the demonstration root prints it to
// its PDF file printer): BOOK 3 opens the book, 1 adds a page, 5 closes it
// and puts it out.
std::string BookPage(const std::string& path, int book, int lines) {
  std::ofstream out(path, std::ios::binary);
  // Every header key the page-script format asks for, in its order.
  out << "DRVVKPRN_START\r\nINITIALIZE_SECTION_START\r\nVEK_ID = 101\r\nCOPIES = 1\r\nTITLE = [page]\r\n"
         "PAPER_X = 297\r\nPAPER_Y = 210\r\nFREE_SIZE = 0\r\nSCALE_X = 1.000000\r\nSCALE_Y = 1.000000\r\n"
         "DOUBLEFACE = 0\r\nBIND_POS = 0\r\nBIND_SIZE = 0\r\nIMAGE_MAX_RES = 0\r\nPROPERTY_FILE = []\r\n"
         "VECTOR_MERGE = 1\r\nVECTOR_LINE_ENDCAP = 1\r\nVECTOR_LINE_JOIN = 1\r\nCUTTER = 0\r\n"
         "PLOTTER_CODE = [101]\r\nMIRROR = 0\r\nMATERIAL_CODE = [101-0-0]\r\nDITHER_PAT = 0\r\nDITHER_MODE = 0\r\n"
         "HEADER_FILE = []\r\nPORT = []\r\nBOOK = "
      << book << "\r\nMONOCHROME = 0\r\nGO_INITIALIZE\r\nINITIALIZE_SECTION_END\r\nDRAFT_SECTION_START\r\nGO_DRAFT\r\n0 0 0 0 10\r\n";
  for (int i = 0; i < lines; ++i)
    out << "2 " << 1000 + i % 15000 << " 1000 " << 2000 + i % 15000 << " 20000\r\n";
  out << "FINISH_DRAFT\r\nDRAFT_SECTION_END\r\nDRVVKPRN_END\r\n";
  return path;
}

class X11ProgramsIntegration : public RootTest {
 protected:
  std::vector<std::string> Env() const {
    std::vector<std::string> env = DemoTest::Env();
    env.push_back("VEK_ROOT=" + root_);
    env.push_back("VEK_MSGBOX=ok");
    env.push_back("CUPS_SERVER=" + dir_ + "/no-cups.sock");
    return env;
  }
  // Runs a program to its end; its exit code.
  int RunToEnd(const std::vector<std::string>& argv, std::string* err = nullptr) {
    Child c;
    if (!c.Start(argv, Env())) return -1;
    int code = c.Wait(60000);
    if (err) *err = c.err();
    return code;
  }
  bool WaitShownLine(const std::string& text, LoggedWindow* out, int timeoutMs = 20000) {
    for (long long end = NowMs() + timeoutMs; NowMs() < end; SleepMs(20))
      if (ShownLine(ReadFile(log_), text, out)) return true;
    return false;
  }
};

TEST_F(X11ProgramsIntegration, TheSendStatusWindowStaysUntilTheOperatorClosesIt) {
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/vekspl", "VEK PDF"}, Env()));
  LoggedWindow shown;
  ASSERT_TRUE(WaitShownLine(Utf8(u8"text=\"送信状況"), &shown)) << ReadFile(log_) << demo_.err();
  SleepMs(300);
  EXPECT_EQ(demo_.Wait(100), -1) << "vekspl ended with its window shown";
  TestDisplay x(server_.display());
  ASSERT_NE(x.dpy(), nullptr);
  x.AskToClose(shown.xwindow);
  EXPECT_EQ(demo_.Wait(10000), 0) << demo_.err();
}

TEST_F(X11ProgramsIntegration, ThePrinterStagesBookProgressWindowShowsAtTheTopCentre) {
  std::string err;
  ASSERT_EQ(RunToEnd({ProgramFolder() + "/drvvkprn", BookPage(dir_ + "/p1.pmp", 3, 10)}, &err), 0) << err;
  ASSERT_EQ(RunToEnd({ProgramFolder() + "/drvvkprn", BookPage(dir_ + "/p2.pmp", 1, 200000)}, &err), 0) << err;
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/drvvkprn", BookPage(dir_ + "/p3.pmp", 5, 200000)}, Env()));
  LoggedWindow shown;
  ASSERT_TRUE(WaitShownLine(" class=__zez_ProgressWindowClass ", &shown)) << ReadFile(log_) << demo_.err();
  // Centred on the 1280 x 1024 screen less its 40-pixel bar (it is placed
  // just after it shows; the last page is long, so the window stays while
  // it is read however loaded the machine).
  TestDisplay x(server_.display());
  ASSERT_NE(x.dpy(), nullptr);
  int wx = 0, wy = 0, ww = 0, wh = 0;
  bool mapped = false;
  for (long long end = NowMs() + 5000; NowMs() < end; SleepMs(20)) {
    ShownLine(ReadFile(log_), " class=__zez_ProgressWindowClass ", &shown);
    if (!x.Geometry(shown.xwindow, &wx, &wy, &ww, &wh, &mapped)) continue;  // gone: the next one
    if (std::abs(wx + ww / 2 - 640) <= 1 && std::abs(wy - 40) <= 1) break;
  }
  // At the top centre, clear of the boxes, which open centred.
  EXPECT_NEAR(wx + ww / 2, 640, 1);
  EXPECT_NEAR(wy, 40, 1);
  EXPECT_EQ(demo_.Wait(60000), 0) << demo_.err();
}

TEST_F(X11ProgramsIntegration, TheDocumentFrontEndsPrintDialogShowsAndAnswers) {
  const std::string note = dir_ + "/NOTE.TXT";
  std::ofstream(note) << "a note\r\n";
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/callvek", note}, Env()));
  LoggedWindow shown;
  ASSERT_TRUE(WaitShownLine(Utf8(u8"class=#32770 id=0 text=\"印刷\""), &shown)) << ReadFile(log_) << demo_.err();
  TestDisplay x(server_.display());
  ASSERT_NE(x.dpy(), nullptr);
  ExpectShownAtItsRectangle(x, shown);
  // The operator's キャンセル (IDCANCEL) ends it, printing nothing.
  constexpr int kCancelId = 2;
  LoggedWindow cancel;
  for (const LoggedWindow& w : LoggedWindows(ReadFile(log_)))
    if (w.xwindow == 0 && w.id == kCancelId && w.left >= shown.left && w.right <= shown.right) cancel = w;
  ASSERT_GT(cancel.right, cancel.left) << ReadFile(log_);
  x.Click(cancel.centreX(), cancel.centreY());
  EXPECT_EQ(demo_.Wait(10000), 0) << demo_.err();
}

TEST_F(X11ProgramsIntegration, ThePlotDriversStatusWindowShowsForARipMachine) {
  const std::string data = root_ + "/data";
  std::filesystem::create_directories(data);
  std::string err;
  ASSERT_EQ(RunToEnd({ProgramFolder() + "/vekdb", "sample", data}, &err), 0) << err;
  ASSERT_EQ(RunToEnd({ProgramFolder() + "/vekprnsheet", "8651", "C:\\data\\KINDS.DRW", data + "/KINDS.PS", "copies=1",
                      "rip=1"},
                     &err),
            0)
      << err;
  std::ofstream(data + "/job.PM", std::ios::binary)
      << "ALLCOUNT = 1\r\nDESTINATION = [C:\\data\\job.PMP]\r\nPPTFILE = []\r\n"
         "DRAFTFILE = [C:\\data\\KINDS.DRW]\r\nSHEETFILE = [C:\\data\\KINDS.PS]\r\n";
  ASSERT_TRUE(demo_.Start({ProgramFolder() + "/drvvk", "C:\\data\\job.PM"}, Env()));
  LoggedWindow shown;
  EXPECT_TRUE(WaitShownLine(Utf8(u8"印刷中です("), &shown)) << ReadFile(log_) << demo_.err();
  EXPECT_EQ(demo_.Wait(60000), 0) << demo_.err();
}

}  // namespace
