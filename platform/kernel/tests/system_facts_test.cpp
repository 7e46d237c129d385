/*
 * Tests that the kernel's processor count, physical memory and free disk space come from the
 * system, unless the VEK_TEST_ environment variables override them, unless scoped override objects
 * override those in turn. The SystemFacts fixture clears those variables before each test and
 * restores them after, so a test sees the real figures until it sets its own. Processors,
 * PhysicalMemory and FreeDisk wrap the Win32-style queries. ChildFacts runs kerneltest-child
 * through a shell to show that a separate process picks up the same variables and CPU affinity.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/system.h"

namespace {

// The "name=value" lines kerneltest-child prints for --sysinfo, run through
// a shell so that a prefix (environment, taskset) applies to it.
std::map<std::string, unsigned long long> ChildFacts(const std::string& prefix) {
  // The child path is single-quoted so that a folder with spaces survives the shell. The prefix
  // comes first so that "NAME=value" assignments or a taskset command apply to this one run only.
  const std::string command = prefix + " '" + Kernel_ProgramFolder() + "/kerneltest-child' --sysinfo";
  std::map<std::string, unsigned long long> facts;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return facts;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    const auto eq = text.find('=');
    // Each line is split at its first '='. The rest is read as a base-10 number, and the trailing
    // newline ends it. A line without '=' is skipped, and a repeated name keeps its last value.
    if (eq != std::string::npos) facts[text.substr(0, eq)] = std::strtoull(text.c_str() + eq + 1, nullptr, 10);
  }
  // pclose gives the child's wait status, which is nonzero when the child or the shell fails.
  // Whatever facts were read are still returned.
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return facts;
}

DWORD Processors() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

ULONGLONG PhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  EXPECT_TRUE(GlobalMemoryStatusEx(&status));
  return status.ullTotalPhys;
}

ULONGLONG FreeDisk() {
  ULARGE_INTEGER free{}, total{}, total_free{};
  EXPECT_TRUE(GetDiskFreeSpaceEx(nullptr, &free, &total, &total_free));
  // This is a sanity check that the free space is never more than the disk's total.
  EXPECT_GE(total.QuadPart, free.QuadPart);
  return free.QuadPart;
}

// Unsets the test variables for the test and restores them after.
class SystemFacts : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames)
      if (const char* v = std::getenv(name)) saved_[name] = v;
    // The values were copied into strings first because unsetenv may invalidate the pointer getenv
    // returned.
    for (const char* name : kNames) ::unsetenv(name);
  }
  void TearDown() override {
    // Unsetting first removes any variable that a test set but that was not set before the test.
    for (const char* name : kNames) ::unsetenv(name);
    for (auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  static constexpr const char* kNames[] = {"VEK_TEST_CPUS", "VEK_TEST_PHYSMEM_KB", "VEK_TEST_DISKFREE_MB"};
  std::map<std::string, std::string> saved_;
};

}  // namespace

TEST_F(SystemFacts, ProcessorsAreThoseOfTheAffinityMask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  // A pid of 0 asks for the calling thread's affinity mask.
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  // The count must match the CPUs this process may run on, not every CPU in the machine.
  EXPECT_EQ(info.dwNumberOfProcessors, static_cast<DWORD>(CPU_COUNT(&set)));
  EXPECT_GT(info.dwPageSize, 0u);
  EXPECT_NE(info.dwActiveProcessorMask, 0u);

  if (::access("/usr/bin/taskset", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/taskset";
  // taskset -c 0 pins the child to one CPU. If the child prints no "cpus" line, operator[] yields
  // 0 and the check fails.
  EXPECT_EQ(ChildFacts("/usr/bin/taskset -c 0")["cpus"], 1u);
}

TEST_F(SystemFacts, PhysicalMemoryIsTheKernelsMemTotal) {
  std::ifstream meminfo("/proc/meminfo");
  unsigned long long kb = 0;
  // Reads whitespace-separated tokens until "MemTotal:". The next token is the size in kB, e.g.
  // "MemTotal: 16000000 kB".
  for (std::string key; meminfo >> key;) {
    if (key == "MemTotal:") {
      meminfo >> kb;
      break;
    }
  }
  ASSERT_GT(kb, 0u);
  const double total = static_cast<double>(PhysicalMemory()), expected = kb * 1024.0;
  // The allowed error is 1%. For 16,000,000 kB, the expected value is 16,384,000,000 bytes, give
  // or take 163,840,000.
  EXPECT_NEAR(total, expected, expected * 0.01);

  MEMORYSTATUSEX status{};
  // A size one byte short makes the call fail with ERROR_INVALID_PARAMETER.
  status.dwLength = sizeof status - 1;  // callers must say the size
  EXPECT_FALSE(GlobalMemoryStatusEx(&status));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SystemFacts, ScopedChoicesWinOverTheEnvironmentWhichWinsOverTheSystem) {
  const DWORD real_cpus = Processors();
  const ULONGLONG real_phys = PhysicalMemory();

  ::setenv("VEK_TEST_CPUS", "3", 1);
  ::setenv("VEK_TEST_PHYSMEM_KB", "2048", 1);
  ::setenv("VEK_TEST_DISKFREE_MB", "10", 1);
  EXPECT_EQ(Processors(), 3u);
  EXPECT_EQ(PhysicalMemory(), 2048ull * 1024);
  // 10 MB becomes 10 << 20 = 10,485,760 bytes.
  EXPECT_EQ(FreeDisk(), 10ull << 20);
  {
    // While these objects live, their values beat the environment's. When they go out of scope,
    // the environment's values (3 CPUs) apply again.
    Kernel_ScopedProcessorCount cpus(8);
    Kernel_ScopedPhysicalMemory phys(1ull << 30);
    Kernel_ScopedDiskFree disk(5ull << 20);
    EXPECT_EQ(Processors(), 8u);
    EXPECT_EQ(PhysicalMemory(), 1ull << 30);
    EXPECT_EQ(FreeDisk(), 5ull << 20);
    // The cluster form reports the same space.
    DWORD spc = 0, bps = 0, free_clusters = 0, total_clusters = 0;
    ASSERT_TRUE(GetDiskFreeSpace(nullptr, &spc, &bps, &free_clusters, &total_clusters));
    // Each factor is widened to 64 bits before multiplying, so the product cannot overflow a
    // DWORD.
    EXPECT_EQ(static_cast<ULONGLONG>(spc) * bps * free_clusters, 5ull << 20);
    {
      Kernel_ScopedProcessorCount nested(2);
      EXPECT_EQ(Processors(), 2u);
    }
    EXPECT_EQ(Processors(), 8u);
  }
  EXPECT_EQ(Processors(), 3u);

  // Values that are no positive whole number leave the real figure.
  for (const char* bad : {"0", "x", "-4", "3k", ""}) {
    ::setenv("VEK_TEST_CPUS", bad, 1);
    ::setenv("VEK_TEST_PHYSMEM_KB", bad, 1);
    // "3k" has trailing text and "" is empty. Each bad value must fall back to the real figure,
    // not to 0 or a partial parse.
    EXPECT_EQ(Processors(), real_cpus) << '"' << bad << '"';
    EXPECT_EQ(PhysicalMemory(), real_phys) << '"' << bad << '"';
  }
}

TEST_F(SystemFacts, AProgramRunWithTheVariablesSeesTheChosenComputer) {
  // The assignments apply only to the child's shell command, so this process's environment stays
  // untouched.
  auto facts = ChildFacts("VEK_TEST_CPUS=6 VEK_TEST_PHYSMEM_KB=4096 VEK_TEST_DISKFREE_MB=10");
  EXPECT_EQ(facts["cpus"], 6u);
  EXPECT_EQ(facts["phys"], 4096ull * 1024);
  EXPECT_EQ(facts["free"], 10ull << 20);
}
