// The PDF maker's exports in a fresh suite root with the engines recorded:
// the page settings each document's engine gets, the property file, the
// refusals, the job mutex and dialog 200.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <atomic>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/dbgprt/tests/test_monitor.h"
#include "docprint/docjob/doc_job_internal.h"
#include "docprint/pdfmaker/include/mkpdf.h"
#include "docprint/pdfmaker/mkpdf_job.h"
#include "docprint/pdfmaker/tests/mkpdf_root.h"
#include "maker/settings/settings.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/named_objects.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/system.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "spooler/state/vek_state.h"
#include "toolframe/printsheet/sheet_record.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// One engine start as RecordSpawn saw it. files runs parallel to args and is empty where an
// argument maps to no existing file.
struct Spawned {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> files;  // each argument's file content when it is one
};
// Every recorded engine start and message-box text of the current test; SetUp clears both.
std::vector<Spawned> g_spawned;
std::vector<std::string> g_boxes;

std::string ReadNative(const std::string& native) {
  std::ifstream in(native, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Set by a test: runs inside the first engine, as a slow engine lets it.
void (*g_during_engine)() = nullptr;

// Stands in for the engine spawn. It runs the test's hook, copies each file argument's content
// while it still exists, and returns 0 as the engine's result. The work folder holding those files
// is gone once MKPDF_Fini returns, so the content must be read here.
long long RecordSpawn(const char* program, const std::vector<std::string>& args) {
  // std::exchange clears the hook before calling it, so it runs in the first engine only.
  if (g_during_engine) std::exchange(g_during_engine, nullptr)();
  Spawned s{program, args, {}};
  for (const std::string& a : args) {
    // With PathMust::Exist an argument that names no existing file maps to nothing and is recorded
    // as empty.
    const auto native = Kernel_MapPath(a, PathMust::Exist);
    s.files.push_back(native ? ReadNative(*native) : "");
  }
  g_spawned.push_back(s);
  return 0;
}

// Answers every message box with OK and keeps its text, so the tests can count refusals without
// any dialog waiting.
int RecordBox(HWND, const char* text, const char*, UINT) {
  g_boxes.push_back(text);
  return IDOK;
}

// Whether another thread can take the job mutex at once (then gives it back).
bool MutexFree() {
  // A fresh thread is needed because a Win32 mutex is granted again to the thread that already
  // owns it. Asking from the test's own thread would report the mutex free while a job holds it.
  bool free = false;
  std::thread([&free] {
    HANDLE m = CreateMutexA(nullptr, FALSE, "VekMakePDF_Q2SMKPDF");
    // A wait of 0 ms asks for the mutex without blocking.
    free = m && WaitForSingleObject(m, 0) == WAIT_OBJECT_0;
    if (free) ReleaseMutex(m);
    if (m) CloseHandle(m);
  }).join();
  return free;
}

class MkPdfJob : public MkPdfRoot {
 protected:
  // Engines and message boxes are replaced before any MKPDF call, so no program starts and nothing
  // waits for the operator.
  void SetUp() override {
    MkPdfRoot::SetUp();
    g_spawned.clear();
    g_boxes.clear();
    DocJob_SetSpawnForTests(&RecordSpawn);
    Ui_SetMsgBoxResponder(&RecordBox);
  }
  void TearDown() override {
    // Abandons whatever job a failed assertion left open, so the next test finds the mutex free
    // and no work folder.
    MKPDF_Fini(1, 0);
    DocJob_SetSpawnForTests(nullptr);
    Ui_SetMsgBoxResponder(nullptr);
    g_during_engine = nullptr;
  }
  // Writes the file under the suite root and returns the Windows form of its path, the form the
  // exports take.
  std::string Document(const std::string& name, const std::string& content) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << content;
    return *Kernel_NativeToWindows(root_ + "/" + name);
  }
  // The work folder may sit under tmp/0 or directly under tmp; either one counts.
  bool WorkFolderExists() const { return fs::exists(root_ + "/tmp/0/MAKEPDF") || fs::exists(root_ + "/tmp/MAKEPDF"); }
};

// The engine's first argument is a file that begins with a VekSheetRecord; its print condition is
// the sheet handed to that engine.
VekPrintCondition SheetOf(const Spawned& s) {
  VekSheetRecord record;
  std::memcpy(&record, s.files.at(0).data(), sizeof record);
  return record.print;
}

TEST_F(MkPdfJob, PageSettingsAndThePropertyFileReachTheEngines) {
  const std::string ftf = Document("A.FTF", "#PAPERSIZE{A4}\r\nbody\r\n");
  ASSERT_EQ(MKPDF_Init(0, "C:\\out\\book.pdf", nullptr), 1);
  // The job mutex is held from a successful MKPDF_Init until the job ends.
  EXPECT_FALSE(MutexFree());
  // Vertical 1 and horizontal 3, checked below as page_number_row 1 and page_number_column 3.
  ASSERT_EQ(MKPDF_PageNoSet(1, 3), 1);
  // Pages 3 to 5, centring 1, scale -3, margin 7 and first number 1. The start becomes 1 - (3 - 1)
  // = -1 and the scale stays -3.
  ASSERT_EQ(MKPDF_Page2(ftf.c_str(), 3, 5, 210, 297, 1, -3, 7, 1), 1);
  // First page 0 means no range, scale -1 places a full-size page at the origin, and width 0
  // leaves the sheet's own paper.
  ASSERT_EQ(MKPDF_Page(ftf.c_str(), 0, 4, 0, 297, -1, 10, 0), 1);  // width 0: accepted
  // Centring 2 with scale -1 centres the page. With no range, the start is the first number 5,
  // unshifted.
  ASSERT_EQ(MKPDF_Page2(ftf.c_str(), 0, 0, 300, 200, 2, -1, 10, 5), 1);
  ASSERT_EQ(MKPDF_Fini(0, 0), 1);
  EXPECT_TRUE(g_boxes.empty());
  ASSERT_EQ(g_spawned.size(), 3u);
  for (const Spawned& s : g_spawned) {
    EXPECT_EQ(s.program, std::string("DRVVKFTT.EXE"));
    ASSERT_EQ(s.files.size(), 2u);
    // 520 bytes: the PDF path from offset 0 and, from offset 260, the job-options copy's name,
    // which is empty here.
    ASSERT_EQ(s.files[1].size(), 520u);  // the PDF property file
    EXPECT_EQ(std::string(s.files[1].c_str()), "C:\\out\\book.pdf");
    // The path is 15 characters long, and every byte after it is zero.
    EXPECT_EQ(s.files[1].substr(15), std::string(505, '\0'));
  }
  const VekPrintCondition first = SheetOf(g_spawned[0]);
  EXPECT_EQ(int{first.book_page_count}, 3);
  EXPECT_EQ(int{first.book_page_index}, 1);
  EXPECT_EQ(first.page_numbering, 1);
  EXPECT_EQ(first.page_number_row, 1);
  EXPECT_EQ(first.page_number_column, 3);
  EXPECT_EQ(int16_t{first.page_number_start}, -1);  // page 3 prints number 1
  EXPECT_EQ(first.page_range_flag, 2);
  EXPECT_EQ(int16_t{first.block.body.pages.range_first}, 3);
  EXPECT_EQ(int16_t{first.block.body.pages.range_last}, 5);
  EXPECT_EQ(int16_t{first.scale_selection}, -3);
  EXPECT_EQ(double{first.margin_x}, 7.0);
  EXPECT_EQ(int{first.paper.paper_kind}, kVekPaperKindCustom);
  EXPECT_EQ(float{first.paper.size.custom.width_mm}, 210.0f);

  const VekPrintCondition second = SheetOf(g_spawned[1]);
  EXPECT_EQ(int{second.book_page_index}, 2);
  EXPECT_EQ(second.page_numbering, 0);
  EXPECT_EQ(second.page_range_flag, 1);  // a range needs both ends
  EXPECT_EQ(int16_t{second.scale_selection}, -1);
  EXPECT_EQ(second.placement_state, 1);  // MKPDF_Page: centring 1, a full-size page at the origin
  EXPECT_NE(float{second.paper.size.custom.width_mm}, 0.0f) << "a side of 0 mm keeps the machine's paper";

  const VekPrintCondition third = SheetOf(g_spawned[2]);
  EXPECT_EQ(third.placement_state, 2);  // centred
  EXPECT_EQ(third.alignment, 2);
  EXPECT_EQ(int16_t{third.page_number_start}, 5);
  // The job's end removed the work folder and gave the mutex back.
  EXPECT_FALSE(WorkFolderExists());
  EXPECT_TRUE(MutexFree());
}

TEST_F(MkPdfJob, RefusedArgumentsAndAbandonedJobs) {
  const std::string ftf = Document("A.FTF", "body\r\n");
  const std::string long_path = "C:\\" + std::string(300, 'x') + ".pdf";
  // An over-long output path and a null output path are each refused with one message box, and
  // both leave the mutex free.
  EXPECT_EQ(MKPDF_Init(0, long_path.c_str(), nullptr), 0);
  EXPECT_EQ(MKPDF_Init(0, nullptr, nullptr), 0);
  EXPECT_EQ(g_boxes, std::vector<std::string>(2, "パラメータが違います。"));
  EXPECT_TRUE(MutexFree()) << "a refused MKPDF_Init gives the mutex back";

  g_boxes.clear();
  ASSERT_EQ(MKPDF_Init(0, "C:\\out\\a.pdf", nullptr), 1);
  // A negative paper side is refused while 0 is accepted; an over-long document name and a null
  // one are refused too.
  EXPECT_EQ(MKPDF_Page2(ftf.c_str(), 0, 0, -1, 297, 1, -3, 10, 0), 0);
  EXPECT_EQ(MKPDF_Page2(long_path.c_str(), 0, 0, 210, 297, 1, -3, 10, 0), 0);
  EXPECT_EQ(MKPDF_Page2(nullptr, 0, 0, 210, 297, 1, -3, 10, 0), 0);
  EXPECT_EQ(g_boxes, std::vector<std::string>(3, "パラメータが違います。"));
  ASSERT_EQ(MKPDF_Page(ftf.c_str(), 0, 0, 210, 297, -3, 10, 0), 1);
  // A second Init ends the first job unrun; the new job holds the mutex.
  ASSERT_EQ(MKPDF_Init(0, "C:\\out\\b.pdf", "C:\\no\\such.joboptions"), 0);
  // Nothing holds the mutex now: the first job has ended and this Init failed on its missing
  // job-options file.
  EXPECT_TRUE(MutexFree());
  ASSERT_EQ(MKPDF_Init(0, "C:\\out\\b.pdf", nullptr), 1);
  ASSERT_EQ(MKPDF_Page(ftf.c_str(), 0, 0, 210, 297, -3, 10, 0), 1);
  EXPECT_FALSE(MutexFree());
  EXPECT_EQ(MKPDF_Fini(1, 0), 1);  // abandoned: no page runs
  EXPECT_TRUE(g_spawned.empty());
  EXPECT_FALSE(WorkFolderExists());
  EXPECT_TRUE(MutexFree());
  EXPECT_EQ(MKPDF_Fini(0, 0), 1);  // no job open
}

// What the operator sees and does while the first page's engine runs.
struct CancelSeen {
  // Whether the dialog was found by its caption, and whether a lookup by its class gives that same
  // window.
  bool by_caption = false, by_class = false;
  std::string button;
};
CancelSeen g_cancel;

// Runs as the hook inside the first engine. It presses button 2 of the progress dialog and then
// reads that button's new text.
void PressStop() {
  const HWND window = FindWindowA(nullptr, kMkPdfProgressCaption);
  g_cancel.by_caption = window != 0;
  g_cancel.by_class = window != 0 && FindWindowA(kMkPdfProgressClass, nullptr) == window;
  if (!window) return;
  // SendMessageA returns only after the dialog has handled the command, so the text read next
  // already shows the stopped state.
  SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
  char text[32] = {};
  GetDlgItemTextA(window, IDCANCEL, text, sizeof text);
  g_cancel.button = text;
}

TEST_F(MkPdfJob, StopInTheProgressDialogSkipsTheRemainingPages) {
  const std::string ftf = Document("A.FTF", "body\r\n");
  ASSERT_EQ(MKPDF_Init(0, "C:\\out\\a.pdf", nullptr), 1);
  // Three pages are queued, and the stop comes during the first one's engine.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(MKPDF_Page(ftf.c_str(), 0, 0, 210, 297, -3, 10, 0), 1);
  g_cancel = CancelSeen{};
  g_during_engine = &PressStop;
  // With 1 as the second argument the progress dialog is up while the engines run, and a stopped
  // job still returns 1.
  EXPECT_EQ(MKPDF_Fini(0, 1), 1);
  EXPECT_TRUE(g_cancel.by_caption);
  EXPECT_TRUE(g_cancel.by_class);
  EXPECT_EQ(g_cancel.button, "停止中");
  EXPECT_EQ(g_spawned.size(), 1u) << "the pages after the stop are skipped";
  // The dialog is gone once MKPDF_Fini returns.
  EXPECT_EQ(FindWindowA(kMkPdfProgressClass, nullptr), 0u);
  EXPECT_FALSE(WorkFolderExists());
  EXPECT_TRUE(MutexFree());
}

// What DriveOptions saw in dialog 200, and which button it presses (Cancel unless a test sets
// otherwise).
struct OptionsRun {
  std::vector<std::string> entries;
  std::string selected;
  int action = IDCANCEL;
};

// Dialog hook that acts on dialog 200 only. It lists the combo box's entries and the preselected
// one, then presses the run's button.
void DriveOptions(HWND dialog, int id, void* context) {
  auto* run = static_cast<OptionsRun*>(context);
  if (id != kMkPdfOptionsDialog) return;
  const LRESULT count = SendDlgItemMessageA(dialog, kMkPdfOptionsCombo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[MAX_PATH] = {};
    SendDlgItemMessageA(dialog, kMkPdfOptionsCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    run->entries.push_back(text);
  }
  const LRESULT at = SendDlgItemMessageA(dialog, kMkPdfOptionsCombo, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected.
  if (at >= 0) {
    char text[MAX_PATH] = {};
    SendDlgItemMessageA(dialog, kMkPdfOptionsCombo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    run->selected = text;
  }
  SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(run->action), 0);
}

TEST_F(MkPdfJob, JobOptionsChosenInDialog200) {
  // Two job-options files in Distiller's Settings folder give the combo box two entries.
  fs::create_directories(root_ + "/distiller/Settings");
  std::ofstream(root_ + "/distiller/Settings/Standard.joboptions") << "<< /CompatibilityLevel 1.4 >> setdistillerparams\n";
  std::ofstream(root_ + "/distiller/Settings/Press.joboptions") << "<< /CompatibilityLevel 1.5 >> setdistillerparams\n";
  OptionsRun run;
  Ui_SetDialogHook(&DriveOptions, &run);
  EXPECT_EQ(MKPDF_Init(0, "C:\\out\\a.pdf", MKPDF_JOB_USER_SELECT), 0);  // cancelled
  EXPECT_TRUE(MutexFree());
  EXPECT_EQ(run.entries.size(), 2u);
  EXPECT_EQ(run.selected, run.entries.at(0));  // nothing remembered: the first
  char remembered[64] = {};
  // The last choice is kept under MakePDF/JobOptions in slot 12003.
  VekIni_ReadMidIni_Open(12003);
  VekIni_ReadMidIni("MakePDF", "JobOptions", "", remembered, sizeof remembered);
  VekIni_ReadMidIni_Close();
  EXPECT_EQ(std::string(remembered), run.selected) << "remembered even after Cancel";

  run = OptionsRun{};
  run.action = IDOK;
  // A remembered name is preselected over the first entry.
  VekIni_WriteMidIni_Open(12003);
  VekIni_WriteMidIni("MakePDF", "JobOptions", "Standard");
  VekIni_WriteMidIni_Close();
  ASSERT_EQ(MKPDF_Init(0, "C:\\out\\a.pdf", MKPDF_JOB_USER_SELECT), 1);
  Ui_SetDialogHook(nullptr, nullptr);
  EXPECT_EQ(run.selected, "Standard");
  const std::string ftf = Document("A.FTF", "body\r\n");
  ASSERT_EQ(MKPDF_Page(ftf.c_str(), 0, 0, 210, 297, -3, 10, 0), 1);
  ASSERT_EQ(MKPDF_Fini(0, 0), 1);
  // One page means one engine start; that engine's second file is the property file.
  ASSERT_EQ(g_spawned.size(), 1u);
  // The property file names a copy of Standard in the work folder.
  const std::string copy = g_spawned[0].files[1].c_str() + 260;
  EXPECT_NE(copy.find("MAKEPDF\\"), std::string::npos) << copy;
  EXPECT_NE(copy.find(".JobOptions"), std::string::npos) << copy;
}

// "編集" on the chosen entry starts the Distiller stand-in with "/E" and the
// quoted file, waits for it and traces its start; then Cancel.
void EditThenCancel(HWND dialog, int id, void*) {
  if (id != kMkPdfOptionsDialog) return;
  Ui_ClickItem(dialog, kMkPdfOptionsEdit);
  SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(MkPdfJob, EditInDialog200RunsDistillerOnTheChosenFile) {
  fs::create_directories(root_ + "/distiller/Settings");
  std::ofstream(root_ + "/distiller/Settings/Standard.joboptions") << "<< /CompatibilityLevel 1.4 >> setdistillerparams\n";
  // The monitor collects the trace lines the library sends.
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  Ui_SetDialogHook(&EditThenCancel, nullptr);
  // Cancel follows Edit, so Init still returns 0 and no job opens.
  EXPECT_EQ(MKPDF_Init(0, "C:\\out\\a.pdf", MKPDF_JOB_USER_SELECT), 0);
  Ui_SetDialogHook(nullptr, nullptr);
  const std::string want = "MKPDF: Distiller /E \"C:\\distiller\\Settings\\Standard.joboptions\": 0\n";
  EXPECT_TRUE(monitor.waitForText(want));
  monitor.stop();
  std::string traced;
  for (const std::string& text : monitor.waitFor(0, 0)) traced += text;
  EXPECT_NE(traced.find(want), std::string::npos) << traced;
}

// Cancel against a slow engine, a process of its own that runs until it
// reads slot 12003's stop flag: the progress dialog is found by its caption
// and its class while MKPDF_Fini waits for the engine, its button 2 stops
// the job and reads "停止中", the remaining pages are skipped, no PDF
// appears, and MKPDF_Fini returns 1.
std::atomic<pid_t> g_slow_engine{0};
// Counts how many engines started, to show the pages after the stop were skipped.
std::atomic<int> g_slow_engines_run{0};

long long EngineRunningUntilTheStop(const char*, const std::vector<std::string>&) {
  ++g_slow_engines_run;
  const std::string peer = Kernel_ProgramFolder() + "/statetest-peer";
  const std::string loop = "until [ \"$(\"" + peer + "\" stop-get 12003)\" = 1 ]; do sleep 0.05; done";
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(loop.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return -1;
  // Published so the test's thread can see that the engine is running and can kill it if the job
  // hangs.
  g_slow_engine = pid;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MkPdfCancelIntegration : public MkPdfJob {};

TEST_F(MkPdfCancelIntegration, StopInTheProgressDialogEndsASlowJobWithoutAPdf) {
  const std::string ftf = Document("A.FTF", "body\r\n");
  const std::string pdf = root_ + "/out.pdf";
  DocJob_SetSpawnForTests(&EngineRunningUntilTheStop);
  g_slow_engine = 0;
  g_slow_engines_run = 0;
  std::atomic<int> ended{-1};
  // Every call on the thread of MKPDF_Init, as the library asks.
  std::thread job([&] {
    int pages = MKPDF_Init(0, pdf.c_str(), nullptr);
    for (int i = 0; i < 3; ++i) pages += MKPDF_Page(ftf.c_str(), 0, 0, 210, 297, -3, 10, 0);
    const int fini = MKPDF_Fini(0, 1);
    // ended stays -1 until the job finishes. It takes Fini's result only when Init and the three
    // pages all returned 1 (a sum of 4), and is 0 otherwise.
    ended = pages == 4 ? fini : 0;
  });

  HWND by_caption = 0;
  // Polls up to 500 times at 20 ms, about 10 s, until the engine has started and the dialog is up.
  for (int i = 0; i < 500 && !(g_slow_engine && (by_caption = FindWindowA(nullptr, kMkPdfProgressCaption))); ++i)
    Sleep(20);
  ASSERT_NE(by_caption, 0u);
  EXPECT_EQ(FindWindowA(kMkPdfProgressClass, nullptr), by_caption);
  Sleep(100);
  // waitpid with WNOHANG returns 0 while the child still runs.
  EXPECT_EQ(waitpid(g_slow_engine, nullptr, WNOHANG), 0) << "the engine still runs";
  EXPECT_EQ(ended.load(), -1) << "MKPDF_Fini waits for it";
  SendMessageA(by_caption, WM_COMMAND, IDCANCEL, 0);
  char text[32] = {};
  GetDlgItemTextA(by_caption, IDCANCEL, text, sizeof text);
  EXPECT_STREQ(text, "停止中");
  // Waits at most another 10 s for the job to end after the stop.
  for (int i = 0; i < 500 && ended.load() == -1; ++i) Sleep(20);
  if (ended.load() == -1) {
    ADD_FAILURE() << "the job never ended";
    VekState_StopSet(12003, 1);  // so that no further engine waits either
    // Killing the engine lets the job thread finish, so the join below cannot hang.
    kill(g_slow_engine, SIGKILL);
  }
  job.join();
  EXPECT_EQ(ended.load(), 1);
  EXPECT_EQ(g_slow_engines_run.load(), 1) << "the pages after the stop are skipped";
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(FindWindowA(kMkPdfProgressClass, nullptr), 0u);
  EXPECT_FALSE(WorkFolderExists());
  EXPECT_TRUE(MutexFree());
}

}  // namespace
