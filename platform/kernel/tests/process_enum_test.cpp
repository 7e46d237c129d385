// Process enumeration: listing the user's processes, naming their programs,
// ending them through an opened handle, and reading their run directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"

namespace {

// A child that sleeps long enough to be found and ended; ended and closed
// at the end of the test whatever happened.
class SleepingChild {
 public:
  SleepingChild() : handle_(Kernel_StartProcess("KERNELTEST-CHILD.EXE", {"c", "--sleep", "30000"}, nullptr, true)) {}
  ~SleepingChild() {
    if (!handle_) return;
    TerminateProcess(handle_, 1);
    WaitForSingleObject(handle_, 5000);
    CloseHandle(handle_);
  }
  HANDLE handle() const { return handle_; }
  DWORD pid() const { return GetProcessId(handle_); }

 private:
  HANDLE handle_;
};

// A start returns while the kernel may still be setting up the child's
// environment: until then its run directory reads as unknown.
std::string runDirOnceLoaded(DWORD pid) {
  std::string dir;
  for (int i = 0; i < 250 && (dir = Kernel_ProcessRunDir(pid)).empty(); ++i) Sleep(20);
  return dir;
}

std::vector<DWORD> listedProcesses() {
  std::vector<DWORD> ids(65536);
  DWORD needed = 0;
  if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &needed)) return {};
  ids.resize(needed / sizeof(DWORD));
  return ids;
}

// Sets an environment variable for the lifetime of the object (unset when
// value is null), restoring what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(ProcessEnum, PsapiIsABuiltInModule) {
  HMODULE psapi = LoadLibraryA("psapi");
  ASSERT_NE(psapi, 0u);
  using EnumFn = BOOL (*)(DWORD*, DWORD, DWORD*);
  auto enumerate = reinterpret_cast<EnumFn>(GetProcAddress(psapi, "EnumProcesses"));
  ASSERT_NE(enumerate, nullptr);
  EXPECT_NE(GetProcAddress(psapi, "GetModuleFileNameExA"), nullptr);
  // Our own pid is among the user's processes; a buffer of one id holds one.
  std::vector<DWORD> ids = listedProcesses();
  EXPECT_NE(std::find(ids.begin(), ids.end(), GetCurrentProcessId()), ids.end());
  DWORD one = 0, needed = 0;
  ASSERT_TRUE(enumerate(&one, sizeof one, &needed));
  EXPECT_EQ(needed, sizeof one);
  FreeLibrary(psapi);
}

TEST(ProcessEnum, OpenProcessGrantsTheRightsEnumerationUses) {
  for (DWORD access : {PROCESS_TERMINATE, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, PROCESS_ALL_ACCESS,
                       DWORD{0x001F0FFF}}) {
    HANDLE h = OpenProcess(access, FALSE, GetCurrentProcessId());
    EXPECT_NE(h, 0u) << std::hex << access;
    CloseHandle(h);
  }
  // Without a query right the program's name is not given.
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
  char name[260];
  EXPECT_EQ(GetModuleFileNameExA(h, 0, name, sizeof name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(h);
}

TEST(ProcessEnumIntegration, ListsNamesAndEndsAChild) {
  SleepingChild child;
  ASSERT_NE(child.handle(), 0u);
  std::vector<DWORD> ids = listedProcesses();
  EXPECT_NE(std::find(ids.begin(), ids.end(), child.pid()), ids.end());

  HANDLE query = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, child.pid());
  ASSERT_NE(query, 0u);
  char name[1000];
  DWORD length = GetModuleFileNameExA(query, 0, name, sizeof name);
  ASSERT_GT(length, 0u);
  std::string path(name, length);
  EXPECT_EQ(path.substr(path.find_last_of("\\/") + 1), "kerneltest-child") << path;
  // A small buffer gets the start of the path, terminated.
  char small[6];
  EXPECT_EQ(GetModuleFileNameExA(query, 0, small, sizeof small), 5u);
  EXPECT_EQ(std::string(small), path.substr(0, 5));
  // Only a handle with PROCESS_TERMINATE may end it.
  EXPECT_FALSE(TerminateProcess(query, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(Kernel_RequestEnd(query));
  CloseHandle(query);

  HANDLE end = OpenProcess(PROCESS_ALL_ACCESS, FALSE, child.pid());
  ASSERT_NE(end, 0u);
  ASSERT_TRUE(TerminateProcess(end, 0));
  EXPECT_EQ(WaitForSingleObject(end, 5000), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(child.handle(), 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(child.handle(), &code));
  EXPECT_EQ(Kernel_ExitSignal(code), SIGKILL);  // not the code asked for
  // An ended process is not ended twice.
  EXPECT_FALSE(TerminateProcess(end, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(end);
}

TEST(ProcessEnumIntegration, RequestEndSendsTermToOpenedAndChildHandles) {
  for (bool opened : {true, false}) {
    SleepingChild child;
    ASSERT_NE(child.handle(), 0u);
    HANDLE target = opened ? OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, child.pid()) : child.handle();
    ASSERT_TRUE(Kernel_RequestEnd(target)) << opened;
    ASSERT_EQ(WaitForSingleObject(child.handle(), 5000), WAIT_OBJECT_0) << opened;
    DWORD code = 0;
    GetExitCodeProcess(child.handle(), &code);
    EXPECT_EQ(Kernel_ExitSignal(code), SIGTERM) << opened;
    EXPECT_FALSE(Kernel_RequestEnd(child.handle()));
    if (opened) CloseHandle(target);
  }
}

TEST(ProcessEnumIntegration, RunDirComesFromTheChildsEnvironment) {
  struct Case {
    const char* run_dir;
    const char* runtime_dir;
    std::string expected;
  };
  const Case cases[] = {
      {"/tmp/other-run", "/run/user/77", "/tmp/other-run"},
      {nullptr, "/run/user/77", "/run/user/77/vek"},
      {nullptr, nullptr, "/tmp/vek-" + std::to_string(getuid())},
  };
  for (const Case& c : cases) {
    std::optional<SleepingChild> child;
    {
      ScopedEnv run("VEK_RUNDIR", c.run_dir);
      ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime_dir);
      child.emplace();
    }
    ASSERT_NE(child->handle(), 0u);
    EXPECT_EQ(runDirOnceLoaded(child->pid()), c.expected);
  }
  // A child of our environment as it stands shares our run directory. (Our
  // own entry shows the environment we started with, which tests change.)
  SleepingChild same;
  ASSERT_NE(same.handle(), 0u);
  EXPECT_EQ(runDirOnceLoaded(same.pid()), Kernel_RunDirPath());
  EXPECT_FALSE(Kernel_ProcessRunDir(GetCurrentProcessId()).empty());
  EXPECT_EQ(Kernel_ProcessRunDir(0x7FFFFFF0), "");
}
