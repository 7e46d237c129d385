#include "platform/kernel/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process_open_internal.h"
#include "platform/kernel/text.h"

extern char** environ;

namespace {

constexpr DWORD kKilledBySignal = 0xC0000000u;

class ProcessObject : public KernelObject {
 public:
  explicit ProcessObject(pid_t p) : pid(p) {}
  KernelObjectKind kind() const override { return KernelObjectKind::Process; }
  bool isWaitable() const override { return true; }
  bool isSignaled() const override { return exited; }

  const pid_t pid;
  // Guarded by Kernel_WaitLock(). While exited is false the child is not yet
  // reaped, so pid cannot name another process.
  bool exited = false;
  bool terminated = false;
  DWORD terminate_code = 0;
  DWORD exit_code = STILL_ACTIVE;
};

// Exit codes are bytes on Linux; the suite's negative codes come back as
// the signed byte they were written as.
DWORD exitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<DWORD>(static_cast<int32_t>(static_cast<int8_t>(WEXITSTATUS(status))));
  if (WIFSIGNALED(status)) return kKilledBySignal + static_cast<DWORD>(WTERMSIG(status));
  return static_cast<DWORD>(-1);
}

// One waiter per child: it notices the exit without reaping, publishes the
// code under the wait lock, then reaps. So the child never stays a zombie,
// whether or not anyone holds a handle, and TerminateProcess (which signals
// only before the code is published) never reaches a reused pid.
void* reaperMain(void* arg) {
  std::shared_ptr<ProcessObject> process;
  {
    auto* box = static_cast<std::shared_ptr<ProcessObject>*>(arg);
    process = std::move(*box);
    delete box;
  }
  siginfo_t info{};
  int status = 0;
  int rc;
  do rc = waitid(P_PID, static_cast<id_t>(process->pid), &info, WEXITED | WNOWAIT);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    if (info.si_code == CLD_EXITED)
      status = W_EXITCODE(info.si_status, 0);
    else
      status = info.si_status & 0x7F;  // a termination signal
  }
  {
    std::lock_guard<std::mutex> guard(Kernel_WaitLock());
    process->exit_code = process->terminated ? process->terminate_code
                         : rc == 0           ? exitCodeOf(status)
                                             : static_cast<DWORD>(-1);
    process->exited = true;
  }
  Kernel_WaitNotify();
  while (waitpid(process->pid, &status, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

bool startReaper(const std::shared_ptr<ProcessObject>& process) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // The reaper only waits; a small stack is plenty.
  pthread_attr_setstacksize(&attr, 256 * 1024);
  auto* box = new std::shared_ptr<ProcessObject>(process);
  pthread_t thread;
  int err = pthread_create(&thread, &attr, reaperMain, box);
  pthread_attr_destroy(&attr);
  if (err != 0) delete box;
  return err == 0;
}

bool Named(const char* entry, const std::string& prefix) {
  return std::strncmp(entry, prefix.c_str(), prefix.size()) == 0;
}

// Our environment, with the mark that says the arguments are CP932. A suite
// program is also told who started it (this process): it may end before the
// child has loaded, and the child's parent then is already another. Another
// program is told nothing, as whatever it starts would take the name for
// its own parent's.
std::vector<std::string> childEnvironment(bool suite_program) {
  std::vector<std::string> env;
  const std::string mark = std::string(kKernelCp932ArgsMark) + "=";
  const std::string starter = std::string(kKernelStarterVariable) + "=";
  for (char** e = environ; e && *e; ++e)
    if (!Named(*e, mark) && !Named(*e, starter)) env.emplace_back(*e);
  env.push_back(mark + "1");
  if (suite_program) env.push_back(starter + std::to_string(::getpid()));
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

std::shared_ptr<ProcessObject> getProcess(HANDLE handle) {
  return Kernel_HandleGetAs<ProcessObject>(handle, KernelObjectKind::Process);
}

// Starts the child; returns its object or null with the last error set.
// `native_path` names the executable when given (a system program outside
// the program folder); `output_path` then takes its standard output.
std::shared_ptr<ProcessObject> spawnChild(const char* program, const std::vector<std::string>& argv,
                                          const char* working_folder, bool detached,
                                          const std::string& native_path = std::string(),
                                          const std::string& output_path = std::string()) {
  std::string path = native_path.empty() ? Kernel_FindProgram(program) : native_path;
  if (path.empty()) return nullptr;
  std::string folder;
  if (working_folder && *working_folder) {
    auto mapped = Kernel_MapPath(working_folder, PathMust::Exist);
    if (!mapped) return nullptr;
    folder = *mapped;
  }

  std::vector<std::string> args = argv;
  if (args.empty()) args.push_back(program);
  std::vector<std::string> env = childEnvironment(native_path.empty());
  std::vector<char*> arg_ptrs = pointers(args);
  std::vector<char*> env_ptrs = pointers(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (detached) {
    for (int fd = 0; fd <= 2; ++fd)
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  }
  if (!output_path.empty())
    posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Our descriptors are close-on-exec already; this also covers any a
  // library opened without it.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int err = posix_spawn(&pid, path.c_str(), &actions, &attr, arg_ptrs.data(), env_ptrs.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    Kernel_SetLastErrno(err);
    return nullptr;
  }
  auto process = std::make_shared<ProcessObject>(pid);
  if (!startReaper(process)) {
    // Without a reaper nobody would collect the child: wait for it here.
    ::kill(pid, SIGKILL);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return process;
}

}  // namespace

HANDLE Kernel_StartProcess(const char* program, const std::vector<std::string>& argv,
                           const char* working_folder, bool detached) {
  auto process = spawnChild(program, argv, working_folder, detached);
  if (!process) return 0;
  return Kernel_HandleAdd(process);
}

HANDLE Kernel_StartNativeProgram(const std::string& native_path, const std::vector<std::string>& argv,
                                 const std::string& output_path) {
  // Only an absolute path: a bare name would be looked up on PATH or in the
  // current folder, where anyone may have put a program of that name.
  if (native_path.empty() || native_path[0] != '/' || ::access(native_path.c_str(), X_OK) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  auto process = spawnChild(native_path.c_str(), argv, nullptr, true, native_path, output_path);
  if (!process) return 0;
  return Kernel_HandleAdd(process);
}

BOOL CreateProcess(LPCSTR application, LPSTR command_line, void*, void*, BOOL, DWORD flags, void*,
                   LPCSTR current_directory, STARTUPINFO*, PROCESS_INFORMATION* info) {
  std::vector<std::string> argv = Kernel_SplitCommandLine(command_line);
  std::string program;
  if (application && *application) {
    program = application;
    if (argv.empty()) argv.push_back(program);
  } else if (!argv.empty() && !argv[0].empty()) {
    program = argv[0];
  } else {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const bool detached = (flags & (DETACHED_PROCESS | CREATE_NEW_CONSOLE)) != 0;
  auto process = spawnChild(program.c_str(), argv, current_directory, detached);
  if (!process) return FALSE;
  HANDLE h_process = Kernel_HandleAdd(process);
  HANDLE h_thread = h_process ? Kernel_HandleAdd(process) : 0;
  if (!h_thread) {
    if (h_process) Kernel_HandleRemove(h_process);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;  // the child runs on and is reaped
  }
  if (info) {
    info->hProcess = h_process;
    info->hThread = h_thread;
    info->dwProcessId = static_cast<DWORD>(process->pid);
    info->dwThreadId = static_cast<DWORD>(process->pid);
  } else {
    Kernel_HandleRemove(h_process);
    Kernel_HandleRemove(h_thread);
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, DWORD* exit_code) {
  auto process = getProcess(handle);
  if (!process) return FALSE;
  if (!exit_code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(Kernel_WaitLock());
  *exit_code = process->exited ? process->exit_code : STILL_ACTIVE;
  return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exit_code) {
  if (int sent = Kernel_OpenedProcessSignal(handle, SIGKILL)) return sent > 0;
  auto process = getProcess(handle);
  if (!process) return FALSE;
  std::lock_guard<std::mutex> guard(Kernel_WaitLock());
  if (process->exited) {
    SetLastError(ERROR_ACCESS_DENIED);  // as Windows for a process already ended
    return FALSE;
  }
  if (!process->terminated) {
    process->terminated = true;
    process->terminate_code = exit_code;
  }
  ::kill(process->pid, SIGKILL);
  return TRUE;
}

bool Kernel_RequestEnd(HANDLE handle) {
  if (int sent = Kernel_OpenedProcessSignal(handle, SIGTERM)) return sent > 0;
  auto process = getProcess(handle);
  if (!process) return false;
  // Under the wait lock: until the exit is published the child is not
  // reaped, so its pid names no other process.
  std::lock_guard<std::mutex> guard(Kernel_WaitLock());
  if (process->exited) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  ::kill(process->pid, SIGTERM);
  return true;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

int Kernel_ExitSignal(DWORD exit_code) {
  if (exit_code <= kKilledBySignal || exit_code >= kKilledBySignal + 128) return 0;
  return static_cast<int>(exit_code - kKilledBySignal);
}

namespace {

struct Starter {
  pid_t pid;
  bool ended_before_load;
};

// Taken as the program loads, before any of its threads could outlive it.
// The parent is the starter unless the starter named itself and is not the
// parent: it then ended before this program had loaded (the parent is init
// or a subreaper, which never change again). The name is taken out of the
// environment, so nothing this process starts by other means inherits it.
Starter TakeStarter() {
  const pid_t parent = ::getppid();
  const char* named = std::getenv(kKernelStarterVariable);
  if (!named) return {parent, false};
  char* end = nullptr;
  const long pid = std::strtol(named, &end, 10);
  const bool valid = end != named && *end == 0 && pid > 1 && pid <= INT_MAX;
  ::unsetenv(kKernelStarterVariable);
  if (!valid) return {parent, false};
  return {static_cast<pid_t>(pid), static_cast<pid_t>(pid) != parent};
}

const Starter g_starter = TakeStarter();

}  // namespace

bool Kernel_ParentEnded() {
  return g_starter.ended_before_load || (g_starter.pid > 1 && ::getppid() != g_starter.pid);
}

namespace {

int OpenToLock(const char* path) {
  if (!path) return -1;
  const auto native = Kernel_MapPath(path, PathMust::Exist);
  if (!native) return -1;
  int fd;
  do fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

bool Kernel_HoldWhileRunning(const char* path) {
  const int fd = OpenToLock(path);
  if (fd < 0) return false;
  int rc;
  do rc = ::flock(fd, LOCK_SH);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) ::close(fd);
  // Otherwise the descriptor stays open, and the lock held, until the end.
  return rc == 0;
}

bool Kernel_AwaitNoHolder(const char* path, int milliseconds) {
  const int fd = OpenToLock(path);
  if (fd < 0) return true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  bool free = false;
  for (;;) {
    free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(fd);  // the lock, when taken, goes with it
  return free;
}

bool Kernel_EndWithParent() {
  // It cannot fail for a valid signal. A starter that ended before the
  // request was made sends nothing: it is looked at after it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  return !Kernel_ParentEnded();
}

void ExitProcess(UINT code) {
  // Other threads may still run: leave without running static destructors
  // under them, but hand over what stdio holds.
  std::fflush(nullptr);
  ::_exit(static_cast<int>(code & 0xFF));
}

DWORD GetProcessId(HANDLE process) {
  if (DWORD opened = Kernel_OpenedProcessId(process)) return opened;
  auto object = getProcess(process);
  return object ? static_cast<DWORD>(object->pid) : 0;
}
