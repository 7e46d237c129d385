// Named pipes inside one process: names, the server's rules, the handshake,
// whole-count I/O and closing.
#include "platform/kernel/pipes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/pipe_internal.h"
#include "platform/kernel/system.h"
#include "platform/kernel/tests/wait_until.h"

namespace {

class PipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-pipes-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    top_ = tmpl;
    rundir_ = top_ + "/run";
    ASSERT_EQ(::mkdir(rundir_.c_str(), 0700), 0);
    std::ofstream(top_ + "/vek.conf") << "[netpipe]\nSELF = HOMEPC\n";
    ::setenv("VEK_RUNDIR", rundir_.c_str(), 1);
    ::setenv("VEK_ROOT", top_.c_str(), 1);
    Kernel_ConfigReload();
    Kernel_PipeSetIoLimit(0);
  }
  void TearDown() override {
    Kernel_PipeSetIoLimit(0);
    ::unsetenv("VEK_RUNDIR");
    ::unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
    std::filesystem::remove_all(top_);
  }

  static HANDLE serve(const char* name) {
    return CreateNamedPipe(name, PIPE_ACCESS_DUPLEX, 0, 1, 4096, 4096, 0, nullptr);
  }
  static HANDLE open(const char* name) {
    return CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  }
  // A server with one connected client.
  void connectPair(const char* name, HANDLE& server, HANDLE& client) {
    server = serve(name);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::thread t([&] { client = open(name); });
    ASSERT_TRUE(ConnectNamedPipe(server, nullptr));
    t.join();
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
  }

  // A server whose ConnectNamedPipe runs on waiter; connected turns true
  // once it has taken a client.
  static HANDLE serveOnThread(const char* name, std::thread& waiter, std::atomic<bool>& connected) {
    HANDLE server = serve(name);
    if (server == INVALID_HANDLE_VALUE) return server;
    waiter = std::thread([server, &connected] {
      EXPECT_TRUE(ConnectNamedPipe(server, nullptr));
      connected = true;
    });
    return server;
  }

  std::string top_, rundir_;
};

TEST(PipeNameTest, SocketFilesFoldAndEncode) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"\\PIPE\\VEK\\APM77", "pipe.vek#apm77"},
      {"\\pipe\\vek\\apm77", "pipe.vek#apm77"},
      {"\\\\.\\PIPE\\VEK\\APM77", "pipe.vek#apm77"},
      {"\\PIPE\\DBGPRT\\VEKMON", "pipe.dbgprt#vekmon"},
      {"\\PIPE\\a b+", "pipe.a%20b%2B"},
      // "ア" is 83 41 and "ヂ" 83 61: the trail byte is never folded.
      {"\\PIPE\\ア", "pipe.%83%41"},
      {"\\PIPE\\ヂ", "pipe.%83%61"},
      // "表" ends in 0x5C, which is no separator.
      {"\\PIPE\\表", "pipe.%95%5C"},
  };
  for (const Case& c : cases) EXPECT_EQ(Kernel_PipeFileName(c.name), c.file) << c.name;
}

TEST(PipeNameTest, LongNamesHashAlikeInEveryBuild) {
  std::string rest(90, 'x');
  std::string file = Kernel_PipeFileName("\\PIPE\\" + rest);
  ASSERT_EQ(file.size(), 5u + 1 + 32);
  EXPECT_EQ(file.substr(0, 6), "pipe.h");
  EXPECT_EQ(Kernel_PipeFileName("\\PIPE\\" + std::string(90, 'X')), file);
  EXPECT_NE(Kernel_PipeFileName("\\PIPE\\" + std::string(89, 'x') + "y"), file);
  // 80 encoded bytes stay readable.
  EXPECT_EQ(Kernel_PipeFileName("\\PIPE\\" + std::string(80, 'a')), "pipe." + std::string(80, 'a'));
}

TEST(PipeNameTest, RecognisedFormsAndErrors) {
  EXPECT_TRUE(Kernel_IsPipeName("\\PIPE\\X"));
  EXPECT_TRUE(Kernel_IsPipeName("\\\\.\\pipe\\X"));
  EXPECT_TRUE(Kernel_IsPipeName("\\\\HOST\\PIPE\\X"));
  EXPECT_FALSE(Kernel_IsPipeName("\\\\HOST\\SHARE\\X"));
  EXPECT_FALSE(Kernel_IsPipeName("C:\\PIPE\\X"));
  EXPECT_FALSE(Kernel_IsPipeName("\\PIPES\\X"));

  EXPECT_EQ(Kernel_PipeFileName("\\PIPE\\"), "");
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  EXPECT_EQ(Kernel_PipeFileName("\\PIPE\\" + std::string(260, 'a')), "");
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(Kernel_PipeFileName("\\PIPE\\a\x83"), "");  // lead byte without trail
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST_F(PipeTest, SelfIsLocalOtherHostsNeedAMapping) {
  EXPECT_EQ(Kernel_PipeFileName("\\\\homepc\\PIPE\\X"), "pipe.x");
  EXPECT_EQ(Kernel_PipeFileName("\\\\OTHERPC\\PIPE\\X"), "");
  EXPECT_EQ(GetLastError(), ERROR_BAD_NETPATH);
  DWORD start = GetTickCount();
  EXPECT_EQ(open("\\\\OTHERPC\\PIPE\\X"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_BAD_NETPATH);
  EXPECT_LT(GetTickCount() - start, 2000u);
}

TEST_F(PipeTest, OneServerPerNameAndCloseFreesIt) {
  HANDLE a = serve("\\\\.\\PIPE\\VEK\\APM77");
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  struct stat st {};
  ASSERT_EQ(::stat((rundir_ + "/pipe.vek#apm77").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(serve("\\\\.\\pipe\\vek\\apm77"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
  ASSERT_TRUE(CloseHandle(a));
  EXPECT_NE(::stat((rundir_ + "/pipe.vek#apm77").c_str(), &st), 0);
  HANDLE b = serve("\\\\.\\PIPE\\VEK\\APM77");
  EXPECT_NE(b, INVALID_HANDLE_VALUE);
  CloseHandle(b);
}

TEST_F(PipeTest, OnlyOneInstanceAndByteMode) {
  struct Case {
    DWORD open_mode, pipe_mode, instances;
  } cases[] = {
      {PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1},
      {PIPE_ACCESS_DUPLEX, PIPE_NOWAIT, 1},
      {PIPE_ACCESS_DUPLEX, 0, 2},
      {PIPE_ACCESS_DUPLEX, 0, PIPE_UNLIMITED_INSTANCES},
      {0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreateNamedPipe("\\\\.\\PIPE\\M", c.open_mode, c.pipe_mode, c.instances, 0, 0, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(CreateNamedPipe("\\\\OTHERPC\\PIPE\\M", PIPE_ACCESS_DUPLEX, 0, 1, 0, 0, 0, nullptr),
            INVALID_HANDLE_VALUE);
}

TEST_F(PipeTest, MissingOrDeadServerFailsAtOnce) {
  DWORD start = GetTickCount();
  EXPECT_EQ(open("\\\\.\\PIPE\\NOBODY"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(WaitNamedPipe("\\\\.\\PIPE\\NOBODY", NMPWAIT_WAIT_FOREVER));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A socket file nobody listens on (a server that died).
  std::ofstream(rundir_ + "/pipe.stale");
  EXPECT_EQ(open("\\PIPE\\STALE"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_LT(GetTickCount() - start, 2000u);
}

TEST_F(PipeTest, WholeBlocksArriveWhateverTheBytesPerCall) {
  for (size_t limit : {size_t{1}, size_t{7}, size_t{0}}) {
    Kernel_PipeSetIoLimit(limit);
    HANDLE server = 0, client = 0;
    connectPair("\\\\.\\PIPE\\BLOCKS", server, client);
    std::vector<char> record(24128);
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(i * 31 + limit);
    std::thread writer([&] {
      DWORD n = 0;
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(WriteFile(client, record.data(), 2048, &n, nullptr));
      EXPECT_TRUE(WriteFile(client, record.data(), static_cast<DWORD>(record.size()), &n, nullptr));
      EXPECT_EQ(n, record.size());
    });
    std::vector<char> got(record.size());
    DWORD n = 0;
    for (int k = 0; k < 3; ++k) {
      ASSERT_TRUE(ReadFile(server, got.data(), 2048, &n, nullptr));
      ASSERT_EQ(n, 2048u);
      EXPECT_EQ(std::memcmp(got.data(), record.data(), 2048), 0);
    }
    ASSERT_TRUE(ReadFile(server, got.data(), static_cast<DWORD>(got.size()), &n, nullptr));
    EXPECT_EQ(got, record) << "limit " << limit;
    writer.join();
    CloseHandle(client);
    CloseHandle(server);
  }
}

// The loops under every pipe call: a socket in either blocking mode, with
// and without a limit, waits for bytes that come late and in pieces (also
// more than the socket buffer holds), and a wait ends by its wake
// descriptor or its limit.
TEST(PipeIoTest, WholeCountsOnEitherSocketModeAndTheWaysAWaitEnds) {
  std::vector<char> record(600 * 1024);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(i * 7 + 3);
  for (bool blocking : {true, false})
    for (int timeout : {-1, 5000}) {
      int fds[2];
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
      Pipe_SetBlocking(fds[0], blocking);
      Pipe_SetBlocking(fds[1], blocking);
      std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        size_t sent = 0;
        EXPECT_EQ(Pipe_SendAll(fds[1], record.data(), record.size(), sent, timeout), PipeIo::Ok);
        EXPECT_EQ(sent, record.size());
      });
      std::vector<char> got(record.size());
      size_t done = 0;
      EXPECT_EQ(Pipe_RecvAll(fds[0], got.data(), got.size(), done, timeout), PipeIo::Ok);
      writer.join();
      EXPECT_EQ(done, record.size());
      EXPECT_TRUE(got == record) << "blocking " << blocking << " timeout " << timeout;
      ::close(fds[0]);
      ::close(fds[1]);
    }

  int fds[2], wake[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  ASSERT_EQ(::pipe(wake), 0);
  char byte;
  size_t done = 0;
  EXPECT_EQ(Pipe_RecvAll(fds[0], &byte, 1, done, 30), PipeIo::Timeout);
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(::write(wake[1], "w", 1), 1);
  });
  EXPECT_EQ(Pipe_RecvAll(fds[0], &byte, 1, done, -1, wake[0]), PipeIo::Woken);
  waker.join();
  ::shutdown(fds[1], SHUT_WR);
  EXPECT_EQ(Pipe_RecvAll(fds[0], &byte, 1, done, -1), PipeIo::Eof);
  for (int fd : {fds[0], fds[1], wake[0], wake[1]}) ::close(fd);
}

TEST_F(PipeTest, ShortCountMeansThePeerHasGone) {
  HANDLE server = 0, client = 0;
  connectPair("\\\\.\\PIPE\\GONE", server, client);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(client, "abc", 3, &n, nullptr));
  ASSERT_TRUE(CloseHandle(client));
  char buf[16];
  EXPECT_FALSE(ReadFile(server, buf, 16, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  EXPECT_EQ(n, 3u);
  // Writing to a peer that has gone fails; it never raises SIGPIPE (which
  // would end this test program).
  EXPECT_FALSE(WriteFile(server, buf, 16, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
  EXPECT_FALSE(FlushFileBuffers(server));
  // The server without a client.
  ASSERT_TRUE(DisconnectNamedPipe(server));
  EXPECT_FALSE(ReadFile(server, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PIPE_LISTENING);
  EXPECT_FALSE(WriteFile(server, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PIPE_LISTENING);
  CloseHandle(server);
}

TEST_F(PipeTest, AProbeLeavesTheNextConnectFree) {
  HANDLE server = serve("\\\\.\\PIPE\\PROBE");
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  // Not connecting: the probe times out.
  DWORD start = GetTickCount();
  EXPECT_FALSE(WaitNamedPipe("\\\\.\\PIPE\\PROBE", 100));
  EXPECT_EQ(GetLastError(), ERROR_SEM_TIMEOUT);
  EXPECT_LT(GetTickCount() - start, 1000u);

  std::atomic<bool> connected{false};
  std::thread t([&] {
    EXPECT_TRUE(ConnectNamedPipe(server, nullptr));
    connected = true;
  });
  EXPECT_TRUE(WaitNamedPipe("\\\\.\\PIPE\\PROBE", 5000));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(connected);  // the probe was answered, not taken
  HANDLE client = open("\\PIPE\\PROBE");
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  t.join();
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(client, "x", 1, &n, nullptr));
  char c = 0;
  ASSERT_TRUE(ReadFile(server, &c, 1, &n, nullptr));
  EXPECT_EQ(c, 'x');
  CloseHandle(client);
  CloseHandle(server);
}

TEST_F(PipeTest, ConnectDropsAHeldClientAndBusyClientsWait) {
  HANDLE server = 0, first = 0;
  connectPair("\\\\.\\PIPE\\HELD", server, first);
  std::atomic<HANDLE> second{0};
  std::thread t([&] { second = open("\\PIPE\\HELD"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(second.load(), 0u);  // waits while the server serves the first
  // No DisconnectNamedPipe: Connect drops the first client itself.
  ASSERT_TRUE(ConnectNamedPipe(server, nullptr));
  t.join();
  ASSERT_NE(second.load(), INVALID_HANDLE_VALUE);
  char c;
  DWORD n = 0;
  EXPECT_FALSE(ReadFile(first, &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  ASSERT_TRUE(WriteFile(second.load(), "y", 1, &n, nullptr));
  ASSERT_TRUE(ReadFile(server, &c, 1, &n, nullptr));
  EXPECT_EQ(c, 'y');
  CloseHandle(first);
  CloseHandle(second.load());
  CloseHandle(server);
}

TEST_F(PipeTest, ClosingAHandleFailsTheCallBlockedOnIt) {
  HANDLE server = serve("\\\\.\\PIPE\\WAKE");
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  std::atomic<int> result{-1};
  std::thread t([&] { result = ConnectNamedPipe(server, nullptr); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(CloseHandle(server));
  t.join();
  EXPECT_EQ(result.load(), FALSE);
  // The name is free again. A read is woken whether its wait looks again
  // first or sleeps in the receive at once (a busy machine).
  for (PipeSpin spin : {PipeSpin::Auto, PipeSpin::Never}) {
    Pipe_SetSpin(spin);
    HANDLE again = 0, client = 0;
    connectPair("\\\\.\\PIPE\\WAKE", again, client);
    std::thread reader([&] {
      char c;
      DWORD n = 0;
      result = ReadFile(client, &c, 1, &n, nullptr);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(CloseHandle(client));
    reader.join();
    EXPECT_EQ(result.load(), FALSE);
    CloseHandle(again);
  }
  Pipe_SetSpin(PipeSpin::Auto);
}

// Waits up to ms for flag to turn true.
bool waitFor(const std::atomic<bool>& flag, int ms) {
  return testwait::Until([&] { return flag.load(); }, ms, 5);
}

// A wait for clients that fails for another reason than a signal (here the
// descriptor limit below the descriptors waited on: poll refuses them) ends
// the call with the error instead of trying again at once for ever.
TEST_F(PipeTest, AWaitThatFailsEndsTheConnectWithItsError) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers test memory through descriptors of their own, which a
  // limit of one descriptor takes from them.
  GTEST_SKIP() << "the descriptor limit this test lowers is the sanitizers' too";
#endif
  HANDLE server = serve("\\\\.\\PIPE\\POLLFAIL");
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old_limit), 0);
  rlimit one = old_limit;
  one.rlim_cur = 1;
  std::atomic<bool> started{false}, go{false}, done{false};
  std::atomic<BOOL> result{TRUE};
  std::atomic<DWORD> error{0};
  // The thread runs before the limit is lowered, so only its wait meets it.
  std::thread t([&] {
    started = true;
    while (!go) std::this_thread::yield();
    result = ConnectNamedPipe(server, nullptr);
    error = GetLastError();
    done = true;
  });
  const bool lowered = waitFor(started, 5000) && ::setrlimit(RLIMIT_NOFILE, &one) == 0;
  go = true;
  const bool ended = waitFor(done, 5000);
  ::setrlimit(RLIMIT_NOFILE, &old_limit);
  if (!ended) CloseHandle(server);  // a call still waiting ends with its handle
  t.join();
  ASSERT_TRUE(lowered);
  EXPECT_TRUE(ended);
  EXPECT_EQ(result.load(), FALSE);
  EXPECT_EQ(error.load(), ERROR_INVALID_PARAMETER);
  if (ended) CloseHandle(server);
}

// The server lets its client go (DisconnectNamedPipe, or a ConnectNamedPipe
// that takes the next one) while another thread reads: that read returns,
// the client that was let go learns it at once, and nothing it still writes
// reaches the server.
TEST_F(PipeTest, LettingTheClientGoWakesBlockedCallsAndEndsTheClient) {
  struct Outcome {
    std::atomic<bool> done{false};
    BOOL ok = TRUE;
    DWORD error = 0;
  };
  for (int round = 0; round < 4; ++round) {
    const bool by_connect = round % 2 == 1;
    // The second pair of rounds reads as on a busy machine: asleep in the
    // receive from the start.
    Pipe_SetSpin(round < 2 ? PipeSpin::Auto : PipeSpin::Never);
    SCOPED_TRACE(std::string(by_connect ? "ConnectNamedPipe" : "DisconnectNamedPipe") +
                 (round < 2 ? "" : ", no spin"));
    HANDLE server = 0, client = 0;
    connectPair("\\\\.\\PIPE\\LETGO", server, client);
    auto outcome = std::make_shared<Outcome>();
    std::thread reader([server, outcome] {
      char c;
      DWORD n = 0;
      outcome->ok = ReadFile(server, &c, 1, &n, nullptr);
      outcome->error = GetLastError();
      outcome->done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    HANDLE next = 0;
    if (by_connect) {
      std::thread connector([server] { EXPECT_TRUE(ConnectNamedPipe(server, nullptr)); });
      next = open("\\\\.\\PIPE\\LETGO");
      connector.join();
      ASSERT_NE(next, INVALID_HANDLE_VALUE);
    } else {
      ASSERT_TRUE(DisconnectNamedPipe(server));
    }
    if (!waitFor(outcome->done, 2000)) {
      reader.detach();  // it holds only copies; the test fails below
      ADD_FAILURE() << "the blocked read was never woken";
    } else {
      reader.join();
      EXPECT_FALSE(outcome->ok);
      EXPECT_EQ(outcome->error, ERROR_PIPE_NOT_CONNECTED);
    }
    char c = 0;
    DWORD n = 0;
    EXPECT_FALSE(WriteFile(client, "late", 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
    EXPECT_FALSE(ReadFile(client, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    if (by_connect) {
      ASSERT_TRUE(WriteFile(next, "n", 1, &n, nullptr));
      ASSERT_TRUE(ReadFile(server, &c, 1, &n, nullptr));
      EXPECT_EQ(c, 'n');
      CloseHandle(next);
    } else {
      EXPECT_FALSE(ReadFile(server, &c, 1, &n, nullptr));
      EXPECT_EQ(GetLastError(), ERROR_PIPE_LISTENING);
    }
    CloseHandle(client);
    CloseHandle(server);
  }
  Pipe_SetSpin(PipeSpin::Auto);
}

// A hello may say that the client came through the relay from another
// computer; only the relay registered in the run folder is believed.
TEST_F(PipeTest, OnlyTheRegisteredRelayBringsRemotePeers) {
  std::atomic<bool> connected{false};
  std::thread t;
  HANDLE server = serveOnThread("\\\\.\\PIPE\\VEK\\APM5", t, connected);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  PipeName name;
  ASSERT_TRUE(Pipe_ParseName("\\PIPE\\VEK\\APM5", name));
  auto claimRemote = [&](DWORD* error) { return Pipe_ConnectLocal(name, false, "10.9.8.7", 2000, -1, *error); };
  DWORD error = 0;
  // No relay registered.
  EXPECT_EQ(claimRemote(&error), -1);
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  // A relay that registered our pid and died (nobody holds its lock).
  const std::string lock_path = rundir_ + "/" + kRelayLockFile;
  std::ofstream(lock_path) << ::getpid() << "\n";
  EXPECT_EQ(claimRemote(&error), -1);
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  // A live relay of another pid.
  int relay = Pipe_RelayRegister(rundir_);
  ASSERT_GE(relay, 0);
  EXPECT_LT(Pipe_RelayRegister(rundir_), 0);  // one relay per run folder
  std::string other = std::to_string(::getppid()) + "\n";
  ASSERT_EQ(::ftruncate(relay, 0), 0);
  ASSERT_EQ(::pwrite(relay, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
  EXPECT_EQ(claimRemote(&error), -1);
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(connected);
  // We are the relay now.
  std::string mine = std::to_string(::getpid()) + "\n";
  ASSERT_EQ(::ftruncate(relay, 0), 0);
  ASSERT_EQ(::pwrite(relay, mine.data(), mine.size(), 0), static_cast<ssize_t>(mine.size()));
  int fd = claimRemote(&error);
  ASSERT_GE(fd, 0) << error;
  t.join();
  KernelPipePeer peer;
  ASSERT_TRUE(Kernel_PipeGetPeer(server, &peer));
  EXPECT_TRUE(peer.remote);
  EXPECT_EQ(peer.address, "10.9.8.7");
  ::close(fd);
  ::close(relay);
  CloseHandle(server);
}

// Sockets are the owner's only, but a peer of another uid that reaches one
// anyway (root acting as another user) is dropped unanswered.
TEST_F(PipeTest, PeersOfAnotherUserAreDropped) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  std::atomic<bool> connected{false};
  std::thread t;
  HANDLE server = serveOnThread("\\\\.\\PIPE\\FOREIGN", t, connected);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  PipeAddress address;
  ASSERT_TRUE(Pipe_Address(Kernel_PipeFileName("\\PIPE\\FOREIGN"), address));
  PipeHello hello{};
  std::memcpy(hello.magic, "VKPH", 4);
  hello.version = 1;
  pid_t child = ::fork();
  if (child == 0) {
    // SO_PEERCRED reports the effective uid; the file system uid stays
    // root's, so the root-only run folder and socket can still be reached.
    if (::setresuid(65534, 65534, 0) != 0) ::_exit(10);
    ::setfsuid(0);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address.addr), address.length) != 0) ::_exit(11);
    // The server may drop us before the hello is written: that is the
    // outcome looked for, not a broken pipe that ends the child.
    if (::send(fd, &hello, sizeof hello, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof hello)) ::_exit(0);
    char answer = 0;
    ::_exit(::read(fd, &answer, 1) == 1 ? 1 : 0);  // 0: closed (or reset) unanswered
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(connected);
  HANDLE client = open("\\\\.\\PIPE\\FOREIGN");
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  t.join();
  KernelPipePeer peer;
  ASSERT_TRUE(Kernel_PipeGetPeer(server, &peer));
  EXPECT_EQ(peer.uid, ::getuid());
  CloseHandle(client);
  CloseHandle(server);
}

// A raw connection to a local pipe's socket that says what it is told to
// (nothing, part of its hello): as a client that hangs or a stray program.
int rawConnect(const char* name) {
  PipeAddress address;
  if (!Pipe_Address(Kernel_PipeFileName(name), address)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address.addr), address.length) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

PipeHello localHello() {
  PipeHello hello{};
  std::memcpy(hello.magic, "VKPH", 4);
  hello.version = 1;
  return hello;
}

// Whether the server has closed a raw connection (read at its end, or reset).
bool closedByServer(int fd) {
  char c;
  ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Connections that say nothing, or only part of their hello, are waited for
// beside one another: a client behind forty of them is taken while they
// still wait (one at a time, each held the next for its whole deadline); a
// hello that comes in two pieces is taken whole; and each silent one is let
// go at its deadline while the server waits on.
TEST_F(PipeTest, SilentConnectionsHoldUpNoClient) {
  const char* name = "\\\\.\\PIPE\\QUIET";
  std::atomic<bool> connected{false};
  std::thread t;
  HANDLE server = serveOnThread(name, t, connected);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const PipeHello hello = localHello();
  const char* bytes = reinterpret_cast<const char*>(&hello);
  std::vector<int> quiet;
  for (int i = 0; i < 40; ++i) {
    int fd = rawConnect(name);
    ASSERT_GE(fd, 0) << i;
    quiet.push_back(fd);
    if (i % 2) {
      ASSERT_EQ(::send(fd, bytes, 20, MSG_NOSIGNAL), 20);
    }
  }
  HANDLE client = open(name);
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  t.join();
  EXPECT_TRUE(connected);
  int given_up = 0;
  for (int fd : quiet) given_up += closedByServer(fd) ? 1 : 0;
  EXPECT_LT(given_up, 40) << "the client waited until every silent connection was given up";
  CloseHandle(client);

  // The rest of a hello that came in part: that client is taken next.
  const int slow = quiet[1];
  quiet.erase(quiet.begin() + 1);
  connected = false;
  t = std::thread([&] { connected = ConnectNamedPipe(server, nullptr) == TRUE; });
  ASSERT_EQ(::send(slow, bytes + 20, sizeof hello - 20, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof hello - 20));
  t.join();
  ASSERT_TRUE(connected);
  char answer = 0;
  EXPECT_EQ(::recv(slow, &answer, 1, 0), 1);
  EXPECT_EQ(answer, kPipeAccept);
  ::close(slow);

  // The others end at their deadline while the server waits for a client.
  connected = false;
  t = std::thread([&] { connected = ConnectNamedPipe(server, nullptr) == TRUE; });
  EXPECT_TRUE(testwait::Until([&] {
    for (int fd : quiet)
      if (!closedByServer(fd)) return false;
    return true;
  }, 30000, 20));
  client = open(name);
  t.join();
  EXPECT_TRUE(connected);
  for (int fd : quiet) ::close(fd);
  CloseHandle(client);
  CloseHandle(server);
}

// However many connect and say nothing, the server holds a bounded number
// of them (descriptors, memory), and a client is still taken.
TEST_F(PipeTest, ManySilentConnectionsAreBounded) {
  const char* name = "\\\\.\\PIPE\\CROWD";
  std::atomic<bool> connected{false};
  std::thread t;
  HANDLE server = serveOnThread(name, t, connected);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  std::vector<int> quiet;
  for (int i = 0; i < 300; ++i) {
    int fd = rawConnect(name);
    ASSERT_GE(fd, 0) << i;
    quiet.push_back(fd);
  }
  HANDLE client = open(name);
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  t.join();
  EXPECT_TRUE(connected);
  int held = 0;
  for (int fd : quiet) held += closedByServer(fd) ? 0 : 1;
  EXPECT_LT(held, 100);
  for (int fd : quiet) ::close(fd);
  CloseHandle(client);
  CloseHandle(server);
}

// A run folder that belongs to someone else could hold their sockets and
// locks: nothing is served or opened there.
TEST_F(PipeTest, RunFolderOfAnotherUserIsRefused) {
  if (::geteuid() == 0) ASSERT_EQ(::chown(rundir_.c_str(), 65534, 65534), 0);
  else ::setenv("VEK_RUNDIR", "/", 1);  // root's
  EXPECT_EQ(serve("\\\\.\\PIPE\\THEIRS"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(open("\\\\.\\PIPE\\THEIRS"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(std::filesystem::is_empty(rundir_));
}

TEST_F(PipeTest, TimedOutConnectionIsDropped) {
  HANDLE server = 0, client = 0;
  connectPair("\\\\.\\PIPE\\SLOW", server, client);
  ASSERT_TRUE(Kernel_PipeSetTimeout(client, 50));
  char c;
  DWORD n = 0;
  DWORD start = GetTickCount();
  EXPECT_FALSE(ReadFile(client, &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_SEM_TIMEOUT);
  EXPECT_LT(GetTickCount() - start, 1000u);
  // Out of step: a late byte is not read as the answer.
  ASSERT_TRUE(WriteFile(server, "z", 1, &n, nullptr) || GetLastError() == ERROR_NO_DATA);
  EXPECT_FALSE(ReadFile(client, &c, 1, &n, nullptr));
  CloseHandle(client);
  CloseHandle(server);
}

TEST_F(PipeTest, PeersAreKnown) {
  HANDLE server = 0, client = 0;
  connectPair("\\\\.\\PIPE\\PEER", server, client);
  KernelPipePeer peer;
  ASSERT_TRUE(Kernel_PipeGetPeer(server, &peer));
  EXPECT_FALSE(peer.remote);
  EXPECT_EQ(peer.pid, static_cast<int32_t>(::getpid()));
  EXPECT_EQ(peer.uid, ::getuid());
  CloseHandle(client);
  CloseHandle(server);
}

TEST_F(PipeTest, LongRunDirectoryPathsStillWork) {
  std::string deep = rundir_ + "/" + std::string(100, 'd');
  ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
  ::setenv("VEK_RUNDIR", deep.c_str(), 1);
  HANDLE server = 0, client = 0;
  connectPair("\\\\.\\PIPE\\DEEP\\NAME", server, client);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(client, "q", 1, &n, nullptr));
  char c;
  EXPECT_TRUE(ReadFile(server, &c, 1, &n, nullptr));
  CloseHandle(client);
  CloseHandle(server);
}

TEST(RelayRulesTest, AllowListsAndExports) {
  struct Case {
    const char* allow;
    const char* address;
    bool allowed;
  } allows[] = {
      {"127.0.0.1", "127.0.0.1", true},      {"127.0.0.1", "127.0.0.2", false},
      {"10.0.0.0/8, 127.0.0.1", "10.9.8.7", true}, {"10.0.0.0/8", "11.0.0.1", false},
      {"192.168.1.0/25", "192.168.1.127", true}, {"192.168.1.0/25", "192.168.1.128", false},
      {"", "127.0.0.1", false},              {"127.0.0.1", "::ffff:127.0.0.1", true},
      {"::1", "::1", true},                  {"0.0.0.0/0", "8.8.8.8", true},
      {"10.0.0.0/x", "10.0.0.1", false},     {"127.0.0.1", "nonsense", false},
  };
  for (const Case& c : allows) EXPECT_EQ(Kernel_RelayAllowed(c.allow, c.address), c.allowed) << c.allow << " " << c.address;
  EXPECT_TRUE(Kernel_RelayExported(kRelayDefaultExport, "\\PIPE\\VEK\\APM5"));
  EXPECT_TRUE(Kernel_RelayExported(kRelayDefaultExport, "\\pipe\\vek\\lst101"));
  EXPECT_TRUE(Kernel_RelayExported(kRelayDefaultExport, "\\PIPE\\VEK\\ALLLIST"));
  EXPECT_FALSE(Kernel_RelayExported(kRelayDefaultExport, "\\PIPE\\VEK\\ALLLIST2"));
  EXPECT_FALSE(Kernel_RelayExported(kRelayDefaultExport, "\\PIPE\\DBMAN"));
  EXPECT_FALSE(Kernel_RelayExported("", "\\PIPE\\VEK\\APM5"));
}

}  // namespace
