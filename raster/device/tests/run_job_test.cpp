#include "raster/device/run_job.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/kernel/paths.h"
#include "toolframe/tests/scratch_root.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMid = 8651;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RunJob : public ::testing::Test {
 protected:
  RunJob() {
    folder_ = RastDev_MachineFolder(kMid);
    native_ = Kernel_MapPath(folder_, PathMust::Exist).value_or("");
    fs::create_directories(root_.dir() + "/out");
    setenv("RASTDEVTEST_SCRIPT", (root_.dir() + "/script").c_str(), 1);
  }
  ~RunJob() override { unsetenv("RASTDEVTEST_SCRIPT"); }

  // The stand-in's script: its folder and log, then the given rules.
  void Script(const std::string& rules) {
    std::ofstream(root_.dir() + "/script") << "folder " << native_ << "\nlog " << root_.dir() << "/log\n" << rules;
  }
  RastDevJob Job(int threads) {
    RastDevJob job;
    job.machineId = kMid;
    job.recordPath = "C:\\job.DAT";
    job.sheetPath = "C:\\job.PRN";
    job.threads = threads;
    job.outputFolder = "C:\\out";
    job.program = "rastdevtest-rastctl";
    return job;
  }
  std::string Out(const std::string& name) { return root_.dir() + "/out/" + name; }
  std::string Runs(const RastDevResult& r) {
    std::string s;
    for (const RastDevRun& run : r.runs)
      s += std::to_string(run.pass) + ":" + std::to_string(run.thread) + ":" + std::to_string(run.code) + " ";
    return s;
  }
  std::vector<std::string> FolderFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(native_)) names.push_back(e.path().filename().string());
    return names;
  }

  tftest::ScratchRoot root_{"vek-rastdev-test"};
  std::string folder_, native_;
};

}  // namespace

TEST_F(RunJob, RoundsOfThreadsRunAtOnceAndEveryPassKeepsItsRtl) {
  // Seven passes on three threads: two rounds of 99, then pass 7 ends the
  // job and passes 8 and 9 lie beyond the total.
  Script("passes 7\nmeet 3\n");
  RastDevResult r;
  int seen = 0;
  RastDevJob job = Job(3);
  job.onRun = [&](const RastDevRun&) { ++seen; };
  ASSERT_EQ(RastDev_RunJob(job, &r), 0) << r.why;
  EXPECT_EQ(Runs(r), "1:1:99 2:2:99 3:3:99 4:1:99 5:2:99 6:3:99 7:1:0 8:2:3 9:3:3 ");
  EXPECT_EQ(seen, 9);
  EXPECT_EQ(r.files, 7);
  for (int p = 1; p <= 7; ++p)
    EXPECT_EQ(Read(Out("P" + std::to_string(p) + ".RTL")), "pass " + std::to_string(p) + " thread " +
                                                              std::to_string((p - 1) % 3 + 1) + "\n");
  EXPECT_FALSE(fs::exists(Out("P8.RTL")));
  // No RTL and no parameter file is left behind; no clean-up was asked.
  for (const std::string& name : FolderFiles()) EXPECT_EQ(name.rfind("started-", 0), 0u) << name;
  EXPECT_EQ(Read(root_.dir() + "/log").find("cleanup"), std::string::npos);
}

TEST_F(RunJob, WhichCodesEndTheJob) {
  struct Case {
    int threads;
    const char* rules;
    int code;
    const char* runs;
    long files;
  } cases[] = {
      // One pass: the second thread's pass lies beyond the total.
      {2, "passes 1\n", 0, "1:1:0 2:2:3 ", 1},
      // The rotation box: pass 1 fails in planning, pass 2 has nothing.
      {2, "passes 1\ncode 1 3\n", 3, "1:1:3 2:2:3 ", 0},
      // A 3 below the last pass is a failure, not the end.
      {2, "passes 2\ncode 1 3\n", 3, "1:1:3 2:2:0 ", 1},
      // A stage failure ends the job after its round; the other thread's
      // RTL is still taken.
      {2, "passes 5\ncode 3 7\n", 7, "1:1:99 2:2:99 3:1:7 4:2:99 ", 3},
      // A stopped pass ends 0 without an RTL file.
      {1, "passes 2\nnortl 2\n", 0, "1:1:99 2:1:0 ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    for (const auto& e : fs::directory_iterator(root_.dir() + "/out")) fs::remove(e.path());
    Script(c.rules);
    RastDevResult r;
    EXPECT_EQ(RastDev_RunJob(Job(c.threads), &r), c.code) << r.why;
    EXPECT_EQ(Runs(r), c.runs);
    EXPECT_EQ(r.files, c.files);
    EXPECT_EQ(std::distance(fs::directory_iterator(root_.dir() + "/out"), fs::directory_iterator()), c.files);
  }
}

TEST_F(RunJob, TheCleanUpRunFollowsThePassesWithAnEmptySheetLine) {
  Script("passes 2\ncode 2 5\n");
  RastDevJob job = Job(1);
  job.cleanUp = true;
  job.outputPrefix = "00000012-";
  RastDevResult r;
  EXPECT_EQ(RastDev_RunJob(job, &r), 5);  // the clean-up runs after a failed job too
  EXPECT_EQ(Read(root_.dir() + "/log"), "pass 1 thread 1\npass 2 thread 1\ncleanup C:\\job.DAT\n");
  EXPECT_TRUE(fs::exists(Out("00000012-P1.RTL")));
}

TEST_F(RunJob, AControllerThatCannotStartFailsTheJobInWords) {
  Script("passes 1\n");
  RastDevJob job = Job(2);
  job.program = "rastdevtest-missing";
  RastDevResult r;
  EXPECT_EQ(RastDev_RunJob(job, &r), kRastDevFailed);
  EXPECT_NE(r.why.find("rastdevtest-missing"), std::string::npos) << r.why;
  EXPECT_TRUE(r.runs.empty());
}

TEST_F(RunJob, AnRtlThatCannotBeMovedFailsTheJob) {
  Script("passes 1\n");
  RastDevJob job = Job(1);
  job.outputFolder = "C:\\missing";
  RastDevResult r;
  EXPECT_EQ(RastDev_RunJob(job, &r), kRastDevFailed);
  EXPECT_NE(r.why.find("C:\\missing\\P1.RTL"), std::string::npos) << r.why;
}

// A job of three passes after one of five in the same folder: the folder
// holds this job's three passes only, or a reader of P1.RTL... would take
// the earlier job's P4 and P5 for this sheet's. Other jobs' prefixes and
// files that only look alike stay.
TEST_F(RunJob, AJobStartsFromAFolderWithoutEarlierPassesOfItsPrefix) {
  const struct {
    const char* prefix;
    std::vector<std::string> gone, kept;
  } cases[] = {
      {"", {"P4.RTL", "p5.rtl", "P1.RTL"}, {"00000012-P4.RTL", "P4.RTL.bak", "PX.RTL", "P.RTL", "Q4.RTL"}},
      {"00000012-", {"00000012-P4.RTL", "00000012-P9.RTL"}, {"P4.RTL", "00000013-P4.RTL", "00000012-P4a.RTL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    for (const auto& e : fs::directory_iterator(root_.dir() + "/out")) fs::remove_all(e.path());
    for (const std::string& name : c.gone) std::ofstream(Out(name)) << "earlier\n";
    for (const std::string& name : c.kept) std::ofstream(Out(name)) << "other\n";
    Script("passes 3\n");
    RastDevJob job = Job(2);
    job.outputPrefix = c.prefix;
    RastDevResult r;
    ASSERT_EQ(RastDev_RunJob(job, &r), 0) << r.why;
    EXPECT_EQ(r.cleared, static_cast<long>(c.gone.size()));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(root_.dir() + "/out")) names.insert(e.path().filename().string());
    std::set<std::string> expected(c.kept.begin(), c.kept.end());
    for (int p = 1; p <= 3; ++p) expected.insert(std::string(c.prefix) + "P" + std::to_string(p) + ".RTL");
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Read(Out(std::string(c.prefix) + "P1.RTL")), "pass 1 thread 1\n");
    for (const std::string& name : c.kept) EXPECT_EQ(Read(Out(name)), "other\n") << name;
  }
}
