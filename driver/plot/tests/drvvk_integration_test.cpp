#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver/plot/tests/drv_root_fixture.h"
#include "maker/drawdb/tests/generated_drawing.h"
#include "maker/drawdb/records.h"
#include "maker/imagefile/sample_files.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/user/window.h"
#include "spooler/state/vek_state.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
  return out;
}

void WriteSampleEmf(const std::string& path);

class DrvvkIntegration : public DrvJobTest {
 protected:
  // A sheet of machine 103 over a drawing of 200,000 elements, long enough
  // to write that a stop finds its script under way; the machine's stop
  // flag open.
  void BigSheetOn103(const char* copies) {
    WriteSampleEmf(Data("P.EMF"));
    ASSERT_TRUE(Drv_WriteGeneratedDrawing(Data("BIG.DRW"), 200000, Data("P.EMF")));
    Sheet("BIG", 103, "BIG.DRW", {copies});
    ASSERT_EQ(VekState_StopGetInit(), 1);
    ASSERT_LT(VekState_ClaimSlot(103), VEKSTATE_SLOTS);
  }
  // Runs drvvk on the job under a stand-in spooler: a child of this process
  // (made subreaper, so the driver then belongs to it) that starts the
  // driver, does `then`, and ends. The driver's pid (0 when it was not
  // started) and its wait status; its standard error goes to err_path.
  template <class Then>
  pid_t DriverUnderEndingParent(const std::string& job, const std::string& err_path, int* status, Then then) {
    const std::string path = Kernel_ProgramFolder() + "/drvvk";
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return 0;
    int pids[2];
    if (pipe(pids) != 0) return 0;
    const pid_t parent = fork();
    if (parent == 0) {
      std::vector<char*> argv = {const_cast<char*>("drvvk"), const_cast<char*>(job.c_str()), nullptr};
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      pid_t driver = 0;
      if (posix_spawn(&driver, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) _exit(1);
      (void)!write(pids[1], &driver, sizeof driver);
      _exit(then() ? 0 : 1);
    }
    close(pids[1]);
    pid_t driver = 0;
    if (parent < 0 || read(pids[0], &driver, sizeof driver) != sizeof driver) driver = 0;
    close(pids[0]);
    if (parent > 0) waitpid(parent, status, 0);
    if (driver > 0) waitpid(driver, status, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    return driver;
  }
};

TEST_F(DrvvkIntegration, ThreeCopiesRunTheOutputProgramOnIdenticalScripts) {
  Sheet("KINDS", 103, "KINDS.DRW", {"copies=3"});
  const progrun::Outcome run = Run("drvvk", {Job("job.PMP", {{"KINDS.DRW", "KINDS"}})});
  EXPECT_EQ(run.code, 0) << run.err;
  const std::vector<std::string> log = Lines(Received(103, "received.log"));
  ASSERT_EQ(log.size(), 3u) << run.err;
  for (const std::string& line : log) {
    EXPECT_EQ(Fields(line)[0], "DRVGPOUT");
    EXPECT_EQ(Fields(line).back(), "ok") << line;
  }
  const std::string first = progrun::ReadFile(Received(103, "DRVGPOUT-1.PMP"));
  EXPECT_GT(first.size(), 1000u);
  EXPECT_EQ(progrun::ReadFile(Received(103, "DRVGPOUT-2.PMP")), first);
  EXPECT_EQ(progrun::ReadFile(Received(103, "DRVGPOUT-3.PMP")), first);
  const progrun::Outcome check = Run("pagescript-check", {Received(103, "DRVGPOUT-1.PMP")});
  EXPECT_EQ(check.code, 0) << check.err;
  // The stand-in deleted the script; the backup is gone too.
  EXPECT_FALSE(fs::exists(Data("job.PMP")));
  EXPECT_FALSE(fs::exists(Data("job.~BK")));
}

// A sheet made with the machine's pen rows plots each pen at its width and
// colour; without them every pen is black at the thinnest width.
TEST_F(DrvvkIntegration, TheMachinesPenRowsGiveThePensWidthAndColour) {
  auto pens = [&](const std::vector<std::string>& fields) {
    Sheet("KINDS", 103, "KINDS.DRW", fields);
    const progrun::Outcome run = Run("drvvk", {Job("job.PMP", {{"KINDS.DRW", "KINDS"}})});
    EXPECT_EQ(run.code, 0) << run.err;
    std::set<std::string> seen;
    for (const std::string& line : Lines(Received(103, "DRVGPOUT-1.PMP")))
      if (line.rfind("0 ", 0) == 0) seen.insert(line.substr(0, line.find_last_not_of("\r") + 1));
    fs::remove_all(Received(103, ""));
    return seen;
  };
  EXPECT_EQ(pens({}), (std::set<std::string>{"0 0 0 0 1"}));
  const std::set<std::string> machine = pens({"machinepens=1"});
  EXPECT_TRUE(machine.count("0 0 0 0 25")) << ::testing::PrintToString(machine);
  EXPECT_TRUE(machine.count("0 0 0 255 50")) << ::testing::PrintToString(machine);
}

TEST_F(DrvvkIntegration, ExitCodes) {
  // No argument: the usage line, 11.
  progrun::Outcome run = Run("drvvk", {});
  EXPECT_EQ(run.code, 11);
  EXPECT_NE(run.err.find("Error! DRVVK.EXE"), std::string::npos) << run.err;
  EXPECT_EQ(Run("drvvkt", {}).code, 11);
  EXPECT_EQ(Run("drvvk", {"--help"}).code, 0);
  EXPECT_EQ(Run("drvvk", {"--fast"}).code, 2);
  // A parameter file that is not there: the job ended early.
  EXPECT_EQ(Run("drvvk", {"C:\\data\\none.PM"}).code, 1);

  // Copies 0: the script is written whole and nothing runs.
  Sheet("KINDS", 103, "KINDS.DRW", {"copies=0"});
  run = Run("drvvk", {Job("zero.PMP", {{"KINDS.DRW", "KINDS"}})});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_FALSE(fs::exists(Received(103, "received.log")));
  EXPECT_EQ(Run("pagescript-check", {Data("zero.PMP")}).code, 0);

  // The output program is not installed (a program folder of the driver
  // alone): one traced attempt per copy, and the job is not done; the same
  // for the RIP engine, which starts in a folder of its own.
  fs::create_directories(dir_ + "/bin");
  fs::copy_file(Kernel_ProgramFolder() + "/drvvk", dir_ + "/bin/drvvk");
  const std::string program = dir_ + "/bin/drvvk";
  auto run_alone = [&](const std::string& job, std::string* err) {
    std::vector<char*> argv = {const_cast<char*>("drvvk"), const_cast<char*>(job.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    *err = progrun::ReadFile(dir_ + "/err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  Sheet("TWO", 103, "KINDS.DRW", {"copies=2"});
  std::string err;
  EXPECT_EQ(run_alone(Job("two.PMP", {{"KINDS.DRW", "TWO"}}), &err), 1) << err;
  size_t attempts = 0;
  for (size_t at = err.find("DRVGPOUT.EXE"); at != std::string::npos; at = err.find("DRVGPOUT.EXE", at + 1))
    ++attempts;
  EXPECT_EQ(attempts, 2u) << err;
  EXPECT_FALSE(fs::exists(Data("two.~BK")));
  EXPECT_FALSE(fs::exists(Received(103, "received.log")));

  Sheet("RIP", 8651, "KINDS.DRW", {"copies=1", "rip=1"});
  EXPECT_EQ(run_alone(Job("rip.PMP", {{"KINDS.DRW", "RIP"}}), &err), 1) << err;
  EXPECT_NE(err.find("ROVA2.EXE"), std::string::npos) << err;  // the engine was looked for, and missed
  EXPECT_FALSE(fs::exists(Data("rip.~BK")));
  EXPECT_FALSE(fs::exists(Received(8651, "received.log")));
}

// vekprnsheet says what it cannot read or write with the reason, on
// standard error alone, and writes nothing.
TEST_F(DrvvkIntegration, ThePrintSheetMakerNamesTheFileAndTheReason) {
  fs::create_directories(Data("FOLDER.PS"));
  const struct {
    std::string drawing, sheet, said;
  } cases[] = {
      {"C:\\data\\NONE.DRW", Data("X.PS"), "cannot read the drawing C:\\data\\NONE.DRW (" + Data("NONE.DRW") +
                                                   "): the file does not exist"},
      {"C:\\data\\KINDS.DRW", Data("no/X.PS"), "cannot write " + Data("no/X.PS") + ": the folder does not exist"},
      {"C:\\data\\KINDS.DRW", Data("FOLDER.PS"), "cannot write " + Data("FOLDER.PS") + ": it is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet);
    const progrun::Outcome run = Run("vekprnsheet", {"103", c.drawing, c.sheet});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vekprnsheet: " + c.said + "\n");
  }
  EXPECT_FALSE(fs::exists(Data("X.PS")));
}

// Only an output program that put the sheet out (exit 0) makes a printed
// job: a script it refused, a failure and a crash or kill fail the job, the
// last with a code of its own so that the spooler can say so.
TEST_F(DrvvkIntegration, TheOutputProgramsEndDecidesTheJobs) {
  struct Case {
    const char* variable;
    const char* value;
    int code;
  };
  const Case cases[] = {
      {"VEK_STANDIN_EXIT", "0", 0},
      {"VEK_STANDIN_EXIT", "3", 1},  // the script refused
      {"VEK_STANDIN_EXIT", "1", 1},
      {"VEK_STANDIN_SIGNAL", "15", 12},  // terminated
      {"VEK_STANDIN_SIGNAL", "9", 12},   // killed
  };
  Sheet("ONE", 103, "KINDS.DRW", {"copies=1"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    setenv(c.variable, c.value, 1);
    const progrun::Outcome run = Run("drvvk", {Job("one.PMP", {{"KINDS.DRW", "ONE"}})});
    unsetenv(c.variable);
    EXPECT_EQ(run.code, c.code) << run.err;
    // The stand-in ran (and recorded the script) every time.
    EXPECT_TRUE(fs::exists(Received(103, "received.log")));
    EXPECT_FALSE(fs::exists(Data("one.~BK")));
  }
}

TEST_F(DrvvkIntegration, AScriptNotWrittenWholeIsDeletedAndTheJobFails) {
  Sheet("KINDS", 103, "KINDS.DRW", {"copies=1"});
  const std::string job = Job("full.PMP", {{"KINDS.DRW", "KINDS"}});
  // Files of the child may not grow past 1500 bytes: the script's write
  // fails as on a full disk.
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit limit = old_limit;
  limit.rlim_cur = 1500;
  signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  const progrun::Outcome run = Run("drvvk", {job});
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_FALSE(fs::exists(Data("full.PMP")));
  EXPECT_FALSE(fs::exists(Data("full.~BK")));
  EXPECT_FALSE(fs::exists(Received(103, "received.log")));
}

TEST_F(DrvvkIntegration, AStopFlagSetBeforeTheRunEndsBothDriversWithNothingLeft) {
  Sheet("KINDS", 103, "KINDS.DRW", {"copies=2"});
  ASSERT_EQ(VekState_StopGetInit(), 1);
  ASSERT_LT(VekState_ClaimSlot(103), VEKSTATE_SLOTS);
  for (const char* program : {"drvvk", "drvvkt"}) {
    ASSERT_EQ(VekState_StopSet(103, 1), 1);
    const progrun::Outcome run = Run(program, {Job("stop.PMP", {{"KINDS.DRW", "KINDS"}})});
    EXPECT_EQ(run.code, 100) << program << run.err;
    const std::string line = std::string("中止終了しました。(") + (program[5] ? "DRVVKT.EXE)" : "DRVVK.EXE)");
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(Data("stop.PMP")));
    EXPECT_FALSE(fs::exists(Data("stop.~BK")));
    EXPECT_FALSE(fs::exists(Received(103, "received.log")));
  }
  VekState_StopSet(103, 0);
  VekState_StopGetTerm();
}

TEST_F(DrvvkIntegration, TheRipEngineRunsInItsFolderOnAQuotedScriptPathAndIsHidden) {
  ASSERT_TRUE(fs::is_directory(dir_ + "/r/vek/ROVA2"));  // made by vekroot init
  Sheet("RIP", 8651, "KINDS.DRW", {"copies=1", "rip=1"});
  ASSERT_EQ(VekState_StopGetInit(), 1);
  ASSERT_LT(VekState_ClaimSlot(8651), VEKSTATE_SLOTS);
  // The status dialog publishes itself in the slot while it is open: watch
  // the slot from here during the run.
  VekState* watched = VekState_Alloc();
  ASSERT_NE(watched, nullptr);
  const int watched_slot = VekState_FindSlot(watched, 8651);
  ASSERT_GE(watched_slot, 0);
  std::atomic<bool> running{true};
  std::atomic<uint32_t> dialog{0};
  std::thread watcher([&] {
    while (running) {
      if (const uint32_t h = VekStateSlot_DrvWindow(&watched->slots[watched_slot])) dialog = h;
      usleep(200);
    }
  });
  const progrun::Outcome run = Run("drvvk", {Job("rip job.PMP", {{"KINDS.DRW", "RIP"}})});
  running = false;
  watcher.join();
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(dialog.load(), 0u) << "the status dialog was never open";
  EXPECT_FALSE(IsWindow(HWND(dialog.load())));
  const std::vector<std::string> log = Lines(Received(8651, "received.log"));
  ASSERT_EQ(log.size(), 1u) << run.err;
  const std::vector<std::string> f = Fields(log[0]);
  ASSERT_EQ(f.size(), 8u) << log[0];
  EXPECT_EQ(f[0], "ROVA2");
  EXPECT_EQ(f[3], "C:\\vek\\ROVA2") << log[0];
  EXPECT_EQ(f[4], "C:\\data\\rip job.PMP");
  EXPECT_EQ(f[6], "ok") << log[0];
  EXPECT_EQ(f[7], "window hidden");
  // The slot is left as the job found it: no stop, no driver window.
  VekState* block = VekState_Alloc();
  ASSERT_NE(block, nullptr);
  const int slot = VekState_FindSlot(block, 8651);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(VekStateSlot_Stop(&block->slots[slot]), 0);
  EXPECT_EQ(VekStateSlot_DrvWindow(&block->slots[slot]), 0u);
  VekState_StopGetTerm();
}

// A small metafile: a filled box.
void WriteSampleEmf(const std::string& path) {
  HDC dc = CreateEnhMetaFileA(0, path.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, 0u);
  Rectangle(dc, 0, 0, 600, 400);
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
}

// Files of the folder (native) whose extension is one of the given ones.
std::vector<std::string> FilesWith(const std::string& folder, const std::vector<std::string>& extensions) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    for (const std::string& ext : extensions)
      if (entry.path().extension() == ext) found.push_back(entry.path().filename().string());
  return found;
}

// The demonstration root brings the RIP machine's colour file; a job for
// it without the file still runs, all in black, and the trace says why.
TEST_F(DrvvkIntegration, AMissingColourFileIsTraced) {
  const std::string colours = dir_ + "/r/cabinet/2/8651.CLR";
  ASSERT_TRUE(fs::exists(colours));
  Sheet("RIP", 8651, "KINDS.DRW", {"copies=1", "rip=1"});
  progrun::Outcome run = Run("drvvk", {Job("rip.PMP", {{"KINDS.DRW", "RIP"}})});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err.find("8651.CLR"), std::string::npos) << run.err;
  fs::remove(colours);
  run = Run("drvvk", {Job("rip.PMP", {{"KINDS.DRW", "RIP"}})});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("8651.CLR"), std::string::npos) << run.err;
}

TEST_F(DrvvkIntegration, AMetafilesBitmapGoesAtTheJobsEndAndAForeignOneStays) {
  WriteSampleEmf(Data("P.EMF"));
  ASSERT_TRUE(Drv_WriteGeneratedDrawing(Data("META.DRW"), 12, Data("P.EMF")));
  Sheet("META", 103, "META.DRW", {"copies=1"});
  const std::string tmp = dir_ + "/r/tmp/103";
  fs::create_directories(tmp);
  std::ofstream(tmp + "/OTHER.MFB") << "another program's bitmap";
  setenv("VEK_STANDIN_KEEP", "1", 1);
  const progrun::Outcome run = Run("drvvk", {Job("meta.PMP", {{"META.DRW", "META"}})});
  unsetenv("VEK_STANDIN_KEEP");
  EXPECT_EQ(run.code, 0) << run.err;
  // The script placed a bitmap of the machine's temporary folder.
  const std::string script = progrun::ReadFile(Received(103, "DRVGPOUT-1.PMP"));
  const size_t at = script.find("FILENAME = [C:\\tmp\\103\\");
  ASSERT_NE(at, std::string::npos) << script.substr(0, 2000);
  EXPECT_EQ(script.substr(script.find(']', at) - 4, 4), ".MFB");
  EXPECT_EQ(FilesWith(tmp, {".MFB"}), std::vector<std::string>{"OTHER.MFB"});
}

// A filled area bounded by groups whose members (a circle outside, a
// polyline square as the hole) lie on `layer`.
void WriteRingDrawing(const std::string& path, int16_t layer) {
  using RB = DrawDbRecordBuilder;
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 200, 200);
  const int16_t a_line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, nullptr);
  const int16_t a_face = DrawDb_RegisterAttr(&d, kAttrFace, 2, 3, nullptr);
  const int32_t circle = DrawDb_Append(&d, RB(4, layer, 1, a_line).F64(100).F64(100).F64(50).Bytes());
  const int32_t square = DrawDb_Append(&d, RB(6, layer, 1, a_line).I16(0).F64(90).F64(90).F64(110).F64(90)
                                               .F64(110).F64(110).F64(90).F64(110).F64(90).F64(90).Bytes());
  auto group = [&](int32_t member) {
    RB g(13, 1, 0, 0);
    return DrawDb_Append(&d, g.Zeros(52).I32(member).Bytes());
  };
  const int32_t outer = group(circle), hole = group(square);
  DrawDb_Append(&d, RB(16, 1, 1, a_line).I16(a_face).I16(-4).F64(0).F64(0).F64(0).Zeros(24).I32(outer).I32(hole).Bytes());
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;
}

// A circle bounding a fill is painted whether or not its own layer is
// printed: the paint section is the same as with the members on layer 1.
TEST_F(DrvvkIntegration, ACircleOffThePrintedLayersStillBoundsItsFill) {
  auto paint = [&](int16_t layer) {
    WriteRingDrawing(Data("RING.DRW"), layer);
    Sheet("R", 103, "RING.DRW", {"copies=0"});
    const progrun::Outcome run = Run("drvvk", {Job("ring.PMP", {{"RING.DRW", "R"}})});
    EXPECT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = Lines(Data("ring.PMP"));
    auto start = std::find(lines.begin(), lines.end(), "GO_PAINT\r");
    auto end = std::find(start, lines.end(), "FINISH_PAINT\r");
    return std::vector<std::string>(start, end);
  };
  const std::vector<std::string> printed = paint(1);
  const auto circles = std::count_if(printed.begin(), printed.end(), [](const std::string& l) { return l.rfind("4 ", 0) == 0; });
  EXPECT_EQ(circles, 1);
  EXPECT_EQ(paint(0), printed);
  EXPECT_EQ(paint(32766), printed);
}

// A filled circle of its own centre and radius (its boundary: the circle
// and a segment of kind 7, which has no outline) painted with `pattern`,
// and a 24-bit image pasted after it.
void WriteFaceAndImageDrawing(const std::string& path, int16_t pattern, const std::string& image) {
  using RB = DrawDbRecordBuilder;
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, 200, 200);
  const int16_t a_line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, nullptr);
  const int16_t a_face = DrawDb_RegisterAttr(&d, kAttrFace, 2, pattern, nullptr);
  auto segment = [](int16_t kind, double x1, double y1, double x2) {
    std::vector<uint8_t> bytes(50, 0);
    std::memcpy(bytes.data(), &kind, 2);
    const double v[3] = {x1, y1, x2};
    std::memcpy(bytes.data() + 2, v, sizeof v);
    return bytes;
  };
  const std::vector<uint8_t> circle = segment(4, 100, 100, 30), odd = segment(7, 10, 10, 20);
  DrawDb_Append(&d, RB(16, 1, 1, a_line).I16(a_face).I16(4).F64(100).F64(100).F64(30).Zeros(24)
                       .Raw(circle.data(), 50).Raw(odd.data(), 50).Bytes());
  DrawDb_Append(&d, DrawDb_PasteRecord(100, 100, image, 0, 0, 0));
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, 1);
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;
}

// A face is written with its own centre and radius, and a boundary segment
// of no known kind is left out with its kind traced. Images see through to
// what was painted: not to a face whose paint the machine refused (a
// pattern of no known fill kind), which leaves nothing on the page.
TEST_F(DrvvkIntegration, AFacesCircleIsItsOwnAndOnlyAPaintedFaceMakesImagesSeeThrough) {
  ASSERT_EQ(ImgSample_Bmp(Data("P24.BMP").c_str(), 8, 8, 24, false, 3780), 0);
  // Pattern 199 of the suite's table made a fill kind of none.
  std::string table;
  for (const auto& e : fs::recursive_directory_iterator(dir_ + "/r"))
    if (e.path().filename() == "PPATTERN.FIL") table = e.path().string();
  ASSERT_FALSE(table.empty());
  {
    std::fstream f(table, std::ios::binary | std::ios::in | std::ios::out);
    std::string record(25, '\0');
    record[0] = 9;
    f.seekp(198 * 25);
    f.write(record.data(), 25);
  }
  struct Case {
    int16_t pattern;
    bool painted;
  };
  for (const Case c : {Case{3, true}, Case{199, false}}) {
    SCOPED_TRACE(c.pattern);
    WriteFaceAndImageDrawing(Data("FACE.DRW"), c.pattern, "C:\\data\\P24.BMP");
    Sheet("F", 103, "FACE.DRW", {"copies=0"});
    const progrun::Outcome run = Run("drvvk", {Job("face.PMP", {{"FACE.DRW", "F"}})});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Run("pagescript-check", {Data("face.PMP")}).code, 0);
    const std::vector<std::string> lines = Lines(Data("face.PMP"));
    auto paint = std::find(lines.begin(), lines.end(), "GO_PAINT\r");
    std::vector<std::string> fill(paint == lines.end() ? paint : paint + 1,
                                  std::find(paint, lines.end(), "FINISH_PAINT\r"));
    std::string range;
    for (const std::string& l : lines)
      if (l.rfind("SEETHROUGH_RANGE = ", 0) == 0) range = l;
    const bool traced = ("\n" + run.err).find("\n7\n") != std::string::npos;
    if (!c.painted) {
      EXPECT_TRUE(fill.empty());
      EXPECT_EQ(range, "SEETHROUGH_RANGE = 0\r");
      EXPECT_FALSE(traced) << run.err;
      continue;
    }
    // The outline's start carries the face's circle: that of its boundary.
    auto start = std::find_if(fill.begin(), fill.end(), [](const std::string& l) { return l.rfind("16 ", 0) == 0; });
    ASSERT_NE(start, fill.end());
    ASSERT_NE(start + 1, fill.end());
    const std::string circle = *(start + 1);
    ASSERT_EQ(circle.rfind("4 ", 0), 0u) << circle;
    EXPECT_EQ(*start, "16 " + circle.substr(2, circle.size() - 3) + " ST\r");
    EXPECT_EQ(*(start + 2), "16 0 0 0 ED\r");
    EXPECT_EQ(range, "SEETHROUGH_RANGE = 15\r");
    EXPECT_TRUE(traced) << run.err;
  }
}

// The drawing's background image replaced by a bilevel TIFF under the same
// name: the image library measures it (a TIFF's header read as a BMP's gave
// garbage sizes), so the clip is its 40 x 20 pixels and, at one bit, no CMS.
TEST_F(DrvvkIntegration, ABackgroundTiffIsPlacedByItsOwnSize) {
  ASSERT_EQ(ImgSample_BilevelTiff(Data("BACK.BMP").c_str(), 40, 20, 1, 300), 0);
  Sheet("I", 101, "IMAGES.DRW", {"copies=0"});
  const progrun::Outcome run = Run("drvvk", {Job("back.PMP", {{"IMAGES.DRW", "I"}})});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<std::string> lines = Lines(Data("back.PMP"));
  auto at = std::find(lines.begin(), lines.end(), "FILENAME = [C:\\data\\BACK.BMP]\r");
  ASSERT_NE(at, lines.end());
  auto value = [&](const std::string& key) {
    for (auto l = at; l != lines.end() && *l != "GO_IMAGE\r"; ++l)
      if (l->rfind(key + " = ", 0) == 0) return l->substr(key.size() + 3, l->size() - key.size() - 4);
    return std::string("?");
  };
  EXPECT_EQ(value("CLIP_EX"), "40");
  EXPECT_EQ(value("CLIP_EY"), "20");
  EXPECT_EQ(value("CMS_FILENAME"), "[]");
  EXPECT_EQ(Run("pagescript-check", {Data("back.PMP")}).code, 0);
}

// Stop while a large script is written: the flag is set as soon as the
// script exists, long before 200,000 elements are through.
TEST_F(DrvvkIntegration, AStopWhileALargeScriptIsWrittenLeavesNothing) {
  ASSERT_NO_FATAL_FAILURE(BigSheetOn103("copies=2"));
  const std::string tmp = dir_ + "/r/tmp/103";
  for (const char* program : {"drvvk", "drvvkt"}) {
    ASSERT_EQ(VekState_StopSet(103, 0), 1);
    const std::string job = Job("big.PMP", {{"BIG.DRW", "BIG"}});
    const std::string path = Kernel_ProgramFolder() + "/" + program;
    std::vector<char*> argv = {const_cast<char*>(program), const_cast<char*>(job.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    bool seen = false;
    for (int i = 0; i < 20000 && !seen; ++i) {
      seen = fs::exists(Data("big.PMP"));
      if (!seen) usleep(500);
    }
    EXPECT_TRUE(seen) << program;
    VekState_StopSet(103, 1);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string err = progrun::ReadFile(dir_ + "/err.txt");
    EXPECT_EQ(WEXITSTATUS(status), 100) << program << err;
    const std::string line = std::string("中止終了しました。(") + (program[5] ? "DRVVKT.EXE)" : "DRVVK.EXE)");
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(Data("big.PMP"))) << program;
    EXPECT_FALSE(fs::exists(Data("big.~BK"))) << program;
    EXPECT_TRUE(FilesWith(tmp, {".MFB", ".IDL", ".idl", ".mfb"}).empty()) << program;
    EXPECT_FALSE(fs::exists(Received(103, "received.log"))) << program;
  }
  VekState_StopSet(103, 0);
  VekState_StopGetTerm();
}

// A spooler killed between starting the driver and the driver's load leaves
// it a parent (init or a subreaper) that never changes: the driver learns it
// from the starter it was told, and touches nothing, as that spooler's next
// start may be sending the sheet anew with a parameter file of the same
// name. Told its real parent, it prints.
TEST_F(DrvvkIntegration, ADriverWhoseStarterEndedBeforeItLoadedPutsNothingOut) {
  Sheet("ONE", 103, "KINDS.DRW", {"copies=1"});
  ASSERT_EQ(VekState_StopGetInit(), 1);
  ASSERT_LT(VekState_ClaimSlot(103), VEKSTATE_SLOTS);
  ASSERT_EQ(VekState_StopSet(103, 0), 1);
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  struct Case {
    pid_t starter;
    int code;
  };
  for (const Case& c : {Case{ended, 100}, Case{getpid(), 0}}) {
    SCOPED_TRACE(c.starter);
    fs::remove_all(dir_ + "/r/spool/103/received");
    const std::string job = Job("one.PMP", {{"KINDS.DRW", "ONE"}});
    const std::string param = progrun::ReadFile(Data("job.PM"));
    setenv(kKernelStarterVariable, std::to_string(c.starter).c_str(), 1);
    const progrun::Outcome run = Run("drvvk", {job});
    unsetenv(kKernelStarterVariable);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.err.find("起動元が終了しました") != std::string::npos, c.code == 100) << run.err;
    EXPECT_EQ(fs::exists(Received(103, "received.log")), c.code == 0);
    if (c.code == 100) {
      EXPECT_FALSE(fs::exists(Data("one.PMP")));
      EXPECT_EQ(progrun::ReadFile(Data("job.PM")), param);
    }
    EXPECT_EQ(VekState_StopGet(103), 0);
  }
  VekState_StopGetTerm();
}

// A spooler killed before it recorded its driver's run: the driver whose
// output then went out records that itself, under the job the parameter
// file names, so the next start (which waits for the driver) finishes the
// job rather than print it again.
TEST_F(DrvvkIntegration, ADriverWhoseOutputWentOutAfterItsUnrecordingSpoolerEndedRecordsItDone) {
  Sheet("ONE", 103, "KINDS.DRW", {"copies=1"});
  ASSERT_EQ(VekState_StopGetInit(), 1);
  ASSERT_LT(VekState_ClaimSlot(103), VEKSTATE_SLOTS);
  ASSERT_EQ(VekState_StopSet(103, 0), 1);
  const std::string job = Job("one.PMP", {{"KINDS.DRW", "ONE"}});
  std::string text = progrun::ReadFile(Data("job.PM"));
  text.insert(text.find("\r\n") + 2, "JOBPART = [C:\\data\\KINDS.DRW]\r\n");
  std::ofstream(Data("job.PM"), std::ios::binary) << text;
  const std::string hold = dir_ + "/hold";
  ASSERT_EQ(mkfifo(hold.c_str(), 0600), 0);
  setenv("VEK_STANDIN_HOLD", hold.c_str(), 1);
  const std::string err_path = dir_ + "/err.txt";
  // The spooler's stand-in starts the driver and ends once the output
  // program waits on the FIFO (its open for writing returns then); its end
  // closes the FIFO and lets the output go out.
  int status = 0;
  const pid_t driver =
      DriverUnderEndingParent(job, err_path, &status, [&] { return open(hold.c_str(), O_WRONLY) >= 0; });
  unsetenv("VEK_STANDIN_HOLD");
  ASSERT_GT(driver, 0);
  const std::string err = progrun::ReadFile(err_path);
  EXPECT_TRUE(fs::exists(Received(103, "received.log"))) << err;
  const std::string record = progrun::ReadFile(Kernel_RunDir() + "/vekout-" + std::to_string(driver));
  EXPECT_EQ(record.rfind("103 ", 0), 0u) << record << err;
  EXPECT_NE(record.find(" C:\\data\\KINDS.DRW\tpart\n"), std::string::npos) << record;
  EXPECT_NE(record.find("\nDONE\n"), std::string::npos) << record;
  VekState_StopSet(103, 0);
  VekState_StopGetTerm();
}

// A driver whose spooler was killed gives its sheet up, as the spooler's
// next start prints it again; the machine's stop flag stays clear, or the
// run that next start begins would be stopped and its job dropped unprinted.
TEST_F(DrvvkIntegration, ADriverWhoseSpoolerEndedStopsAloneAndLeavesTheMachinesStopFlag) {
  ASSERT_NO_FATAL_FAILURE(BigSheetOn103("copies=1"));
  ASSERT_EQ(VekState_StopSet(103, 0), 1);
  const std::string job = Job("orphan.PMP", {{"BIG.DRW", "BIG"}});
  const std::string script = Data("orphan.PMP");
  const std::string err_path = dir_ + "/err.txt";
  // The driver's parent (the spooler's stand-in) ends once the script is
  // being written; the driver then belongs to this process.
  int status = 0;
  ASSERT_GT(DriverUnderEndingParent(job, err_path, &status,
                                    [&] {
                                      for (int i = 0; i < 40000 && access(script.c_str(), F_OK) != 0; ++i)
                                        usleep(500);
                                      return true;
                                    }),
            0);
  const std::string err = progrun::ReadFile(err_path);
  EXPECT_EQ(WEXITSTATUS(status), 100) << err;
  EXPECT_NE(err.find("起動元が終了しました"), std::string::npos) << err;
  EXPECT_EQ(VekState_StopGet(103), 0);
  EXPECT_FALSE(fs::exists(script));
  EXPECT_FALSE(fs::exists(Received(103, "received.log")));
  VekState_StopSet(103, 0);
  VekState_StopGetTerm();
}

}  // namespace
