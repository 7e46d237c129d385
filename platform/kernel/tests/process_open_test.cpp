// OpenProcess on processes that are not our children, version blocks of
// the suite's programs, and the configuration's section list.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>
#include <string>

#include "platform/kernel/config.h"
#include "platform/kernel/file_versions.h"
#include "platform/kernel/process.h"
#include "platform/kernel/threads.h"

// environ is handed to posix_spawnp so the sleep process inherits this test's environment.
extern char** environ;

TEST(OpenProcess, WaitEndsWhenAnUnrelatedProcessExits) {
  pid_t pid = 0;
  const char* argv[] = {"sleep", "0.3", nullptr};
  // The sleep process is spawned with posix_spawnp, not through the kernel layer, so OpenProcess
  // has to find it by its pid alone.
  ASSERT_EQ(posix_spawnp(&pid, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  ASSERT_NE(h, 0u);
  EXPECT_EQ(GetProcessId(h), static_cast<DWORD>(pid));
  // A zero timeout only polls; the process sleeps 0.3 seconds, so it is still running when this
  // check is made.
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
  // Reaped by us here, as its parent: the pidfd still reports the exit.
  std::thread reaper([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  });
  // The first handle is a manual-reset event that nothing here sets, so a result of WAIT_OBJECT_0
  // + 1 shows that the process handle ended the wait and the timeout did not.
  HANDLE both[2] = {CreateEvent(nullptr, TRUE, FALSE, nullptr), h};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 5000), WAIT_OBJECT_0 + 1);
  // The reaper must be joined before it leaves scope, or the std::thread destructor calls
  // std::terminate.
  reaper.join();
  CloseHandle(both[0]);
  CloseHandle(h);
}

TEST(OpenProcess, RefusesOtherRightsAndUnknownIds) {
  SetLastError(0);
  // Rights outside those the layer grants are refused with ERROR_ACCESS_DENIED, even for our own
  // pid. Adding SYNCHRONIZE to an unsupported right does not make the request pass.
  EXPECT_EQ(OpenProcess(0x0020 /* PROCESS_VM_WRITE */, FALSE, getpid()), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(OpenProcess(0x0002 /* PROCESS_CREATE_THREAD */ | SYNCHRONIZE, FALSE, getpid()), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Pid 0 and an id that no process has are both refused. Only the second call's error is checked,
  // and it must be ERROR_INVALID_PARAMETER.
  EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, 0), 0u);
  EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, 0x7FFFFFF0), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  HANDLE self = OpenProcess(SYNCHRONIZE, FALSE, getpid());
  ASSERT_NE(self, 0u);
  // Our own process cannot end while this line runs, so even a short 20 ms wait has to time out.
  EXPECT_EQ(WaitForSingleObject(self, 20), WAIT_TIMEOUT);
  CloseHandle(self);  // its watcher ends with the last handle
}

TEST(FileVersions, SuiteProgramsAnswerOthersDoNot) {
  // kerneltest-child is a program of the program folder.
  DWORD size = GetFileVersionInfoSizeA("C:\\anywhere\\KERNELTEST-CHILD.EXE", nullptr);
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  // A buffer one byte short of the reported size fails with ERROR_INSUFFICIENT_BUFFER, so the
  // reported size is exactly what is needed.
  EXPECT_FALSE(GetFileVersionInfoA("kerneltest-child", 0, size - 1, block.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(GetFileVersionInfoA("kerneltest-child", 0, size, block.data()));
  void* p = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &p, &len));
  DWORD translation = 0;
  // VerQueryValueA returns a pointer into block; memcpy reads the four-byte translation without
  // relying on its alignment.
  std::memcpy(&translation, p, 4);
  EXPECT_EQ(translation, 0x04B00411u);
  // The string table key is the translation value written as eight hex digits with its two halves
  // swapped: 0x04B00411 gives 041104b0.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\041104b0\\FileVersion", &p, &len));
  EXPECT_STREQ(static_cast<char*>(p), "1.0.0.0");
  EXPECT_EQ(len, 8u);
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &p, &len));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, p, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  // dwFileVersionMS holds the major number in its high 16 bits and the minor number in its low 16
  // bits, so version 1.0 gives 0x00010000.
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010000u);
  // A key for a translation that the block does not list is not found.
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\FileVersion", &p, &len));

  // A program outside the suite has no version block, and the error is
  // ERROR_RESOURCE_TYPE_NOT_FOUND.
  EXPECT_EQ(GetFileVersionInfoSizeA("C:\\no-such-program.exe", nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(ConfigSections, FileOrderAsWrittenEachOnce) {
  char tmpl[] = "/tmp/kerneltest-conf-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  std::string file = std::string(tmpl) + "/vek.conf";
  // Section names are compared without regard to case. [PRINTER vek pdf] repeats [printer VEK
  // PDF], so it adds no entry and the first spelling is kept. [Empty], which has no keys, is still
  // listed.
  std::ofstream(file) << "[drives]\nC = .\n[printer VEK PDF]\ntype = pdf\n[Empty]\n[printer b]\n"
                         "[PRINTER vek pdf]\nfolder = x\n";
  Kernel_ConfigUseFile(file);
  EXPECT_EQ(Kernel_ConfigSections(),
            (std::vector<std::string>{"drives", "printer VEK PDF", "Empty", "printer b"}));
  // The key under the repeated header lands in the first section's entry, and the lookup also
  // ignores case in the section name.
  EXPECT_EQ(Kernel_ConfigGet("printer vek pdf", "folder"), std::optional<std::string>("x"));
  // An empty path moves the configuration off this file before the file and its folder are
  // removed.
  Kernel_ConfigUseFile("");
  ::unlink(file.c_str());
  ::rmdir(tmpl);
}
