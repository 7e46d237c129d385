// The shared object's interface as a linker and a loader see it: the five
// functions and nothing else of the suite, the soname callers record, and
// callers that find it beside themselves.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/dbgprt/tests/test_monitor.h"
#include "docprint/pdfmaker/include/mkpdf.h"
#include "docprint/pdfmaker/mkpdf_job.h"
#include "docprint/pdfmaker/tests/mkpdf_root.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

extern char** environ;

namespace {

std::string Bin(const char* name) { return Kernel_ProgramFolder() + "/" + name; }

// A binutils tool's standard output; fails the test when the tool does not
// end well.
std::string Output(const char* tool, const std::vector<std::string>& args) {
  char scratch[] = "/tmp/mkpdf_object.XXXXXX";
  if (!mkdtemp(scratch)) {
    ADD_FAILURE() << "no scratch folder";
    return {};
  }
  const progrun::Outcome run = progrun::Run(tool, args, scratch, environ);
  EXPECT_EQ(run.code, 0) << tool << " (binutils): " << run.err;
  std::filesystem::remove_all(scratch);
  return run.out;
}

TEST(MkPdfObject, ExportsExactlyTheFiveFunctions) {
  const std::string object = Bin("libq2smpdft.so.1");
  ASSERT_TRUE(std::filesystem::exists(object)) << object;
  std::set<std::string> functions, others;
  std::istringstream lines(Output("/usr/bin/nm", {"-D", "--defined-only", object}));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address, kind, name;
    fields >> address >> kind >> name;
    (kind == "T" ? functions : others).insert(kind + " " + name);
  }
  // Each under the version node, so a later version can keep these.
  EXPECT_EQ(functions, (std::set<std::string>{"T MKPDF_Fini@@Q2SMPDFT_1", "T MKPDF_Init@@Q2SMPDFT_1",
                                              "T MKPDF_Page@@Q2SMPDFT_1", "T MKPDF_Page2@@Q2SMPDFT_1",
                                              "T MKPDF_PageNoSet@@Q2SMPDFT_1"}));
  // Some linkers list the node itself as an absolute symbol; nothing else.
  others.erase("A Q2SMPDFT_1");
  EXPECT_TRUE(others.empty()) << *others.begin();
}

TEST(MkPdfObject, SonameAndCallersRunPath) {
  EXPECT_NE(Output("/usr/bin/readelf", {"-d", Bin("libq2smpdft.so.1")}).find("Library soname: [libq2smpdft.so.1]"),
            std::string::npos);
  // The name the linker finds is a link to the soname's file.
  const std::filesystem::path link = Bin("libq2smpdft.so");
  ASSERT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), "libq2smpdft.so.1");
  // A RUNPATH, not an RPATH: LD_LIBRARY_PATH is searched before it. (The
  // sanitizer build's suite program also names its libraries' folders.)
  for (const char* caller : {"mkpdf_demo", "mkpdfcli"}) {
    const std::string dynamic = Output("/usr/bin/readelf", {"-d", Bin(caller)});
    const size_t runpath = dynamic.find("(RUNPATH)            Library runpath: [");
    ASSERT_NE(runpath, std::string::npos) << caller << "\n" << dynamic;
    const std::string paths = dynamic.substr(runpath, dynamic.find(']', runpath) - runpath);
    EXPECT_NE(paths.find("$ORIGIN"), std::string::npos) << caller << ": " << paths;
    EXPECT_EQ(dynamic.find("(RPATH)"), std::string::npos) << caller;
    EXPECT_NE(dynamic.find("Shared library: [libq2smpdft.so.1]"), std::string::npos) << caller;
  }
  EXPECT_NE(Output("/usr/bin/readelf", {"-d", Bin("mkpdf_demo")}).find("Library runpath: [$ORIGIN]\n"),
            std::string::npos);
}

class MkPdfObjectIntegration : public MkPdfRoot {};

// A C host that opens a job (its job options copied into the work folder)
// and ends without MKPDF_Fini: the object's unload ends the job, so neither
// the work folder nor the job mutex outlives the host, and the host's own
// locale is its own again after each call.
TEST_F(MkPdfObjectIntegration, UnloadEndsAnOpenJobAndTheHostKeepsItsLocale) {
  const std::string options = root_ + "/distiller/Settings/Standard.joboptions";
  std::ofstream(options) << "<< /CompatibilityLevel 1.4 >> setdistillerparams\n";
  const std::string dir = scratch_.dir();
  for (int run = 1; run <= 2; ++run) {  // the second finds the mutex free
    const progrun::Outcome host = progrun::Run("mkpdftest_host", {dir + "/out.pdf", options}, dir, environ);
    ASSERT_EQ(host.code, 0) << host.err;
    EXPECT_EQ(host.out, "init=1 mb_cur_max=6\n") << "run " << run;
    EXPECT_FALSE(std::filesystem::exists(root_ + "/tmp/0/MAKEPDF") || std::filesystem::exists(root_ + "/tmp/MAKEPDF"))
        << "run " << run;
  }
}

// The operator cancels the job-options dialog.
void CancelOptions(HWND dialog, int id, void*) {
  if (id == kMkPdfOptionsDialog) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

// A job-options choice cancelled: MKPDF_Init gives 0 and the job mutex
// back, so another process's MKPDF_Init returns at once while this one
// lives on.
TEST_F(MkPdfObjectIntegration, ACancelledJobOptionsChoiceLeavesNoJobToWaitFor) {
  const std::string options = root_ + "/distiller/Settings/Standard.joboptions";
  std::ofstream(options) << "<< /CompatibilityLevel 1.4 >> setdistillerparams\n";
  Ui_SetDialogHook(&CancelOptions, nullptr);
  const int32_t cancelled = MKPDF_Init(0, "C:\\out\\a.pdf", MKPDF_JOB_USER_SELECT);
  Ui_SetDialogHook(nullptr, nullptr);
  EXPECT_EQ(cancelled, 0);
  // Bounded: a mutex still held would keep the host waiting for ever.
  const std::string dir = scratch_.dir();
  const progrun::Outcome host = progrun::RunPath("/usr/bin/timeout", "timeout",
                                                 {"60", Bin("mkpdftest_host"), dir + "/out.pdf", options}, dir, environ);
  EXPECT_EQ(host.code, 0) << host.err;
  EXPECT_EQ(host.out, "init=1 mb_cur_max=6\n");
}

// Polls the window table for a top-level window of that caption.
HWND WaitForWindow(const char* caption) {
  for (int i = 0; i < 300; ++i) {
    if (HWND found = FindWindowA(nullptr, caption)) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

// The program's environment with these variables set (a sanitizer's option
// list is added to).
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& set) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : set)
      replaced = replaced || entry.rfind(name + "=", 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

// Two copies of the window layer in one process: the program's own window
// and the object's job-options dialog each take a message posted from here.
// Both copies start fonts and trace, yet the program ends fontconfig once
// (a counting FcFini preloaded), and each copy's lines come on a connection
// of its own. (Where the suite's libraries are shared objects, the program
// and the object share one copy of them.)
TEST_F(MkPdfObjectIntegration, EachCopyOfTheWindowLayerTakesPostedMessages) {
  std::ofstream(root_ + "/distiller/Settings/Standard.joboptions") << "<< >> setdistillerparams\n";
  const std::string dir = scratch_.dir();
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  const std::string fcfini_log = dir + "/fcfini.log";
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The sanitizer's runtime would refuse a library preloaded before it.
  std::vector<std::string> env_text = EnvironmentWith(
      {{"LD_PRELOAD", Kernel_ProgramFolder() + "/preload/libmkpdftest_fcfini.so"},
       {"MKPDFTEST_FCFINI", fcfini_log},
       {"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0"}});
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  progrun::Outcome run;
  std::thread program([&] { run = progrun::Run("mkpdftest_twocopies", {dir + "/out.pdf"}, dir, env.data()); });
  const HWND own = WaitForWindow("mkpdftest own window");
  const HWND options = WaitForWindow("ＰＤＦ作成－オプションの選択");
  EXPECT_NE(own, 0u);
  EXPECT_NE(options, 0u);
  DWORD pid = 0;
  if (own) GetWindowThreadProcessId(own, &pid);
  DWORD options_pid = 0;
  if (options) GetWindowThreadProcessId(options, &options_pid);
  EXPECT_EQ(pid, options_pid) << "one process holds both";
  if (own) { EXPECT_TRUE(PostMessageA(own, WM_COMMAND, 77, 0)); }
  if (options) { EXPECT_TRUE(PostMessageA(options, WM_COMMAND, IDCANCEL, 0)); }
  // A message lost would leave the program waiting: end it, so the test fails
  // instead of hanging.
  for (int i = 0; i < 200 && (own ? IsWindow(own) : false); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (pid && (IsWindow(own) || IsWindow(options))) ::kill(static_cast<pid_t>(pid), SIGKILL);
  program.join();
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "own=77 init=0\n") << run.err;
  EXPECT_EQ(progrun::ReadFile(fcfini_log), "FcFini\n");

  // Each copy traced through a connection of its own: the two lines come
  // from the program on two connections.
  EXPECT_TRUE(monitor.waitForText("mkpdftest_twocopies: own copy, text "));
  EXPECT_TRUE(monitor.waitForText("MKPDF_Init: " + dir + "/out.pdf\n"));
  monitor.stop();
  const std::vector<TestMonitor::Arrival> arrivals = monitor.arrivals();
  const TestMonitor::Arrival* own_line = nullptr;
  const TestMonitor::Arrival* object_line = nullptr;
  for (const TestMonitor::Arrival& a : arrivals) {
    if (a.pid != static_cast<int32_t>(pid)) continue;
    if (a.text.rfind("mkpdftest_twocopies: own copy, text ", 0) == 0) own_line = &a;
    if (a.text == "MKPDF_Init: " + dir + "/out.pdf\n") object_line = &a;
  }
  ASSERT_NE(own_line, nullptr);
  ASSERT_NE(object_line, nullptr);
#if defined(MKPDF_OBJECT_OWN_COPIES)
  EXPECT_NE(own_line->connection, object_line->connection);
#else
  EXPECT_EQ(own_line->connection, object_line->connection) << "one copy of the suite's libraries, one connection";
#endif
  EXPECT_NE(own_line->text, "mkpdftest_twocopies: own copy, text 0 wide\n") << "no font measured the text";
}

}  // namespace
