/*
 * Tests named mutexes, events and file mappings, both inside this process and across peer
 * processes started from namedtest-peer. SetUp makes a new temporary folder and sets VEK_RUNDIR to
 * its run subfolder. TearDown requires the kernel's handle count to be back where SetUp found it,
 * so every test must close each handle it opens. startPeer passes a fresh ready-file path as the
 * peer's last argument and polls for the peer's report. The integration tests then kill the peer
 * and check what remains of the object it held.
 */
#include "platform/kernel/named_objects.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/kernel/config.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"

namespace {

// Fixture for the in-process tests, and through NamedObjectsIntegration for the tests that start
// peers.
class NamedObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-named-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ::setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    // Taken after the folder is made, so that TearDown compares only the handles the test itself
    // opened.
    handles_ = Kernel_HandleCount();
  }
  void TearDown() override {
    EXPECT_EQ(Kernel_HandleCount(), handles_);
    ::unsetenv("VEK_RUNDIR");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Starts the peer and waits until it reports; returns its process handle.
  HANDLE startPeer(const std::vector<std::string>& args, std::string* report) {
    // A new name for each peer (ready1, ready2, ...), so a file left by an earlier peer in the
    // same test is never read as this peer's report.
    std::string ready = dir_ + "/ready" + std::to_string(++peers_);
    std::vector<std::string> argv{"namedtest-peer"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(ready);
    HANDLE process = Kernel_StartProcess("namedtest-peer", argv, nullptr, false);
    EXPECT_NE(process, 0u);
    // Up to 500 rounds, each waiting at most 10 ms on the process, so about 5 s in all; a peer
    // that exits before reporting ends the wait early.
    for (int i = 0; i < 500 && process; ++i) {
      // The peer writes its report under a .tmp name and then renames it, so once this open
      // succeeds the text is complete.
      std::ifstream in(ready);
      if (in) {
        std::stringstream text;
        text << in.rdbuf();
        *report = text.str();
        return process;
      }
      if (WaitForSingleObject(process, 10) == WAIT_OBJECT_0) break;
    }
    // Also reached when the peer exits without reporting; the handle is still returned so the
    // caller can kill and close it.
    ADD_FAILURE() << "peer did not report";
    return process;
  }
  void kill(HANDLE process) {
    TerminateProcess(process, 9);
    // The wait makes sure the process has ended before the test checks what it left behind.
    EXPECT_EQ(WaitForSingleObject(process, 5000), WAIT_OBJECT_0);
    CloseHandle(process);
  }

  std::string dir_;
  // Kernel handle count at SetUp.
  size_t handles_ = 0;
  // Peers started so far; numbers the ready files.
  int peers_ = 0;
};

TEST_F(NamedObjects, NamesAreCheckedAndComparedExactly) {
  // An invalid name, with the error CreateMutexA must set for it.
  struct Case {
    std::string name;
    DWORD error;
  } cases[] = {
      {"a\\b", ERROR_PATH_NOT_FOUND},
      {std::string(260, 'x'), ERROR_FILENAME_EXCED_RANGE},
      {"Global\\", ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, c.name.c_str()), 0u) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  // 259 bytes is accepted, one under the 260 refused above.
  HANDLE long_name = CreateMutexA(nullptr, FALSE, std::string(259, 'x').c_str());
  EXPECT_NE(long_name, 0u);
  CloseHandle(long_name);

  // "表" has the trail byte 0x5C: not a backslash.
  HANDLE a = CreateMutexA(nullptr, FALSE, "Global\\VEK表");
  ASSERT_NE(a, 0u);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE b = CreateMutexA(nullptr, FALSE, "VEK表");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Names compare byte for byte: the lower-case name is another one, and OpenMutexA does not
  // create it.
  EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "vek表"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(NamedObjects, MutexIsRecursiveAndOwnedByOneThread) {
  HANDLE m = CreateMutexA(nullptr, TRUE, "SEM32_VEK_TEST");
  ASSERT_NE(m, 0u);
  // The creating thread already owns the mutex, so this wait succeeds at once and adds a second
  // level that needs its own ReleaseMutex.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // second level
  DWORD other = 0;
  // Another thread can neither take the mutex within 30 ms nor release it.
  std::thread([&] {
    other = WaitForSingleObject(m, 30);
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  // Two releases for the two levels; the third finds the mutex unowned and fails.
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  std::thread([&] {
    other = WaitForSingleObject(m, 1000);
    ReleaseMutex(m);
  }).join();
  EXPECT_EQ(other, WAIT_OBJECT_0);

  // The initial owner counts only for a new mutex.
  HANDLE again = CreateMutexA(nullptr, TRUE, "SEM32_VEK_TEST");
  // Opening the existing mutex with TRUE did not make this thread its owner, which is why the
  // other thread can take it.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  std::thread([&] {
    other = WaitForSingleObject(again, 1000);
    ReleaseMutex(again);
  }).join();
  EXPECT_EQ(other, WAIT_OBJECT_0);
  CloseHandle(again);
  CloseHandle(m);
  EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "SEM32_VEK_TEST"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedObjects, ThreadEndingOwnerLeavesMutexAbandoned) {
  for (const char* name : {"SEM32_VEK_ENDED", ""}) {
    HANDLE m = CreateMutexA(nullptr, FALSE, name);
    ASSERT_NE(m, 0u);
    // The thread takes the mutex and ends without releasing it.
    std::thread([&] { EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); }).join();
    // The next waiter gets WAIT_ABANDONED together with ownership, which it then releases.
    EXPECT_EQ(WaitForSingleObject(m, 2000), WAIT_ABANDONED) << name;
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << name;  // no longer abandoned
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
  }
}

TEST_F(NamedObjects, NamedEventWaitsAndKeepsItsState) {
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, "VEK_EVT");
  ASSERT_NE(e, 0u);
  // Opening an existing name keeps its settings: still manual-reset and unsignalled, as the
  // timeout below shows.
  HANDLE other = CreateEventA(nullptr, FALSE, TRUE, "VEK_EVT");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(other, 20), WAIT_TIMEOUT);  // kept manual, unsignalled
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    SetEvent(e);
  });
  // SetEvent through the first handle wakes a waiter on the second, since both name one event.
  EXPECT_EQ(WaitForSingleObject(other, 5000), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);  // manual: stays set
  EXPECT_TRUE(ResetEvent(e));
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  HANDLE both[2] = {e, other};
  // The array holds two handles to the same event, and the call returns WAIT_FAILED, not
  // WAIT_TIMEOUT.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_FAILED);
  HANDLE opened = OpenEventA(EVENT_ALL_ACCESS, FALSE, "VEK_EVT");
  EXPECT_NE(opened, 0u);
  CloseHandle(opened);
  CloseHandle(other);
  CloseHandle(e);
  // Closing the last of the three handles removes the name.
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "VEK_EVT"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A new event of the name starts from its own initial state.
  e = CreateEventA(nullptr, FALSE, TRUE, "VEK_EVT");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);  // auto reset
  CloseHandle(e);
}

TEST_F(NamedObjects, MappingOfAFile) {
  std::string path = dir_ + "/data.bin";
  HANDLE file = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SetLastError(0);
  // A maximum size of 0 takes the file's length, and the still empty file gives
  // ERROR_FILE_INVALID.
  EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "hello", 5, &written, nullptr));
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  ASSERT_NE(mapping, 0u);
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(view, 5), "hello");
  // A zero length returns FALSE.
  EXPECT_TRUE(Kernel_PrefetchView(view + 1, 4));  // inside a page: the whole page
  EXPECT_FALSE(Kernel_PrefetchView(view, 0));
  EXPECT_EQ(std::string(view, 5), "hello");
  view[0] = 'J';
  CloseHandle(mapping);  // the view lives on
  view[1] = 'E';
  EXPECT_TRUE(UnmapViewOfFile(view));
  // A second unmap of the same address fails with ERROR_INVALID_ADDRESS.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  HANDLE read_only = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  // A view with write access on a read-only mapping is refused.
  EXPECT_EQ(MapViewOfFile(read_only, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(read_only);
  CloseHandle(file);
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Both writes, the one before and the one after the mapping handle was closed, reached the file.
  EXPECT_EQ(text, "JEllo");
}

TEST_F(NamedObjects, NamedMappingKeepsItsSizeWhileAViewLives) {
  // With INVALID_HANDLE_VALUE there is no file behind the mapping; it has 100 bytes.
  HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, "CALLVEK");
  ASSERT_NE(m, 0u);
  auto* view = static_cast<unsigned char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  view[99] = 7;
  CloseHandle(m);
  // The open view keeps CALLVEK alive, so this create opens it at its 100 bytes instead of the
  // 8192 asked for.
  HANDLE bigger = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, "CALLVEK");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // An 8192-byte view is larger than the 100-byte mapping and fails; length 0 maps the whole
  // mapping.
  EXPECT_EQ(MapViewOfFile(bigger, FILE_MAP_ALL_ACCESS, 0, 0, 8192), nullptr);
  auto* again = static_cast<unsigned char*>(MapViewOfFile(bigger, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again[99], 7);
  UnmapViewOfFile(again);
  CloseHandle(bigger);
  UnmapViewOfFile(view);
  // With its last view unmapped and its handles closed, the name no longer exists.
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "CALLVEK"), 0u);
}

// The same fixture under a separate suite name, used for the tests that start peer processes.
class NamedObjectsIntegration : public NamedObjects {};

TEST_F(NamedObjectsIntegration, KilledHolderLeavesMutexAbandoned) {
  std::string report;
  HANDLE peer = startPeer({"hold-mutex", "SEM32_VEK_VEKSTATE"}, &report);
  // The peer created the mutex owned before it reported.
  EXPECT_EQ(report, "new");
  HANDLE m = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "SEM32_VEK_VEKSTATE");
  ASSERT_NE(m, 0u);
  // The peer holds it, so this wait times out.
  EXPECT_EQ(WaitForSingleObject(m, 50), WAIT_TIMEOUT);
  kill(peer);
  // After the kill the mutex returns abandoned, and this thread now owns it.
  EXPECT_EQ(WaitForSingleObject(m, 2000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
  // Closing the test's handle, the only one left after the peer died, removes the name.
  EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "SEM32_VEK_VEKSTATE"), 0u);
}

TEST_F(NamedObjectsIntegration, MappingIsSharedAndZeroedWhenNew) {
  std::string report;
  HANDLE peer = startPeer({"hold-mapping", "SHARED_MAP", "from peer"}, &report);
  // The peer created the mapping and found zero bytes at its start, so no text follows the space.
  EXPECT_EQ(report, "new ");
  HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "SHARED_MAP");
  ASSERT_NE(m, 0u);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  auto* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view, "from peer");
  std::strcpy(view, "from test");
  // A second peer opens the same mapping, reports the test's text, then writes its own x over it.
  HANDLE second = startPeer({"hold-mapping", "SHARED_MAP", "x"}, &report);
  EXPECT_EQ(report, "exists from test");
  kill(second);
  kill(peer);
  UnmapViewOfFile(view);
  CloseHandle(m);
  // Everyone gone: a new create is zeroed.
  HANDLE third = startPeer({"hold-mapping", "SHARED_MAP", "y"}, &report);
  EXPECT_EQ(report, "new ");
  kill(third);
}

TEST_F(NamedObjectsIntegration, MappingEndsWithKilledCreator) {
  std::string report;
  HANDLE peer = startPeer({"hold-mapping", "CALLVEK", "run"}, &report);
  // The test closes its own handle before the kill, so only the peer keeps CALLVEK open.
  HANDLE m = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "CALLVEK");
  EXPECT_NE(m, 0u);
  CloseHandle(m);
  kill(peer);
  // The killed peer's handle and view went with it, and so did the name.
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "CALLVEK"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
