// The trace against monitors in a thread of the test and in another process.
#include "base/dbgprt/dbgprt.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/dbgprt/tests/test_monitor.h"
#include "platform/kernel/files.h"
#include "platform/kernel/system.h"
#include "platform/kernel/tests/run_dir_test.h"

namespace {

class DbgPrtTest : public RunDirTest {
 protected:
  DbgPrtTest() : RunDirTest("dbgprt") {}
};

size_t openDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST_F(DbgPrtTest, TextsArriveWithTheirZeroOverOneConnection) {
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  EXPECT_EQ(DbgPrt_Printf("rc[%d] %s\n", 12, "印刷"), 12);
  EXPECT_EQ(DbgPrt_PrintfNmp("%s", ""), 0);
  EXPECT_EQ(Kernel_TraceSend("kernel line\n"), 12);
  EXPECT_EQ(monitor.waitFor(3), (std::vector<std::string>{"rc[12] 印刷\n", "", "kernel line\n"}));
  EXPECT_EQ(monitor.connections(), 1u);
}

TEST_F(DbgPrtTest, LongTextsAreCutAtACharacter) {
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  // 600 characters: 'a' then double-byte ones, so 511 falls inside one.
  std::string text = "a";
  while (text.size() < 1200) text += "ア";
  EXPECT_EQ(DbgPrt_Printf("%s", text.c_str()), 511);         // 'a' + 255 characters
  EXPECT_EQ(DbgPrt_PrintfNmp("%s", text.c_str() + 1), 254);  // the 128th would split
  const std::string plain(600, 'x');
  EXPECT_EQ(DbgPrt_PrintfNmp("%s", plain.c_str()), 255);
  const auto texts = monitor.waitFor(3);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], text.substr(0, 511));
  EXPECT_EQ(texts[1], text.substr(1, 254));
  EXPECT_EQ(texts[2], std::string(255, 'x'));
}

TEST_F(DbgPrtTest, NoMonitorOrAStalledOneNeverHoldsUp) {
  DWORD start = GetTickCount();
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(DbgPrt_Printf("nobody %d\n", i), -1);
  // A look for the monitor per text would cost far more than this; the
  // bound leaves a loaded or instrumented machine its pauses.
  EXPECT_LT(GetTickCount() - start, 1000u);
  // A server that never takes the connection costs one wait, then rests.
  HANDLE server = MakeTraceServer();
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  start = GetTickCount();
  EXPECT_EQ(DbgPrt_Printf("stalled\n"), -1);
  EXPECT_LT(GetTickCount() - start, 1000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(2 * kKernelTraceCheckMs));
  start = GetTickCount();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(DbgPrt_PrintfNmp("stalled %d\n", i), -1);
  // One wait per text would be ten 200 ms waits.
  EXPECT_LT(GetTickCount() - start, 1000u);
  CloseHandle(server);
}

// The monitor starts in another process, where nothing tells this one:
// the run folder's check must find it.
TEST_F(DbgPrtTest, MonitorStartedLaterIsFoundWithinTheCheckInterval) {
  EXPECT_EQ(DbgPrt_Printf("dropped\n"), -1);
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The monitor: says when it serves, then passes on the first text.
    HANDLE server = MakeTraceServer();
    if (server == INVALID_HANDLE_VALUE || ::write(report[1], "+", 1) != 1) ::_exit(1);
    std::string text;
    char c = 0;
    DWORD got = 0;
    if (ConnectNamedPipe(server, nullptr))
      while (ReadFile(server, &c, 1, &got, nullptr) && got == 1 && c) text.push_back(c);
    ::_exit(::write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(report[1]);
  char ready = 0;
  pollfd p{report[0], POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  ASSERT_EQ(::read(report[0], &ready, 1), 1);

  const DWORD start = GetTickCount();
  int sent = -1;
  int line = 0;
  while (sent < 0 && GetTickCount() - start < 2000) {
    sent = DbgPrt_Printf("late %d\n", ++line);
    if (sent < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const DWORD found_after = GetTickCount() - start;
  EXPECT_GT(sent, 0);
  // Found by the periodic check, well before a refused monitor's retry
  // (seconds), with room for a loaded machine.
  EXPECT_LT(found_after, 1500u);
  std::string got;
  char buffer[64];
  ssize_t n = 0;
  while ((n = ::read(report[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(got, "late " + std::to_string(line) + "\n");
}

TEST_F(DbgPrtTest, MonitorThatGoesAwayAndComesBack) {
  auto first = std::make_unique<TestMonitor>();
  ASSERT_TRUE(first->serving());
  EXPECT_EQ(DbgPrt_Printf("one\n"), 4);
  EXPECT_EQ(first->waitFor(1), std::vector<std::string>{"one\n"});
  first->stop();
  EXPECT_EQ(DbgPrt_Printf("nobody\n"), -1);
  EXPECT_EQ(DbgPrt_Printf("nobody\n"), -1);

  TestMonitor second;
  ASSERT_TRUE(second.serving());
  EXPECT_EQ(DbgPrt_Printf("two\n"), 4);
  EXPECT_EQ(second.waitFor(1), std::vector<std::string>{"two\n"});
  // A monitor that drops each client after a text: the next text reconnects.
  second.stop();
  HANDLE third = MakeTraceServer();
  ASSERT_NE(third, INVALID_HANDLE_VALUE);
  std::vector<std::string> texts;
  std::thread reader([&] {
    for (int i = 0; i < 2 && ConnectNamedPipe(third, nullptr); ++i) {
      std::string text;
      char c = 0;
      DWORD got = 0;
      while (ReadFile(third, &c, 1, &got, nullptr) && got == 1 && c) text.push_back(c);
      texts.push_back(text);
      DisconnectNamedPipe(third);
    }
  });
  EXPECT_EQ(DbgPrt_Printf("three\n"), 6);
  // Give the monitor time to drop us, so the next text meets a closed line.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(DbgPrt_Printf("four\n"), 5);
  reader.join();
  CloseHandle(third);
  EXPECT_EQ(texts, (std::vector<std::string>{"three\n", "four\n"}));
}

TEST_F(DbgPrtTest, NoDescriptorIsLeft) {
  EXPECT_EQ(DbgPrt_Printf("none\n"), -1);  // lets go of an earlier test's monitor
  const size_t before = openDescriptors();
  for (int round = 0; round < 20; ++round) {
    {
      TestMonitor monitor;
      ASSERT_TRUE(monitor.serving());
      for (int i = 0; i < 3; ++i) EXPECT_GT(DbgPrt_Printf("round %d line %d\n", round, i), 0);
      EXPECT_EQ(monitor.waitFor(3).size(), 3u);
    }
    EXPECT_EQ(DbgPrt_Printf("none\n"), -1);
    if (round % 5 == 0) {
      // A server that refuses, and a stale socket left by a dead one.
      HANDLE stalled = MakeTraceServer();
      ASSERT_NE(stalled, INVALID_HANDLE_VALUE);
      EXPECT_EQ(DbgPrt_Printf("stalled\n"), -1);
      CloseHandle(stalled);
    }
  }
  EXPECT_EQ(openDescriptors(), before);
}

// A monitor that falls behind may lose texts, but every text it gets is
// whole, and a sender is told truly whether its text went.
TEST_F(DbgPrtTest, ThreadsWritingAtOnceEachTextArrivesWhole) {
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::vector<std::string>> delivered(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &delivered] {
      for (int i = 0; i < kLines; ++i) {
        std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i);
        int sent = 0;
        if (i % 2) {
          const std::string tail(100, static_cast<char>('a' + t));
          sent = DbgPrt_Printf("%s %s\n", text.c_str(), tail.c_str());
          text += " " + tail;
        } else {
          sent = Kernel_TraceSend((text + "\n").c_str());
        }
        text += "\n";
        if (sent >= 0) {
          EXPECT_EQ(sent, static_cast<int>(text.size()));
          delivered[t].push_back(text);
        }
      }
    });
  for (auto& thread : threads) thread.join();
  std::multiset<std::string> expected;
  for (auto& texts : delivered) expected.insert(texts.begin(), texts.end());
  EXPECT_GT(expected.size(), 0u);
  const auto texts = monitor.waitFor(expected.size(), 10000);
  EXPECT_EQ(std::multiset<std::string>(texts.begin(), texts.end()), expected);
  EXPECT_EQ(monitor.connections(), 1u);
}

}  // namespace
