// Names of the Nmp_ layer: its buffers, its forms and its case.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/tests/run_dir_test.h"
#include "toolframe/nmp/nmp.h"

namespace {

class NmpTest : public RunDirTest {
 protected:
  NmpTest() : RunDirTest("nmp") {}
};

// Pads "\PIPE\" with 'n' to exactly length bytes, so length must be at least the prefix's 6.
std::string nameOf(size_t length) {
  std::string name("\\PIPE\\");
  name.append(length - name.size(), 'n');
  return name;
}

TEST_F(NmpTest, ClientNamesFitTheHundredByteBuffer) {
  // A name of 96 bytes fits with "\\." and the zero: it is tried (and finds
  // no server); 97 bytes are refused before anything is tried.
  EXPECT_EQ(Nmp_Open(nameOf(96).c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Nmp_Open(nameOf(97).c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  // Nmp_WaitPipe checks names against the same 100-byte client limit.
  EXPECT_EQ(Nmp_WaitPipe(nameOf(97).c_str()), 0);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  // Remote names get no "\\." prefix, so 99 bytes plus the zero fill the buffer; ERROR_BAD_NETPATH
  // shows the name passed the length check and only the unknown host failed.
  std::string remote = "\\\\NOWHERE\\PIPE\\";
  remote.append(99 - remote.size(), 'r');
  EXPECT_EQ(Nmp_Open(remote.c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_BAD_NETPATH);
  EXPECT_EQ(Nmp_Open((remote + "r").c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(NmpTest, ServerNamesFitTheLongerBuffer) {
  // Server names take the local prefix too: 256 + 3 + 1 = 260 bytes, the whole buffer.
  HANDLE h = Nmp_MakePipe(nameOf(256).c_str(), PIPE_ACCESS_DUPLEX, 0, 512);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  Nmp_Close(h);
  EXPECT_EQ(Nmp_MakePipe(nameOf(257).c_str(), PIPE_ACCESS_DUPLEX, 0, 512), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(NmpTest, OtherFormsAreInvalidNames) {
  // None of these starts with exactly "\PIPE\" or "\\host\PIPE\", the empty string included.
  for (const char* name : {"PIPE\\X", "C:\\PIPE\\X", "\\PIPES\\X", "\\\\HOST\\SHARE\\X", ""}) {
    EXPECT_EQ(Nmp_Open(name), INVALID_HANDLE_VALUE) << name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << name;
  }
  // Servers can only be local; a remote form is refused even though Nmp_Open accepts it.
  EXPECT_EQ(Nmp_MakePipe("\\\\HOST\\PIPE\\X", PIPE_ACCESS_DUPLEX, 0, 512), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST_F(NmpTest, CaseFoldsButDoubleByteNamesStayApart) {
  HANDLE server = Nmp_MakePipe("\\PIPE\\VEK\\APM77", PIPE_ACCESS_DUPLEX, 0, 4096);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  HANDLE client = INVALID_HANDLE_VALUE;
  // The open runs on its own thread because Nmp_Connect blocks until a client arrives; the
  // lower-case name still reaches the upper-case server.
  std::thread t([&] { client = Nmp_Open("\\pipe\\vek\\apm77"); });
  ASSERT_TRUE(Nmp_Connect(server));
  t.join();
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  EXPECT_TRUE(Nmp_Write(client, "ok", 2, &n));
  char buf[2];
  EXPECT_TRUE(Nmp_Read(server, buf, 2, &n));
  NmpPeer peer{};
  ASSERT_TRUE(Nmp_GetPeer(server, &peer));
  EXPECT_EQ(peer.remote, 0);
  // Both ends live in this test process, so the peer's pid is our own.
  EXPECT_EQ(peer.pid, static_cast<int32_t>(::getpid()));
  Nmp_Close(client);
  Nmp_Close(server);

  // Two different double-byte names can both be created, so case folding does not merge them.
  HANDLE a = Nmp_MakePipe("\\PIPE\\ア", PIPE_ACCESS_DUPLEX, 0, 512);
  HANDLE d = Nmp_MakePipe("\\PIPE\\ヂ", PIPE_ACCESS_DUPLEX, 0, 512);
  EXPECT_NE(a, INVALID_HANDLE_VALUE);
  EXPECT_NE(d, INVALID_HANDLE_VALUE);  // not the same name
  Nmp_Close(a);
  Nmp_Close(d);
}

TEST_F(NmpTest, FailedWriteReturnsZero) {
  HANDLE server = Nmp_MakePipe("\\PIPE\\W", PIPE_ACCESS_DUPLEX, 0, 512);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  // The server end has no client yet, so the write fails with ERROR_PIPE_LISTENING.
  EXPECT_FALSE(Nmp_Write(server, "x", 1, &n));  // nobody connected
  EXPECT_EQ(GetLastError(), ERROR_PIPE_LISTENING);
  Nmp_Close(server);
}

TEST_F(NmpTest, LimitedOpensGiveUp) {
  HANDLE server = Nmp_MakePipe("\\PIPE\\IDLE", PIPE_ACCESS_DUPLEX, 0, 512);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  // The server never connects.
  EXPECT_EQ(Nmp_OpenTimeout("\\PIPE\\IDLE", 100), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SEM_TIMEOUT);
  // The wait gives up the same way, since the server never calls Nmp_Connect.
  EXPECT_EQ(Nmp_WaitPipeTimeout("\\PIPE\\IDLE", 100), 0);
  EXPECT_EQ(GetLastError(), ERROR_SEM_TIMEOUT);
  Nmp_Close(server);
}

}  // namespace
