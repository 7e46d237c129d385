// The program: two client processes served by one manager, commits seen by
// the next client, a second manager leaving at once, and a manager stopped
// halfway through writing a drawing and killed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "outside/dbserve/tests/dbsv_test_util.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "platform/kernel/tests/wait_until.h"
#include "platform/kernel/tests/program_run.h"
#include "platform/user/msgbox.h"
#include "toolframe/dbcal.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/tests/manager_process.h"

extern char** environ;

using namespace dbsv;

namespace {

std::string managerPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string self(buf, n > 0 ? n : 0);
  return self.substr(0, self.rfind('/')) + "/dbserve";
}

pid_t startManager() {
  std::string path = managerPath();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

// A manager program running for the run folder `run`, 0 when none is.
pid_t managerOf(const std::string& run) {
  const std::string program = managerPath();
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path() / "exe", ec) != program) continue;
    const pid_t pid = std::stoi(name);
    if (Kernel_ProcessRunDir(static_cast<DWORD>(pid)) == run) return pid;
  }
  return 0;
}

// The pipe exists once the manager is up: a missing server answers at once.
bool waitManager() {
  for (int i = 0; i < 200; ++i) {
    if (Nmp_WaitPipeTimeout("\\PIPE\\DBMAN", 200)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Kills a manager the test started when the test ends early.
struct ManagerGuard {
  pid_t pid;
  ~ManagerGuard() {
    if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
  }
};

bool transact(HANDLE h, DbsvBlock& b) {
  DWORD n = 0;
  if (!Nmp_Write(h, b.data(), kDbsvBlockSize, &n)) return false;
  do {
    if (!Nmp_Read(h, b.data(), kDbsvBlockSize, &n)) return false;
  } while (i16(b, 0) == 0);
  return true;
}

// One request on its own connection, as the client does outside sessions.
DbsvBlock call(DbsvBlock b) {
  HANDLE h = Nmp_Open("\\PIPE\\DBMAN");
  if (h == INVALID_HANDLE_VALUE) return DbsvBlock{};
  transact(h, b);
  Nmp_Close(h);
  return b;
}

DbsvBlock openDrawing(const std::string& path) {
  DbsvBlock b = DbsvRequest(-109);
  putPascal(b, 290, 256, path);
  return call(b);
}

// A child that appends one point element and closes: exit 0 when all went.
void appendChild(const std::string& path, double x) {
  DbsvBlock db = openDrawing(path);
  if (i32(db, 550) != 0) _exit(1);
  HANDLE h = Nmp_Open("\\PIPE\\DBMAN");  // one session connection
  DbsvBlock b = DbsvRequest(13, &db);
  transact(h, b);
  b = DbsvRequest(18, &b);
  std::vector<uint8_t> rec(24, 0);
  int16_t w[4] = {1, 2, 1, 0};
  std::memcpy(rec.data(), w, 8);
  std::memcpy(rec.data() + 8, &x, 8);
  put<uint16_t>(b, 290, 24);
  std::memcpy(b.data() + 292, rec.data(), 24);
  transact(h, b);
  b = DbsvRequest(14, &b);
  transact(h, b);
  Nmp_Close(h);
  DbsvBlock c = DbsvRequest(2, &b);
  c = call(c);
  _exit(i32(c, 294) == 0 ? 0 : 2);
}

int runChild(const std::function<void()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DbserveIntegration, TwoClientsAndCommitVisibility) {
  DbsvTestDir dir;
  pid_t mgr = startManager();
  ASSERT_GT(mgr, 0);
  ManagerGuard guard{mgr};
  ASSERT_TRUE(waitManager());
  // A second manager finds the pipe served, says so and leaves.
  progrun::Outcome second = progrun::Run("dbserve", {}, dir.dir, environ);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.out, "dbserve: a manager already serves the run folder " + dir.dir + "\n");
  int status = 0;

  std::string path = dir.path("TWO.DRW");
  EXPECT_EQ(runChild([&] { appendChild(path, 11.0); }), 0);
  EXPECT_EQ(runChild([&] { appendChild(path, 22.0); }), 0);
  DrawDbDrawing d;
  std::string error;
  ASSERT_TRUE(DrawDb_Load(path, &d, &error)) << error;
  ASSERT_EQ(DrawDb_ElementCount(d), 2);
  double x = 0;
  std::memcpy(&x, DrawDb_Record(d, 2)->data() + 8, 8);
  EXPECT_DOUBLE_EQ(x, 22.0);

  kill(mgr, SIGTERM);
  waitpid(mgr, &status, 0);
  guard.pid = 0;
  EXPECT_TRUE(WIFEXITED(status));
}

// Request 407 over the pipe: the 400-byte packet of layers and pens comes
// before the block, page after page, on one connection.
TEST(DbserveIntegration, LayerPenPagesArriveWithTheirPacket) {
  DbsvTestDir dir;
  const std::string path = dir.path("PAIRS.DRW");
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  const int16_t pen_attr[4] = {0, DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, nullptr),
                               DrawDb_RegisterAttr(&d, kAttrLine, 2, 0, nullptr),
                               DrawDb_RegisterAttr(&d, kAttrLine, 3, 0, nullptr)};
  // Three lines of (1, 1), two of (2, 2), one of (1, 3), then 144 more of (4, 1).
  const int16_t first[6][2] = {{1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {1, 3}};
  for (const auto& lp : first)
    DrawDb_Append(&d, DrawDbRecordBuilder(2, lp[0], 1, pen_attr[lp[1]]).F64(0).F64(0).F64(10).F64(0).Bytes());
  for (int i = 0; i < 144; ++i)
    DrawDb_Append(&d, DrawDbRecordBuilder(2, 4, 1, pen_attr[1]).F64(i).F64(0).F64(i).F64(5).Bytes());
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;

  pid_t mgr = startManager();
  ASSERT_GT(mgr, 0);
  ManagerGuard guard{mgr};
  ASSERT_TRUE(waitManager());
  DbsvBlock db = openDrawing(path);
  ASSERT_EQ(i32(db, 550), 0);
  HANDLE h = Nmp_Open("\\PIPE\\DBMAN");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<std::pair<int16_t, int16_t>> pairs;
  std::vector<int16_t> counts;
  int32_t last = 0;
  for (int page = 0; page < 3; ++page) {
    DbsvBlock b = DbsvRequest(407, &db);
    put<int32_t>(b, 332, last);
    uint8_t packet[400];
    DWORD n = 0;
    ASSERT_TRUE(Nmp_Write(h, b.data(), kDbsvBlockSize, &n));
    ASSERT_TRUE(Nmp_Read(h, packet, sizeof packet, &n));
    ASSERT_EQ(n, sizeof packet);
    ASSERT_TRUE(Nmp_Read(h, b.data(), kDbsvBlockSize, &n));
    ASSERT_EQ(i16(b, 0), 407);
    const int16_t count = i16(b, 340);
    counts.push_back(count);
    for (int i = 0; i < count; ++i) {
      int16_t lp[2];
      std::memcpy(lp, packet + 4 * i, 4);
      pairs.emplace_back(lp[0], lp[1]);
      last = i32(b, 342 + 4 * i);
      EXPECT_EQ(last, static_cast<int32_t>(pairs.size()));
    }
    if (count < 99) {
      EXPECT_EQ(i32(b, 342 + 4 * count), -1);
      break;
    }
  }
  Nmp_Close(h);
  EXPECT_EQ(counts, (std::vector<int16_t>{99, 51}));
  ASSERT_EQ(pairs.size(), 150u);
  const std::vector<std::pair<int16_t, int16_t>> head(pairs.begin(), pairs.begin() + 6);
  EXPECT_EQ(head, (std::vector<std::pair<int16_t, int16_t>>{{1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {1, 3}}));
  EXPECT_EQ(pairs.back(), (std::pair<int16_t, int16_t>{4, 1}));
}

TEST(DbserveIntegration, StoppedHalfwayAndKilledLeavesTheDrawing) {
  DbsvTestDir dir;
  std::string path = dir.path("KEEP.DRW");
  DrawDbDrawing d;
  DrawDb_InitEmpty(&d);
  std::vector<uint8_t> rec(24, 0);
  int16_t w[4] = {1, 1, 1, 0};
  std::memcpy(rec.data(), w, 8);
  DrawDb_Append(&d, rec);
  std::string error;
  ASSERT_TRUE(DrawDb_Save(path, d, &error)) << error;
  const std::string before = fileBytes(path);

  setenv(kDbsvStopInCommitEnv, "1", 1);
  pid_t mgr = startManager();
  unsetenv(kDbsvStopInCommitEnv);
  ASSERT_GT(mgr, 0);
  ManagerGuard guard{mgr};
  ASSERT_TRUE(waitManager());
  pid_t client = fork();
  if (client == 0) appendChild(path, 5.0);
  ManagerGuard client_guard{client};
  int status = 0;
  // The manager stops itself inside the commit of the client's close.
  ASSERT_EQ(waitpid(mgr, &status, WUNTRACED), mgr);
  ASSERT_TRUE(WIFSTOPPED(status));
  kill(mgr, SIGKILL);
  waitpid(mgr, &status, 0);
  guard.pid = 0;
  kill(client, SIGKILL);
  waitpid(client, &status, 0);
  client_guard.pid = 0;
  EXPECT_EQ(fileBytes(path), before);
  DrawDbDrawing again;
  EXPECT_TRUE(DrawDb_Load(path, &again, &error)) << error;
  EXPECT_TRUE(DrawDb_CheckConsistency(again).empty());
}

// The program explains itself: usage, a wrong argument, a run folder it
// cannot use (here one that cannot be made).
// Holds the manager pipe's lock as a manager does (as one still ending
// would); the descriptor, -1 when it cannot be had.
int HoldPipeLock(const std::string& lock) {
  const int held = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (held < 0 || flock(held, LOCK_EX | LOCK_NB) == 0) return held;
  close(held);
  return -1;
}

// A manager killed under its clients holds its pipe a moment longer than
// they see it serve, and a client that found it gone starts a manager in
// that moment. Here the test holds the pipe's lock as the ending manager's
// last open file: the manager started then waits and serves once the lock
// is let go, where it left at once ("a manager already serves") and the
// client was left with none.
TEST(DbserveIntegration, AManagerStartedWhileAnEndingOneHoldsThePipeServesOnceItIsFree) {
  DbsvTestDir dir;
  const std::string lock = dir.path("pipe.dbman.lock");
  const int held = HoldPipeLock(lock);
  ASSERT_GE(held, 0);
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, lock.c_str(), IN_OPEN), 0);
  pid_t mgr = startManager();
  ASSERT_GT(mgr, 0);
  ManagerGuard guard{mgr};
  // The lock is let go once the new manager has opened it and found it held.
  pollfd opened{watch, POLLIN, 0};
  ASSERT_EQ(poll(&opened, 1, 30000), 1) << "dbserve never opened " << lock;
  close(held);
  close(watch);
  EXPECT_TRUE(waitManager());
  EXPECT_EQ(waitpid(mgr, nullptr, WNOHANG), 0) << "dbserve left";
}

// The pipe held longer than a starting manager waits for it (a killed
// manager slow to let go): that manager leaves with its own code, and the
// client that started it starts another, which serves once the pipe is
// free. No box: the operator was told of a failure where there was none.
TEST(DbserveIntegration, AClientStartsAnotherManagerWhenTheFirstFoundThePipeHeldAllItsWait) {
  DbsvTestDir dir;
  const std::string lock = dir.path("pipe.dbman.lock");
  const int held = HoldPipeLock(lock);
  ASSERT_GE(held, 0);
  // The managers this process (the client) started, running.
  auto started = [] {
    std::set<pid_t> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string stat = progrun::ReadFile(entry.path().string() + "/stat");
      const size_t close = stat.rfind(')');
      char state = 0;
      int parent = 0;
      if (stat.find("(dbserve)") != std::string::npos && close != std::string::npos &&
          std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == getpid() &&
          state != 'Z')
        pids.insert(static_cast<pid_t>(std::atoi(entry.path().filename().c_str())));
    }
    return pids;
  };
  // The lock is let go once the first manager has given up on it and left,
  // and a second one runs.
  std::thread holder([&] {
    pid_t first = 0;
    testwait::Until([&] { return !started().empty() && (first = *started().begin()) > 0; }, 60000);
    testwait::Until([&] {
      const std::set<pid_t> now = started();
      return !now.empty() && !now.count(first);
    }, 60000);
    close(held);
  });
  std::vector<std::string> boxes;
  static std::vector<std::string>* seen = nullptr;
  seen = &boxes;
  Ui_SetMsgBoxResponder([](HWND, const char* text, const char*, UINT) -> int {
    seen->push_back(text);
    return IDOK;
  });
  DbServe_SetStartWait(30, 1000);
  DBCB dbcb{};
  const int opened = DB_OPEN(&dbcb, dir.path("HELD.DRW").c_str());
  DbServe_SetStartWait(-1, 0);
  Ui_SetMsgBoxResponder(nullptr);
  holder.join();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(boxes, std::vector<std::string>{});
  if (opened == 0) DB_CLOSE(&dbcb);
  tftest::StopManager();
}

// A client that starts the manager uses it as soon as it serves. It looked
// once a pause before (here a minute; a second in the tools), so every tool
// that started a manager waited most of a second, and a manager killed in
// that second left the tool's drawing unopened.
TEST(DbserveIntegration, AClientUsesTheManagerItStartsOnceItServes) {
  DbsvTestDir dir;
  Ui_SetMsgBoxResponder([](HWND, const char* text, const char*, UINT) -> int {
    ADD_FAILURE() << text;
    return IDOK;
  });
  DbServe_SetStartWait(1, 60000);
  const DWORD start = GetTickCount();
  DBCB dbcb{};
  const int opened = DB_OPEN(&dbcb, dir.path("STARTED.DRW").c_str());
  const DWORD took = GetTickCount() - start;
  DbServe_SetStartWait(-1, 0);
  Ui_SetMsgBoxResponder(nullptr);
  EXPECT_EQ(opened, 0);
  EXPECT_LT(took, 30000u);
  if (opened == 0) DB_CLOSE(&dbcb);
  tftest::StopManager();
}

// A manager started while another was starting loses the race for the
// pipe and leaves; the other then serves, and the client that started the
// loser goes on with it: no box. Here the test is the one starting (it
// holds the pipe's lock until the loser has given up) and starts the
// winner the moment the loser has left.
TEST(DbserveIntegration, AManagerThatLostTheRaceForThePipeIsNoErrorWhenTheOtherServes) {
  DbsvTestDir dir;
  const std::string lock = dir.path("pipe.dbman.lock");
  int held = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  static std::atomic<int> boxes{0};
  boxes = 0;
  Ui_SetMsgBoxResponder([](HWND, const char* text, const char*, UINT) -> int {
    ++boxes;
    std::fprintf(stderr, "box: %s\n", text);
    return IDOK;
  });
  DbServe_SetStartWait(30, 1000);
  std::thread client([] { DbServe_Start(); });
  pid_t loser = 0;
  testwait::Until([&] { return (loser = managerOf(Kernel_RunDirPath())) > 0; }, 30000);
  const bool left = loser > 0 && testwait::Until([&] { return kill(loser, 0) != 0; }, 60000);
  close(held);
  pid_t winner = left ? startManager() : -1;
  ManagerGuard guard{winner};
  client.join();
  DbServe_SetStartWait(-1, 0);
  Ui_SetMsgBoxResponder(nullptr);
  ASSERT_TRUE(left) << "the second manager never left";
  EXPECT_TRUE(waitManager());
  EXPECT_EQ(boxes.load(), 0);
}

TEST(DbserveIntegration, UsageWrongArgumentAndUnusableRunFolder) {
  DbsvTestDir dir;
  progrun::Outcome help = progrun::Run("dbserve", {"--help"}, dir.dir, environ);
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: dbserve", 0), 0u) << help.out;
  progrun::Outcome wrong = progrun::Run("dbserve", {"--port", "9"}, dir.dir, environ);
  EXPECT_EQ(wrong.code, 2);
  EXPECT_EQ(wrong.err.rfind("dbserve: unknown argument '--port'\n", 0), 0u) << wrong.err;

  const std::string unusable = dir.path("plain-file/run");
  std::ofstream(dir.path("plain-file")) << "not a folder";
  std::vector<std::string> env_text = {"VEK_RUNDIR=" + unusable, "VEK_ROOT=" + dir.dir};
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  progrun::Outcome refused = progrun::Run("dbserve", {}, dir.dir, env.data());
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("cannot make the run folder " + unusable), std::string::npos) << refused.err;
}

}  // namespace

TEST(DbserveIntegration, LeavesWhenItsRunFolderIsRemoved) {
  std::string folder;
  pid_t mgr = -1;
  {
    DbsvTestDir dir;
    folder = dir.dir;
    mgr = startManager();
    ASSERT_GT(mgr, 0);
    ASSERT_TRUE(waitManager());
  }  // the folder goes with the scratch root
  ManagerGuard guard{mgr};
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 100 && ended == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ended = waitpid(mgr, &status, WNOHANG);
  }
  ASSERT_EQ(ended, mgr) << "dbserve still runs 10 s after " << folder << " was removed";
  guard.pid = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
