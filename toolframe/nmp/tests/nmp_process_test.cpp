// The pipes between processes: the job pipe, forced partial I/O, servers
// that die, and remote names through vekpiped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "platform/kernel/threads.h"
#include "toolframe/nmp/nmp.h"

extern char** environ;

namespace {

// One side of a test: a suite root and a run directory.
struct Side {
  std::string root, run;
};

class PipeProcessIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-pipeproc-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    top_ = tmpl;
    a_ = makeSide("a", "[netpipe]\nSELF = PCA\n");
    use(a_);
  }
  void TearDown() override {
    for (HANDLE h : processes_) {
      TerminateProcess(h, 9);
      WaitForSingleObject(h, 5000);
      CloseHandle(h);
    }
    ::unsetenv("VEK_RUNDIR");
    ::unsetenv("VEK_ROOT");
    ::unsetenv("VEK_PIPE_IO_LIMIT");
    Kernel_PipeSetIoLimit(0);
    Kernel_ConfigReload();
    std::filesystem::remove_all(top_);
  }

  Side makeSide(const std::string& name, const std::string& conf) {
    Side s{top_ + "/" + name + "-root", top_ + "/" + name + "-run"};
    std::filesystem::create_directories(s.root);
    ::mkdir(s.run.c_str(), 0700);
    std::ofstream(s.root + "/vek.conf") << conf;
    return s;
  }
  void use(const Side& s) {
    ::setenv("VEK_ROOT", s.root.c_str(), 1);
    ::setenv("VEK_RUNDIR", s.run.c_str(), 1);
    Kernel_ConfigReload();
  }
  HANDLE start(const std::vector<std::string>& argv) {
    HANDLE h = Kernel_StartProcess("pipetest-peer", argv, nullptr, true);
    EXPECT_NE(h, 0u);
    if (h) processes_.push_back(h);
    return h;
  }
  HANDLE startServer(const char* name, const char* mode = "server") {
    HANDLE h = start({"pipetest-peer", mode, name});
    for (int i = 0; i < 100 && !Nmp_WaitPipeTimeout(name, 100); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return h;
  }
  static void kill(HANDLE h) {
    TerminateProcess(h, 9);
    EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
  }
  static DWORD exitCode(HANDLE h) {
    EXPECT_EQ(WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
    DWORD code = 999;
    GetExitCodeProcess(h, &code);
    return code;
  }
  // One request: 4-byte length, the bytes in blocks of `block`; checks the sum.
  static void exchange(HANDLE pipe, size_t length, size_t block) {
    std::vector<unsigned char> data(length);
    uint32_t sum = 0;
    for (size_t i = 0; i < length; ++i) sum += data[i] = static_cast<unsigned char>(i * 13 + 5);
    uint32_t header = static_cast<uint32_t>(length);
    DWORD n = 0;
    ASSERT_TRUE(Nmp_Write(pipe, &header, 4, &n));
    for (size_t at = 0; at < length; at += block) {
      DWORD part = static_cast<DWORD>(std::min(block, length - at));
      ASSERT_TRUE(Nmp_Write(pipe, data.data() + at, part, &n));
      ASSERT_EQ(n, part);
    }
    uint32_t reply = 0;
    ASSERT_TRUE(Nmp_Read(pipe, &reply, 4, &n)) << GetLastError();
    EXPECT_EQ(reply, sum);
  }

  std::string top_;
  Side a_;
  std::vector<HANDLE> processes_;
};

TEST_F(PipeProcessIntegration, JobPipeBetweenTwoProcesses) {
  const char* name = "\\PIPE\\VEK\\APM77";
  HANDLE server = startServer(name);
  // A second server of the name, in another process, is refused.
  EXPECT_EQ(exitCode(start({"pipetest-peer", "server", name})), 3u);

  HANDLE first = Nmp_Open(name);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  exchange(first, 2048, 2048);
  std::atomic<HANDLE> second{0};
  std::thread t([&] {
    HANDLE h = Nmp_Open(name);
    second = h;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(second.load(), 0u);  // blocked while the first holds the pipe
  uint32_t bye = 0xFFFFFFFFu;    // the server disconnects the first client
  DWORD n = 0;
  ASSERT_TRUE(Nmp_Write(first, &bye, 4, &n));
  t.join();
  ASSERT_NE(second.load(), INVALID_HANDLE_VALUE);
  for (int i = 0; i < 3; ++i) exchange(second.load(), 2048, 2048);
  Nmp_Close(second.load());
  Nmp_Close(first);

  // A killed server: the open fails at once, and a new server takes the name.
  kill(server);
  DWORD before = GetTickCount();
  EXPECT_EQ(Nmp_Open(name), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_LT(GetTickCount() - before, 2000u);
  startServer(name);
  HANDLE again = Nmp_Open(name);
  ASSERT_NE(again, INVALID_HANDLE_VALUE);
  exchange(again, 2048, 2048);
  Nmp_Close(again);
}

TEST_F(PipeProcessIntegration, AKilledServersChildDoesNotKeepTheName) {
  const char* name = "\\PIPE\\VEK\\LST5";
  HANDLE server = startServer(name, "server-child");
  kill(server);
  // The child still sleeps; the name is free all the same.
  HANDLE mine = Nmp_MakePipe(name, PIPE_ACCESS_DUPLEX, 0, 4096);
  EXPECT_NE(mine, INVALID_HANDLE_VALUE) << GetLastError();
  Nmp_Close(mine);
}

TEST_F(PipeProcessIntegration, PartialIoInBothProcesses) {
  for (const char* limit : {"1", "7"}) {
    ::setenv("VEK_PIPE_IO_LIMIT", limit, 1);
    Kernel_PipeSetIoLimit(std::strtoul(limit, nullptr, 10));
    std::string name = std::string("\\PIPE\\VEK\\APM") + limit;
    HANDLE server = startServer(name.c_str());
    HANDLE pipe = Nmp_Open(name.c_str());
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    exchange(pipe, 2048 * 3, 2048);
    exchange(pipe, 24128, 24128);
    Nmp_Close(pipe);
    // And the other way round: a client process against a server here.
    EXPECT_EQ(exitCode(start({"pipetest-peer", "client", name, "2048", "24128"})), 0u);
    kill(server);
  }
}

int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

class RemotePipeIntegration : public PipeProcessIntegration {
 protected:
  // B serves name through its relay on 127.0.0.1, allowing `allow`.
  void startB(const std::string& allow, const char* name, const std::string& more = "") {
    port_ = freePort();
    b_ = makeSide("b", "[netpipe]\nSELF = PCB\nLISTEN = 127.0.0.1:" + std::to_string(port_) +
                           "\nALLOW = " + allow + "\n" + more);
    std::ofstream(a_.root + "/vek.conf") << "[netpipe]\nSELF = PCA\n[netpipe_hosts]\nPCB = 127.0.0.1:"
                                         << port_ << "\nCONNECT_TIMEOUT_MS = 2000\n";
    use(b_);
    startServer(name);
    HANDLE relay = Kernel_StartProcess("vekpiped", {"vekpiped"}, nullptr, true);
    ASSERT_NE(relay, 0u);
    processes_.push_back(relay);
    use(a_);
    // Until the relay listens (a loaded machine may take seconds to start it).
    for (int i = 0; i < 1000; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(static_cast<uint16_t>(port_));
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      ::close(fd);
      if (up) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  Side b_;
  int port_ = 0;
};

TEST_F(RemotePipeIntegration, ExchangesThroughTheRelay) {
  startB("127.0.0.1", "\\PIPE\\VEK\\APM5");
  HANDLE pipe = Nmp_Open("\\\\PCB\\PIPE\\VEK\\APM5");
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
  for (int i = 0; i < 3; ++i) exchange(pipe, 2048, 2048);
  exchange(pipe, 24128, 24128);
  uint32_t ask = 0xFFFFFFFEu;
  DWORD n = 0;
  ASSERT_TRUE(Nmp_Write(pipe, &ask, 4, &n));
  char peer[64] = {};
  ASSERT_TRUE(Nmp_Read(pipe, peer, 64, &n));
  EXPECT_STREQ(peer, "remote 127.0.0.1");
  Nmp_Close(pipe);

  EXPECT_EQ(Nmp_WaitPipeTimeout("\\\\PCB\\PIPE\\VEK\\APM5", 2000), 1);
  // Not exported, not served, not mapped.
  DWORD before = GetTickCount();
  EXPECT_EQ(Nmp_Open("\\\\PCB\\PIPE\\DBMAN"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Nmp_Open("\\\\PCB\\PIPE\\VEK\\APM6"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Nmp_Open("\\\\PCC\\PIPE\\VEK\\APM5"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_BAD_NETPATH);
  EXPECT_LT(GetTickCount() - before, 1500u);
}

TEST_F(RemotePipeIntegration, PartialIoThroughTheRelay) {
  ::setenv("VEK_PIPE_IO_LIMIT", "7", 1);
  Kernel_PipeSetIoLimit(7);
  startB("127.0.0.1", "\\PIPE\\VEK\\APM5");
  for (size_t limit : {size_t{1}, size_t{7}}) {
    Kernel_PipeSetIoLimit(limit);
    HANDLE pipe = Nmp_Open("\\\\PCB\\PIPE\\VEK\\APM5");
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    exchange(pipe, 2048 * 2, 2048);
    exchange(pipe, 24128, 24128);
    Nmp_Close(pipe);
  }
}

TEST_F(RemotePipeIntegration, PeersOutsideAllowAreRefused) {
  startB("10.1.2.0/24", "\\PIPE\\VEK\\APM5");
  DWORD before = GetTickCount();
  EXPECT_EQ(Nmp_Open("\\\\PCB\\PIPE\\VEK\\APM5"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_LT(GetTickCount() - before, 1500u);
}

// A raw TCP connection to B's relay, or -1.
int connectRelay(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether the relay closes the connection within ms (its end read, or a reset).
bool closedWithin(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return false;
  char c;
  return ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}


// Sends the relay's request for `name` on a raw connection.
bool sendRequest(int fd, const std::string& name) {
  std::string request("VKR1");
  request += '\0';
  request += static_cast<char>(name.size() & 0xFF);
  request += static_cast<char>(name.size() >> 8);
  request += name;
  return ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
}

// The next byte within ms: 1 read, 0 the connection ended, -1 none came.
int recvByte(int fd, char* byte, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return -1;
  return ::recv(fd, byte, 1, 0) == 1 ? 1 : 0;
}

// One request of the test server through a relayed connection: true when
// its sum comes back.
bool alive(int fd) {
  unsigned char message[8] = {4, 0, 0, 0, 1, 2, 3, 4};
  if (::send(fd, message, sizeof message, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof message)) return false;
  uint32_t sum = 0;
  char* at = reinterpret_cast<char*>(&sum);
  for (size_t got = 0; got < sizeof sum; ++got)
    if (recvByte(fd, at + got, 10000) != 1) return false;
  return sum == 10;
}

// A conversation with `name` that the relay has taken: its acceptance read
// back. A connection the relay refuses (a slot just given back may take a
// moment to be free again) is tried again; -1 when it is never taken.
int holdSlot(int port, const std::string& name) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    int fd = connectRelay(port);
    if (fd >= 0) {
      char answer = 0;
      if (sendRequest(fd, name) && recvByte(fd, &answer, 10000) == 1) {
        if (answer == 'A') return fd;
        ::close(fd);
        return -1;
      }
      ::close(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

// Every step waits for the relay's own answer, never for a time: the
// relay's acceptance for a slot taken, the end of the connection for one
// refused, a request answered for a slot still held.
TEST_F(RemotePipeIntegration, OneHostHoldsAtMostItsShareOfTheSlots) {
  startB("127.0.0.1", "\\PIPE\\VEK\\APM5", "PER_HOST = 2\n");
  use(b_);
  startServer("\\PIPE\\VEK\\APM6");
  use(a_);
  int first = holdSlot(port_, "\\PIPE\\VEK\\APM5"), second = holdSlot(port_, "\\PIPE\\VEK\\APM6");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // A third is refused: closed unanswered (a slot given would answer that
  // no server has the name).
  int third = connectRelay(port_);
  ASSERT_GE(third, 0);
  sendRequest(third, "\\PIPE\\VEK\\APM7");
  char answer = 0;
  EXPECT_EQ(recvByte(third, &answer, 10000), 0) << "answered '" << answer << "'";
  EXPECT_TRUE(alive(first));
  EXPECT_TRUE(alive(second));
  // A slot given back can be taken again.
  ::close(first);
  int again = holdSlot(port_, "\\PIPE\\VEK\\APM5");
  ASSERT_GE(again, 0);
  EXPECT_TRUE(alive(again));
  ::close(again);
  ::close(second);
  ::close(third);
}

TEST_F(RemotePipeIntegration, SilentConnectionsAreClosed) {
  ::setenv("VEK_RELAY_IDLE_MS", "300", 1);
  startB("127.0.0.1", "\\PIPE\\VEK\\APM5");
  ::unsetenv("VEK_RELAY_IDLE_MS");
  // Nothing sent at all.
  int silent = connectRelay(port_);
  ASSERT_GE(silent, 0);
  EXPECT_TRUE(closedWithin(silent, 3000));
  ::close(silent);
  // Through to the server, then silent: the server is free for others again.
  HANDLE pipe = Nmp_Open("\\\\PCB\\PIPE\\VEK\\APM5");
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
  exchange(pipe, 2048, 2048);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  uint32_t header = 4;
  DWORD n = 0;
  char reply[4];
  EXPECT_FALSE(Nmp_Write(pipe, &header, 4, &n) && Nmp_Write(pipe, "abcd", 4, &n) && Nmp_Read(pipe, reply, 4, &n));
  Nmp_Close(pipe);
  HANDLE next = Nmp_Open("\\\\PCB\\PIPE\\VEK\\APM5");
  ASSERT_NE(next, INVALID_HANDLE_VALUE) << GetLastError();
  exchange(next, 2048, 2048);
  Nmp_Close(next);
}

// vekpiped run as a user would; what it printed in out and err.
struct RelayRun {
  int code = -1;
  std::string out, err;
};
RelayRun runRelay(const std::vector<std::string>& args, const std::string& folder) {
  std::vector<std::string> argv{"vekpiped"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (auto& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  std::string out_file = folder + "/relay.out", err_file = folder + "/relay.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  RelayRun run;
  std::string path = Kernel_FindProgram("vekpiped");
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, pointers.data(), environ) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.code = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  auto slurp = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  run.out = slurp(out_file);
  run.err = slurp(err_file);
  return run;
}

TEST_F(PipeProcessIntegration, RelayExplainsItsUsageAndSettings) {
  const std::string conf = top_ + "/relay.conf";
  std::ofstream(conf) << "[NETPIPE]\nLISTEN = 127.0.0.1:notaport\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::vector<std::string> says;  // in the standard error
  } cases[] = {
      {{"--bogus"}, 2, {"vekpiped: unknown argument '--bogus'", "usage: vekpiped [--config FILE]"}},
      {{"--config"}, 2, {"vekpiped: --config needs a file"}},
      {{"--config", top_ + "/none.conf"}, 1, {"vekpiped: cannot read " + top_ + "/none.conf: the file does not exist"}},
      {{}, 2, {"vekpiped: no [NETPIPE] LISTEN in $VEK_ROOT/vek.conf; nothing to serve"}},
      {{"--config", conf},
       2,
       {"vekpiped: warning: [NETPIPE] LISTEN without ALLOW: every connection will be refused",
        "vekpiped: bad port 'notaport' in [NETPIPE] LISTEN\n"}},
  };
  for (const Case& c : cases) {
    RelayRun run = runRelay(c.args, top_);
    EXPECT_EQ(run.code, c.code) << run.err;
    for (const std::string& text : c.says) EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  std::ofstream(conf) << "[NETPIPE]\nLISTEN = 127.0.0.1:7420\nALLOW = 127.0.0.1\nPER_HOST = 0\n";
  RelayRun bad_share = runRelay({"--config", conf}, top_);
  EXPECT_EQ(bad_share.code, 2);
  EXPECT_EQ(bad_share.err, "vekpiped: bad number '0' in [NETPIPE] PER_HOST (1 to 64)\n");
  RelayRun help = runRelay({"--help"}, top_);
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: vekpiped [--config FILE]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
}

TEST_F(PipeProcessIntegration, RelayWithoutListenExits2) {
  HANDLE relay = Kernel_StartProcess("vekpiped", {"vekpiped"}, nullptr, true);
  ASSERT_NE(relay, 0u);
  EXPECT_EQ(WaitForSingleObject(relay, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(relay, &code);
  EXPECT_EQ(code, 2u);
  CloseHandle(relay);
}

}  // namespace
