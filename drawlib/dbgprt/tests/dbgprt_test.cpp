// The trace against a monitor in a thread of the test.
#include "drawlib/dbgprt/dbgprt.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/kernel/errors.h"
#include "platform/kernel/system.h"
#include "toolframe/nmp/nmp.h"

namespace {

class DbgPrtTest : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary directory, exported in VEK_RUNDIR and removed in TearDown.
  void SetUp() override {
    char tmpl[] = "/tmp/vek-dbgprt-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ::setenv("VEK_RUNDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("VEK_RUNDIR");
    std::filesystem::remove_all(dir_);
  }
  // Serves one message and returns every byte that arrived.
  template <class Send>
  std::string roundTrip(Send send, int& result) {
    // The server pipe exists before send runs, so the trace has something to connect to.
    HANDLE server = Nmp_MakePipe(kDbgPrtPipeName, PIPE_ACCESS_DUPLEX, 0, 512);
    EXPECT_NE(server, INVALID_HANDLE_VALUE);
    std::string got;
    std::thread monitor([&] {
      if (!Nmp_Connect(server)) return;
      char buf[4096];
      DWORD n = 0;
      for (;;) {
        // The n bytes are appended even from a failing read, so nothing read before the client
        // closes is lost; the first failure ends the loop.
        BOOL ok = Nmp_Read(server, buf, sizeof buf, &n);
        got.append(buf, n);
        if (!ok) break;
      }
      Nmp_DisConnect(server);
    });
    // The trace runs on the test thread while the monitor reads; joining first means got is
    // complete and the handle is free to close.
    result = send();
    monitor.join();
    Nmp_Close(server);
    return got;
  }
  std::string dir_;
};

TEST_F(DbgPrtTest, TextArrivesWithItsZero) {
  int result = 0;
  std::string got = roundTrip([] { return DbgPrt_Printf("rc[%d] %s\n", 12, "印刷"); }, result);
  // The message arrives with its terminating zero, and the result counts every byte except that
  // zero.
  EXPECT_EQ(got, std::string("rc[12] 印刷\n") + '\0');
  EXPECT_EQ(result, static_cast<int>(got.size()) - 1);

  got = roundTrip([] { return DbgPrt_PrintfNmp("%s", ""); }, result);
  EXPECT_EQ(got, std::string(1, '\0'));
  EXPECT_EQ(result, 0);
}

TEST_F(DbgPrtTest, LongTextsAreCutAtACharacter) {
  // 600 characters: 'a' then double-byte ones, so 511 falls inside one.
  std::string text = "a";
  while (text.size() < 1200) text += "ア";
  int result = 0;
  std::string got = roundTrip([&] { return DbgPrt_Printf("%s", text.c_str()); }, result);
  // DbgPrt_Printf keeps at most 511 bytes: 1 + 255*2 = 511, which ends on a whole character.
  EXPECT_EQ(got.size(), 511u + 1);  // 'a' + 255 characters fill 511 bytes
  EXPECT_EQ(result, 511);
  got = roundTrip([&] { return DbgPrt_PrintfNmp("%s", text.c_str() + 1); }, result);
  // DbgPrt_PrintfNmp keeps at most 255 bytes: 127 characters take 254, and a 128th would need 256.
  EXPECT_EQ(got.size(), 254u + 1);  // 127 characters; the 128th would split
  EXPECT_EQ(result, 254);
  EXPECT_EQ(got.back(), '\0');

  std::string plain(600, 'x');
  got = roundTrip([&] { return DbgPrt_PrintfNmp("%s", plain.c_str()); }, result);
  // Single-byte text fills the full 255 bytes.
  EXPECT_EQ(got, std::string(255, 'x') + '\0');
}

TEST_F(DbgPrtTest, NoMonitorOrAStalledOneNeverHoldsUp) {
  DWORD start = GetTickCount();
  // With no pipe at all the call fails fast, within 100 ms.
  EXPECT_EQ(DbgPrt_Printf("nobody %d\n", 1), -1);
  EXPECT_LT(GetTickCount() - start, 100u);
  // A server that never takes the connection.
  HANDLE server = Nmp_MakePipe(kDbgPrtPipeName, PIPE_ACCESS_DUPLEX, 0, 512);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  start = GetTickCount();
  EXPECT_EQ(DbgPrt_Printf("stalled\n"), -1);
  EXPECT_EQ(DbgPrt_PrintfNmp("stalled\n"), -1);
  EXPECT_LT(GetTickCount() - start, 1500u);
  Nmp_Close(server);
}

}  // namespace
