/*
 * Runs one job through the controller and checks the returned code and the files left behind. The
 * fixture writes a raw sheet record for machine 8651 as job.DAT; each test writes a parameter file
 * naming it, then calls RastCtl_RunJob. Expected paths come from RastCtl_MakeTargetNames, so the
 * tests look in the same machine folder the run uses. Two integration tests start the rastctl
 * program itself: one checks exit codes and messages for each argument list, the other catches its
 * trace on a debug pipe served by a thread of the test.
 */
#include "raster/rastctl/controller_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "maker/settings/settings.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/kernel/pipes.h"
#include "toolframe/nmp/nmp.h"
#include "base/dbgprt/dbgprt.h"
#include "raster/rastimg/tests/rast_image_fixture.h"

extern char** environ;

namespace {

using namespace rastimgtest;
namespace fs = std::filesystem;

class ControllerRun : public RastImgFiles {
 protected:
  // The record is written at its full size, since a record of any other length is refused; only
  // the drawing path and machine are set.
  ControllerRun() {
    VekSheetRecord record{};
    std::strcpy(record.drawing_path, "C:\\A.DRW");
    record.print.machine_id = 8651;
    std::ofstream(Path("job.DAT"), std::ios::binary).write(reinterpret_cast<const char*>(&record), sizeof record);
  }
  // The native form of a suite folder.
  static std::string Native(const std::string& windows) { return Kernel_MapPath(windows, PathMust::MayCreate).value_or(""); }
  void Param(const std::string& lines) { std::ofstream(Path("p.prm")) << lines; }
  // An EXPECT rather than an ASSERT, so a failure is marked but the caller still gets the possibly
  // empty folder.
  std::string Folder() {
    RasterJob job;
    job.record.print.machine_id = 8651;
    std::string folder;
    EXPECT_TRUE(RastCtl_MakeTargetNames(&job, &folder));
    return folder;
  }
};

}  // namespace

// Thread 3 gives the suffix 3 on both names; the folder ends in a backslash so the names join to
// it directly.
TEST_F(ControllerRun, TargetNamesPerThreadInTheMachinesFolder) {
  RasterJob job;
  job.record.print.machine_id = 8651;
  job.thread = 3;
  std::string folder;
  ASSERT_TRUE(RastCtl_MakeTargetNames(&job, &folder));
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_EQ(job.targetPath, folder + "Target.BM3");
  EXPECT_EQ(job.rtlPath, folder + "Target.RT3");
}

// An empty second line makes this a clean-up run.
TEST_F(ControllerRun, TheCleanUpDeletesTheListedKindsAndTheRecord) {
  const std::string folder = Native(Folder());
  fs::create_directories(folder);
  // The kept file named PRM, with no dot, shows that a name ending in a listed kind is not enough;
  // the kind must follow a dot.
  const char* gone[] = {"1A.PRM", "2.BIN", "3.IMG", "4.CMY", "Target.BM1", "Target.RT2", "x.MI1", "5.SRC", "6.OLN", "7.MFB"};
  const char* kept[] = {"keep.TXT", "9.WF", "PRM"};
  for (const char* n : gone) std::ofstream(folder + "/" + n) << "x";
  for (const char* n : kept) std::ofstream(folder + "/" + n) << "x";
  Param(Path("job.DAT") + "\n\n5\n2\n");  // lines 3 and 4 do not matter
  RasterJob job;
  EXPECT_EQ(RastCtl_RunJob(&job, Path("p.prm").c_str()), 0);
  for (const char* n : gone) EXPECT_FALSE(fs::exists(folder + "/" + n)) << n;
  for (const char* n : kept) EXPECT_TRUE(fs::exists(folder + "/" + n)) << n;
  EXPECT_FALSE(fs::exists(Path("job.DAT")));
}

// Code 1 is a parameter line longer than a path field, and code 2 is a record of 3000 bytes, short
// of a whole one.
TEST_F(ControllerRun, UnreadableFilesAndTheInformationFile) {
  RasterJob job;
  Param("C:\\" + std::string(300, 'a') + "\nC:\\s.PRN\n");
  EXPECT_EQ(RastCtl_RunJob(&job, Path("p.prm").c_str()), 1);

  std::ofstream(Path("short.DAT"), std::ios::binary) << std::string(3000, '\0');
  Param(Path("short.DAT") + "\n\n");  // a clean-up run of a cut record deletes nothing
  job = RasterJob{};
  EXPECT_EQ(RastCtl_RunJob(&job, Path("p.prm").c_str()), 2);
  EXPECT_TRUE(fs::exists(Path("short.DAT")));

  char common[MAX_PATH] = {};
  ASSERT_TRUE(VekIni_GetTmpDir(0, common));
  std::string info = common;
  while (!info.empty() && info.back() == '\\') info.pop_back();
  info = Native(info + "\\8651.BI");
  // Pass -1: the information file alone.
  Param(Path("job.DAT") + "\nC:\\s.PRN\n-1\n0\n");
  // Thread 0 is read as 1, so this run writes the information file and returns 0.
  job = RasterJob{};
  EXPECT_EQ(RastCtl_RunJob(&job, Path("p.prm").c_str()), 0);
  EXPECT_EQ(Bytes(info), "\r\n0 0\r\n0 0\r\n" + job.rtlPath + "\r\n");
  EXPECT_EQ(job.thread, 1);
  // Two lines, and a drawing that cannot be read: 3 after the information file.
  fs::remove(info);
  Param(Path("job.DAT") + "\nC:\\s.PRN\n");
  job = RasterJob{};
  // Two lines give pass 999999, which no plan has: the information file is written, then code 3
  // with no RTL.
  EXPECT_EQ(RastCtl_RunJob(&job, Path("p.prm").c_str()), 3);
  EXPECT_TRUE(fs::exists(info));
  EXPECT_FALSE(fs::exists(Native(job.rtlPath)));
  // Thread 2 leaves the information file to thread 1.
  fs::remove(info);
  Param(Path("job.DAT") + "\nC:\\s.PRN\n-1\n2\n");
  job = RasterJob{};
  EXPECT_EQ(RastCtl_RunJob(&job, Path("p.prm").c_str()), 0);
  EXPECT_FALSE(fs::exists(info));
}

TEST_F(ControllerRun, ProgramArgumentsIntegration) {
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{}, 0}, {{"a", "b"}, 0},  // the spooler and the device side read 0 as nothing to do
      {{"--help"}, 0}, {{"--frob"}, 2},
      {{Path("none.prm")}, 1},
  };
  for (const auto& c : cases) {
    // Each run starts in the scratch root, so the relative paths of the cases resolve there.
    auto run = progrun::Run("rastctl", c.args, root_.dir(), environ);
    EXPECT_EQ(run.code, c.code) << (c.args.empty() ? "" : c.args[0]) << run.err;
    if (c.args == std::vector<std::string>{"--help"}) { EXPECT_NE(run.out.find("usage: rastctl"), std::string::npos); }
    if (c.code == 2) { EXPECT_NE(run.err.find("--frob"), std::string::npos) << run.err; }
    if (c.code == 1) { EXPECT_NE(run.err.find("none.prm"), std::string::npos) << run.err; }
  }
}

// The monitor thread serves each client in turn: it reads until a read fails or returns nothing,
// then disconnects and waits for the next.
TEST_F(ControllerRun, AWrongArgumentCountIsTracedIntegration) {
  // A debug monitor of our own in the scratch root's run folder, taking
  // every client until it is closed.
  HANDLE server = Nmp_MakePipe(kDbgPrtPipeName, PIPE_ACCESS_DUPLEX, 0, 4096);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  std::mutex lock;
  std::string received;
  std::thread monitor([&] {
    while (Nmp_Connect(server)) {
      char buffer[4096];
      DWORD got = 0;
      for (;;) {
        const BOOL ok = Nmp_Read(server, buffer, sizeof buffer, &got);
        {
          std::lock_guard<std::mutex> hold(lock);
          // The bytes of the last read are kept before the loop breaks, so a final short read is
          // not lost.
          received.append(buffer, got);
        }
        if (!ok || got == 0) break;
      }
      Nmp_DisConnect(server);
    }
  });
  const auto run = progrun::Run("rastctl", {"a", "b"}, root_.dir(), environ);
  const std::string line = "RASTCTL: 2 arguments, one parameter file expected: nothing done\n";
  // The trace is fire and forget: give the monitor a moment for the text.
  for (int i = 0; i < 100; ++i) {
    {
      std::lock_guard<std::mutex> hold(lock);
      if (received.find(line) != std::string::npos) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Closing the pipe ends the monitor's connect loop; the join must come after it, or it would
  // wait for a client that never comes.
  Nmp_Close(server);
  monitor.join();
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(received.find(line), std::string::npos) << received;
}
