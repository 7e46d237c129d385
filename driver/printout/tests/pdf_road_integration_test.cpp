// The PDF machine road: a script of machine 12003 (BOOK 0) whose PDF machine
// file names the PDF and a copy of the job options, put out by drvvkprn and
// drvvkprt through the Distiller printer (PostScript parts) and vekdistill.
// Also the ends where Distiller dies without answering or fails with a log.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/printout/tests/stage_root.h"
#include "platform/kernel/tests/wait_until.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// pdfinfo's "Page    N size:  W x H pts", within a point.
void ExpectPageSize(const std::string& info, int page, double width, double height) {
  std::string key = "Page    " + std::to_string(page) + " size:";
  size_t at = info.find(key);
  ASSERT_NE(at, std::string::npos) << info;
  double w = 0, h = 0;
  ASSERT_EQ(std::sscanf(info.c_str() + at + key.size(), " %lf x %lf", &w, &h), 2) << info;
  EXPECT_NEAR(w, width, 1.0) << "page " << page;
  EXPECT_NEAR(h, height, 1.0) << "page " << page;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The PDF maker's progress dialog as drvvkprn looks for it.
HWND g_cancelled = 0;
LRESULT DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) g_cancelled = hwnd;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Its Cancel button, recording each enable change the stage makes.
WNDPROC g_buttonProc = nullptr;
std::vector<int> g_enables;
LRESULT CancelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ENABLE) g_enables.push_back(int(wp));
  return CallWindowProcA(g_buttonProc, hwnd, msg, wp, lp);
}

}  // namespace

class PdfRoadIntegration : public StageRoot {
 protected:
  void SetUp() override {
    StageRoot::SetUp();
    for (const char* sub : {"/print/ps", "/distiller/Settings", "/tmp/12003", "/out", "/jobs"})
      std::filesystem::create_directories(root_ + sub);
    std::ofstream(root_ + "/vek.conf", std::ios::app)
        << "[printer VEK PDF MAKER]\ntype = ps\nfolder = C:\\print\\ps\n"
           "media = A0 A1 A2 A3 A4 A5 A6 B4 JIS B5 JIS Letter\ndefault-media = A4\nmargins = 0\n"
           "driver = VEK Distiller\n";
    UseDistiller("VEKDISTILL.EXE");
    std::ofstream(root_ + "/distiller/Settings/Test.joboptions", std::ios::binary)
        << "%!\r\n<<\r\n  /CannotEmbedFontPolicy /Error\r\n  /CompatibilityLevel 1.4\r\n>> setdistillerparams\r\n";
    char file[520] = {};
    std::strcpy(file, "C:\\out\\out.pdf");
    std::strcpy(file + 260, "C:\\distiller\\Settings\\Test.joboptions");
    std::ofstream(root_ + "/jobs/pdf.dat", std::ios::binary).write(file, sizeof file);
    // The golden script, as the PDF maker's job of machine 12003.
    std::string script = ReadWhole(PRINTOUT_TESTDATA "/golden.pmp");
    auto replace = [&](const std::string& from, const std::string& to) {
      size_t at = script.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      script.replace(at, from.size(), to);
    };
    replace("VEK_ID = 101", "VEK_ID = 12003");
    replace("PROPERTY_FILE = []", "PROPERTY_FILE = [C:\\jobs\\pdf.dat]");
    script_ = dir_ + "/pdf.pmp";
    std::ofstream(script_, std::ios::binary) << script;
    Kernel_ConfigReload();
  }
  // Registers the Distiller the road starts: vekdistill, or a test stand-in.
  void UseDistiller(const std::string& program) {
    std::ofstream(root_ + "/registry.txt", std::ios::binary)
        << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroDist.exe]\r\n"
           "@=\"C:\\\\distiller\\\\" + program + "\"\r\n";
  }
  // Runs a program while this thread serves its windows (the dialog the
  // stage disables and cancels lives here).
  progrun::Outcome RunServing(const char* program, const std::vector<std::string>& args) {
    progrun::Outcome run;
    pid_t pid = Spawn(Kernel_ProgramFolder() + "/" + program, args, 2, dir_ + "/err.txt");
    if (!pid) return run;
    int status = 0;
    bool ended = false;
    const testwait::Deadline deadline(60000);
    while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && !deadline.Passed()) {
      MSG msg;
      while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      usleep(5000);
    }
    if (!ended) {
      // A hang is a failure, not a success.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return run;
    }
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = progrun::ReadFile(dir_ + "/err.txt");
    return run;
  }
  // Nothing of the book is left, and Distiller is gone.
  void ExpectNothingLeft() {
    EXPECT_TRUE(Files("tmp/12003").empty());
    EXPECT_EQ(FindWindowA("Distiller", nullptr), HWND(0));
  }
  std::string script_;
};

TEST_F(PdfRoadIntegration, BothBuildsMakeTheTwoPaperPdf) {
  for (const char* program : {"drvvkprn", "drvvkprt"}) {
    SCOPED_TRACE(program);
    std::filesystem::remove(root_ + "/out/out.pdf");
    auto run = Run(program, {script_});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string pdf = root_ + "/out/out.pdf";
    auto info = Tool("/usr/bin/pdfinfo", {"-f", "1", "-l", "2", pdf});
    EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
    // PostScript page sizes come back in whole points.
    ExpectPageSize(info.out, 1, 841.89, 595.276);
    ExpectPageSize(info.out, 2, 1190.55, 841.89);
    auto text = Tool("/usr/bin/pdftotext", {pdf, "-"});
    EXPECT_NE(text.out.find(reinterpret_cast<const char*>(u8"印刷テスト")), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(reinterpret_cast<const char*>(u8"２ページ目")), std::string::npos) << text.out;
    ExpectNothingLeft();
    EXPECT_EQ(Files("out").size(), 1u);  // no log, no temporary file
    std::string options = ReadWhole(root_ + "/distiller/Settings/Test.joboptions");
    EXPECT_NE(options.find("/CannotEmbedFontPolicy /Warning\r\n"), std::string::npos) << options;
  }
}

TEST_F(PdfRoadIntegration, DistillerDyingCancelsTheMakersDialog) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DialogProc;
  wc.lpszClassName = "PdfRoadTestDialog";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND dialog = CreateWindowExA(0, "PdfRoadTestDialog", "ＰＤＦ作成...", WS_OVERLAPPED, 0, 0, 300, 100, 0, 0, 0, nullptr);
  HWND cancel = CreateWindowExA(0, "BUTTON", "ｷｬﾝｾﾙ", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, dialog,
                                static_cast<HMENU>(IDCANCEL), 0, nullptr);
  ASSERT_TRUE(dialog && cancel);
  g_buttonProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(cancel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CancelProc)));
  UseDistiller("VEKDISTILL-TEST-DIE.EXE");
  auto run = RunServing("drvvkprn", {script_});
  EXPECT_EQ(run.code, 2) << run.err;
  EXPECT_EQ(g_cancelled, dialog);
  // Held off while Distiller worked, enabled again before the cancel.
  EXPECT_EQ(g_enables, (std::vector<int>{0, 1}));
  EXPECT_TRUE(IsWindowEnabled(cancel));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/out/out.pdf"));
  ExpectNothingLeft();
  DestroyWindow(dialog);
  UnregisterClassA("PdfRoadTestDialog", 0);
}

TEST_F(PdfRoadIntegration, FailedConversionOffersTheLogThenDeletesIt) {
  UseDistiller("VEKDISTILL-TEST-FAIL.EXE");
  setenv("VEK_MSGBOX", "no", 1);
  auto run = Run("drvvkprn", {script_});
  EXPECT_EQ(run.code, 2) << run.err;
  EXPECT_NE(run.err.find(reinterpret_cast<const char*>(u8"ログファイルを開きますか")), std::string::npos) << run.err;
  EXPECT_TRUE(Files("out").empty());  // neither the PDF nor its log
  ExpectNothingLeft();
}

// A Distiller that cannot be started is told in words; the book's
// PostScript, of no use to anyone once the book folder is gone, goes too.
TEST_F(PdfRoadIntegration, DistillerThatCannotStartFailsTheSheetLeavingNothing) {
  UseDistiller("NO-SUCH-DISTILLER.EXE");
  auto run = Run("drvvkprn", {script_});
  EXPECT_EQ(run.code, 2) << run.err;
  EXPECT_NE(run.err.find(reinterpret_cast<const char*>(u8"Adobe Acrobat Distiller(R) の起動に失敗しました。")),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(Files("out").empty());
  ExpectNothingLeft();
}

// The PDF machine file names the PDF in its first 260 bytes and the job
// options in the next 260: whatever follows is not read, and what a short
// file lacks reads as empty (no job options then).
TEST_F(PdfRoadIntegration, MachineFileFieldsAreReadWhateverItsLength) {
  char good[520] = {};
  std::strcpy(good, "C:\\out\\out.pdf");
  std::strcpy(good + 260, "C:\\distiller\\Settings\\Test.joboptions");
  const std::string options_path = root_ + "/distiller/Settings/Test.joboptions";
  const std::string options_before = ReadWhole(options_path);
  struct Case {
    const char* what;
    std::string bytes;
    bool options;  // the job options were used (and so edited)
  };
  const Case cases[] = {
      {"short, without job options", std::string(good, 20), false},
      {"longer", std::string(good, 520) + std::string(4000, 'x'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(root_ + "/out/out.pdf");
    std::ofstream(root_ + "/jobs/pdf.dat", std::ios::binary | std::ios::trunc) << c.bytes;
    auto run = Run("drvvkprn", {script_});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Files("out"), std::vector<std::string>{root_ + "/out/out.pdf"});
    auto info = Tool("/usr/bin/pdfinfo", {root_ + "/out/out.pdf"});
    EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
    EXPECT_EQ(ReadWhole(options_path) != options_before, c.options);
    ExpectNothingLeft();
  }
}

// A machine file that names no PDF, or none that can be read, or a path
// that lost its end or holds a broken character, fails the sheet with a
// message naming it: Distiller would put the PDF beside the book in the
// temporary folder, or where the damaged name points, and the sheet would
// count as done.
TEST_F(PdfRoadIntegration, MachineFileWithoutAPdfFailsTheSheetNamingIt) {
  std::string no_pdf(520, '\0');
  std::strcpy(no_pdf.data() + 260, "C:\\distiller\\Settings\\Test.joboptions");
  std::string unended(520, '\0');
  std::strcpy(unended.data(), "C:\\out\\");
  std::fill(unended.begin() + 7, unended.begin() + 260, 'p');
  std::string broken(520, '\0');
  std::strcpy(broken.data(), "C:\\out\\\x82");
  std::string broken_options(520, '\0');
  std::strcpy(broken_options.data(), "C:\\out\\out.pdf");
  std::strcpy(broken_options.data() + 260, "C:\\\x82");
  const std::pair<std::string, const char*> cases[] = {
      {no_pdf, "the PDF path is empty"},
      {std::string(), "the PDF path is empty"},
      {unended, "the PDF path does not end within its 260 bytes"},
      {broken, "the PDF path holds a broken character"},
      {broken_options, "the job-options path holds a broken character"},
  };
  for (const auto& [bytes, words] : cases) {
    SCOPED_TRACE(words);
    std::ofstream(root_ + "/jobs/pdf.dat", std::ios::binary | std::ios::trunc) << bytes;
    auto run = Run("drvvkprn", {script_});
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_NE(run.err.find("pdf.dat"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(words), std::string::npos) << run.err;
    EXPECT_TRUE(Files("out").empty());
    ExpectNothingLeft();
  }
  std::filesystem::remove(root_ + "/jobs/pdf.dat");
  auto run = Run("drvvkprn", {script_});
  EXPECT_EQ(run.code, 2) << run.err;
  EXPECT_NE(run.err.find("pdf.dat"), std::string::npos) << run.err;
}
