/*
 * Tests the per-machine monitor lock, a named event kept under the run folder given by VEK_RUNDIR.
 * The sleep and report hooks are replaced with recorders so the retry waits and busy reports can
 * be counted. TearDown unlocks and restores the hooks before the folder is removed. The
 * integration case has a child process hold the event and then kills it.
 */
#include "spooler/monitor_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/named_objects.h"
#include "platform/kernel/process.h"

namespace {

std::vector<DWORD> g_waits;
std::vector<std::pair<HWND, std::string>> g_reports;
void countSleep(DWORD ms) { g_waits.push_back(ms); }
void keepReport(HWND owner, const char* text) { g_reports.emplace_back(owner, text); }

class MonitorLock : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-monlock-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ::setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    g_waits.clear();
    g_reports.clear();
    VekMon_SetSleep(countSleep);
    VekMon_SetReporter(keepReport);
  }
  void TearDown() override {
    VekMon_Unlock();
    VekMon_SetSleep(nullptr);
    VekMon_SetReporter(nullptr);
    ::unsetenv("VEK_RUNDIR");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string dir_;
};

// The first lock takes the event without waiting. A second lock on the same machine waits 500 ms
// eleven times, then fails with one report to the given owner.
TEST_F(MonitorLock, SecondLockFailsAfterElevenTriesWithOneReport) {
  ASSERT_EQ(VekMon_Lock(0x99, 3), 1);
  EXPECT_TRUE(g_waits.empty());
  EXPECT_EQ(VekMon_Lock(0x99, 3), 0);
  EXPECT_EQ(g_waits, std::vector<DWORD>(11, 500));
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].first, 0x99u);
  EXPECT_EQ(g_reports[0].second, "同じVEK装置のﾓﾆﾀが使用中の為､実行できません");

  // Another machine's lock is its own; silent without an owner.
  g_reports.clear();
  // Creating machine 4's event by hand makes locking machine 4 fail. With owner 0 no report is
  // made.
  HANDLE other = 0;
  EXPECT_EQ(VekMon_CreateLockEvent(&other, "SEM32_VEK_MDL", 4), 1);
  EXPECT_EQ(VekMon_Lock(0, 4), 0);
  EXPECT_TRUE(g_reports.empty());
  CloseHandle(other);

  // Machine 3's lock from the first call is still held. The first unlock frees it and the second
  // does nothing, so locking again succeeds at once.
  VekMon_Unlock();
  VekMon_Unlock();  // nothing held: nothing happens
  g_waits.clear();
  EXPECT_EQ(VekMon_Lock(0x99, 3), 1);
  EXPECT_TRUE(g_waits.empty());
}

class MonitorLockIntegration : public MonitorLock {};

// A peer process holds machine 9's event and signals that it is ready by creating the ready file.
// The file is polled in 10 ms waits for up to 500 rounds. Once the peer is killed, the lock
// succeeds on the first try.
TEST_F(MonitorLockIntegration, KilledHolderFreesTheLock) {
  std::string ready = dir_ + "/ready";
  HANDLE peer = Kernel_StartProcess("namedtest-peer", {"namedtest-peer", "hold-event", "SEM32_VEK_MDL9", ready},
                                    nullptr, false);
  ASSERT_NE(peer, 0u);
  for (int i = 0; i < 500 && !std::ifstream(ready); ++i) WaitForSingleObject(peer, 10);
  ASSERT_TRUE(std::ifstream(ready));
  HANDLE probe = 0;
  EXPECT_EQ(VekMon_CreateLockEvent(&probe, "SEM32_VEK_MDL", 9), 0);  // held by the peer
  TerminateProcess(peer, 9);
  EXPECT_EQ(WaitForSingleObject(peer, 5000), WAIT_OBJECT_0);
  CloseHandle(peer);
  EXPECT_EQ(VekMon_Lock(0x99, 9), 1);
  EXPECT_TRUE(g_waits.empty());
}

}  // namespace
