// The test scheduler: folder, configuration, start, readiness and stop.
#include "platform/print/testing/test_cupsd.h"

#include <cups/cups.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/kernel/paths.h"

// Passed as the base of the scheduler's environment in Start, which copies every entry except the
// DBUS_ ones.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Available checks that this file is executable, and Prepare copies it into the folder so that the
// copy is what runs.
constexpr const char* kCupsd = "/usr/sbin/cupsd";
// Linked rather than copied, because cupsd looks for daemon/cups-exec under ServerBin, which
// Prepare points at the folder's bin.
constexpr const char* kCupsExec = "/usr/lib/cups/daemon/cups-exec";
// Looked up in Kernel_ProgramFolder and installed as bin/backend/vekfile, so DeviceURI lines
// starting with "vekfile:" reach it.
constexpr const char* kBackendProgram = "vekcups-backend";
// sockaddr_un holds 108 bytes; a longer path leaves cupsd without a listener
// while it still starts.
constexpr size_t kSocketPathMax = 107;
// How long WaitReady polls before it gives up; its error text says 20 s to match.
constexpr int kReadyMs = 20000;
// How long Stop waits after SIGTERM before it sends SIGKILL.
constexpr int kStopMs = 10000;

// Splits milliseconds into seconds and nanoseconds, e.g. 1500 gives {1, 500000000}; an interrupted
// sleep is not resumed.
void SleepMs(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

// The monotonic clock, so deadlines built from it do not move when the wall clock is set.
long NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// Truncates any earlier content; false when the file could not be opened or written, because the
// stream is then no longer good.
bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// A file that is missing or unreadable yields an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lets every failing step write its reason and return false in one statement; `error` may be null.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// True once something accepts a connection on the socket: the file alone
// proves nothing (a killed scheduler leaves it behind).
bool SocketAnswers(const std::string& path) {
  // SOCK_CLOEXEC keeps this probe descriptor out of any child started while it is open.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Copies at most one byte less than sun_path holds, so the zeroed struct keeps a terminator;
  // Prepare keeps the socket path short enough that nothing is cut.
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// An IPP request to the scheduler at `socket`; the status, or the
// connection failure.
ipp_status_t Request(const std::string& socket, ipp_t* request, const char* resource) {
  // With AF_LOCAL the host argument is the socket path and the port is ignored; the connection
  // blocks for at most 5000 ms.
  http_t* http = httpConnect2(socket.c_str(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (!http) {
    // The request is freed here because it never reaches cupsDoRequest, which would otherwise
    // consume it, so every path through Request takes ownership of `request`.
    ippDelete(request);
    return IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
  }
  ipp_t* response = cupsDoRequest(http, request, resource);
  // Without a response, libcups' last error is the status, so callers see one status type for both
  // outcomes.
  ipp_status_t status = response ? ippGetStatusCode(response) : cupsLastError();
  ippDelete(response);
  httpClose(http);
  return status;
}

ipp_t* PrinterRequest(ipp_op_t op, const std::string& queue) {
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   queue.c_str());
  ipp_t* request = ippNewRequest(op);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  return request;
}

// Names of 1 to 127 letters, digits, '_' or '-' only: "vektest_a" passes, "my queue" does not. The
// name goes unescaped into printers.conf and into a folder path.
bool QueueNameFits(const std::string& queue) {
  return !queue.empty() && queue.size() < 128 &&
         std::all_of(queue.begin(), queue.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

}  // namespace

// Only checks the system's cupsd; the backend copy is checked later, in Prepare.
bool PrnTestCupsd::Available() { return access(kCupsd, X_OK) == 0; }

// Only the exact value "1" counts; "true" or "yes" does not.
bool PrnTestCupsd::Required() {
  const char* v = getenv("VEK_REQUIRE_CUPSD");
  return v && std::strcmp(v, "1") == 0;
}

// Empty before Start and after Stop, since both leave folder_ empty.
std::string PrnTestCupsd::ErrorLog() const { return folder_.empty() ? std::string() : ReadFile(folder_ + "/error_log"); }

bool PrnTestCupsd::Prepare(const std::vector<std::string>& queues, std::string* error) {
  // Only an absolute TMPDIR is used; an unset, empty or relative one gives /tmp.
  const char* tmp = getenv("TMPDIR");
  std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
  // A socket path cupsd cannot listen on leaves it running deaf: a TMPDIR
  // too deep for one gives way to /tmp.
  const std::string leaf = "/vekcupsd-XXXXXX/cups.sock";
  // The leaf is 26 characters and mkdtemp keeps the length, so a base of up to 81 characters keeps
  // Socket() within 107.
  if (base.size() + leaf.size() > kSocketPathMax) base = "/tmp";
  std::string tmpl = base + "/vekcupsd-XXXXXX";
  // mkdtemp fills in the six X in place inside tmpl's buffer, so tmpl then holds the real folder
  // name.
  if (!mkdtemp(tmpl.data())) return Fail(error, "cannot make a folder in " + base + ": " + std::strerror(errno));
  folder_ = tmpl;  // mkdtemp makes it 0700: only its owner reaches the socket

  std::error_code ec;
  // cupsd takes over the owner and mode of ServerRoot, StateDir, CacheDir and
  // RequestRoot, so they are subfolders, never the 0700 folder itself.
  for (const char* sub : {"conf", "state", "cache", "spool", "tmp", "out", "bin/daemon", "bin/backend"})
    fs::create_directories(folder_ + "/" + sub, ec);
  for (const std::string& queue : queues) fs::create_directories(QueueFolder(queue), ec);
  if (ec) return Fail(error, "cannot make the scheduler's folders in " + folder_ + ": " + ec.message());

  // A copy, so no confinement profile bound to the system's path applies.
  fs::copy_file(kCupsd, folder_ + "/cupsd", ec);
  // The link is only tried when the copy worked, so one error check covers both steps.
  if (!ec) fs::create_symlink(kCupsExec, folder_ + "/bin/daemon/cups-exec", ec);
  if (ec) return Fail(error, std::string("cannot copy ") + kCupsd + " into " + folder_ + ": " + ec.message());
  // The backend is ours and mode 0700: cupsd then runs it as its owner.
  std::string backend = Kernel_ProgramFolder() + "/" + kBackendProgram;
  // Installed under the scheme name "vekfile", which is how cupsd picks the backend for the
  // queues' DeviceURI.
  fs::copy_file(backend, folder_ + "/bin/backend/vekfile", ec);
  if (ec) return Fail(error, "cannot copy the test backend " + backend + ": " + ec.message());
  // Sets mode 0700 explicitly, so that only the owner can run the copies.
  chmod((folder_ + "/bin/backend/vekfile").c_str(), 0700);
  chmod((folder_ + "/cupsd").c_str(), 0700);

  // Every path points into the folder except DataDir, which reads the system's shared CUPS data.
  std::ostringstream files;
  files << "ServerRoot " << folder_ << "/conf\n"
        << "StateDir " << folder_ << "/state\n"
        << "CacheDir " << folder_ << "/cache\n"
        << "RequestRoot " << folder_ << "/spool\n"
        << "TempDir " << folder_ << "/tmp\n"
        << "ServerBin " << folder_ << "/bin\n"
        << "DataDir /usr/share/cups\n"
        << "Printcap " << folder_ << "/printcap\n"
        << "AccessLog " << folder_ << "/access_log\n"
        << "ErrorLog " << folder_ << "/error_log\n"
        << "PageLog " << folder_ << "/page_log\n";
  // A user or group whose name cannot be looked up is left out, so cupsd's default applies to it.
  if (geteuid() != 0) {
    // cupsd refuses "User root"; as root its default user is fine, because a
    // 0700 backend runs as its owner.
    if (passwd* pw = getpwuid(geteuid())) files << "User " << pw->pw_name << "\n";
    if (group* gr = getgrgid(getegid())) files << "Group " << gr->gr_name << "\n";
  }
  // The only Listen line is the folder's socket, so the scheduler opens no network port.
  std::string conf =
      "Listen " + Socket() + "\n"
      "Browsing Off\n"
      "WebInterface No\n"
      "PreserveJobHistory Yes\n"
      "PreserveJobFiles No\n"
      // A failing backend otherwise holds its job for five minutes.
      "ErrorPolicy abort-job\n"
      "LogLevel info\n"
      "DefaultAuthType None\n"
      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
      "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
      // Only the folder's owner reaches the socket, so nothing asks who.
      // Requests on the socket carry no authenticated user, so job names and
      // users would read as private to everyone.
      "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
      "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
      "  <Limit All>\n    Order deny,allow\n    Allow from all\n  </Limit>\n</Policy>\n";
  std::string printers;
  for (const std::string& queue : queues) {
    // The name is checked before it becomes a printers.conf section, e.g. "vektest_a" gets
    // DeviceURI vekfile:<folder>/out/vektest_a.
    if (!QueueNameFits(queue)) return Fail(error, "not a queue name for the test scheduler: " + queue);
    printers += "<Printer " + queue + ">\nInfo " + queue + "\nDeviceURI vekfile:" + QueueFolder(queue) +
                "\nState Idle\nAccepting Yes\nShared No\n</Printer>\n";
  }
  // Evaluation stops at the first file that fails, and the reason names only the folder.
  if (!WriteFile(folder_ + "/cups-files.conf", files.str()) || !WriteFile(folder_ + "/cupsd.conf", conf) ||
      !WriteFile(folder_ + "/conf/printers.conf", printers))
    return Fail(error, "cannot write the scheduler's configuration in " + folder_);
  return true;
}

bool PrnTestCupsd::WaitReady(std::string* error) {
  long until = NowMs() + kReadyMs;
  // The pauses run 15, 30, 50, 50 … ms: quick at first, and at most 20 polls a second later on.
  int pause = 15;
  while (NowMs() < until) {
    int status = 0;
    // A cupsd that has already ended is reaped here, and pid_ is cleared so that Stop never
    // signals a process id that may have been reused.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      return Fail(error, "cupsd ended at start (status " + std::to_string(status) + ")\n" + ErrorLog());
    }
    // The connect probe is cheap; readiness needs a real answer, and any status below
    // IPP_STATUS_REDIRECTION_OTHER_SITE is a success status.
    if (SocketAnswers(Socket()) &&
        Request(Socket(), ippNewRequest(IPP_OP_CUPS_GET_PRINTERS), "/") < IPP_STATUS_REDIRECTION_OTHER_SITE)
      return true;
    SleepMs(pause);
    pause = std::min(pause * 2, 50);
  }
  return Fail(error, "cupsd did not answer within 20 s\n" + ErrorLog());
}

bool PrnTestCupsd::Start(const std::vector<std::string>& queues, std::string* error) {
  // Tears down any earlier scheduler and folder, so a second Start begins fresh.
  Stop(false);
  if (!Available()) return Fail(error, std::string("no ") + kCupsd + " on this machine");
  if (!Prepare(queues, error)) {
    // Removes the half-made folder; there is no process yet.
    Stop(false);
    return false;
  }
  std::vector<std::string> env;
  // DBUS_ variables are dropped here so that only the replacements below, which point at paths
  // that do not exist, remain.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DBUS_", 5) != 0) env.emplace_back(*e);
  // Nothing reaches a real message bus.
  env.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + folder_ + "/no-system-bus");
  env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder_ + "/no-session-bus");
  // -f keeps cupsd in the foreground, so pid_ is the scheduler itself and waitpid sees its end.
  std::vector<std::string> args = {folder_ + "/cupsd", "-f", "-c", folder_ + "/cupsd.conf", "-s",
                                   folder_ + "/cups-files.conf"};
  // argv and envp point into args and env, which must stay alive until posix_spawn returns.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string out = folder_ + "/cupsd.out";
  // Standard input is /dev/null; standard output goes to cupsd.out, created with mode 0600, and
  // standard error is duplicated from it.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno, hence strerror(rc) below.
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Stop(false);
    return Fail(error, "cannot start " + args[0] + ": " + std::strerror(rc));
  }
  pid_ = pid;
  // If cupsd is still running, pid_ stays set here so that Stop can kill it.
  if (!WaitReady(error)) {
    Stop(false);
    return false;
  }
  return true;
}

void PrnTestCupsd::Stop(bool show_log) {
  // When nothing is running and no folder exists, Stop does nothing, so Start and the destructor
  // may call it again and again.
  if (pid_ > 0) {
    // SIGTERM first: cupsd then ends its backends, which SIGKILL would leave
    // running in their own process groups.
    kill(pid_, SIGTERM);
    long until = NowMs() + kStopMs;
    int status = 0;
    // waitpid returns 0 while the child runs; its pid or -1 ends the loop.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (NowMs() >= until) {
        kill(pid_, SIGKILL);
        // A blocking wait after SIGKILL reaps the child, so no zombie is left.
        waitpid(pid_, &status, 0);
        break;
      }
      SleepMs(20);
    }
    pid_ = 0;
  }
  if (show_log && !folder_.empty()) {
    // Read before the folder, and the log with it, is removed below.
    std::string log = ErrorLog();
    std::fprintf(stderr, "--- test scheduler error_log (%s) ---\n%s--- end of error_log ---\n", folder_.c_str(),
                 log.c_str());
  }
  if (!folder_.empty()) {
    std::error_code ec;
    // Failures to remove are ignored; folder_ is cleared either way.
    fs::remove_all(folder_, ec);
    folder_.clear();
  }
}

// False when nothing runs or the signal fails.
bool PrnTestCupsd::Pause() { return pid_ > 0 && kill(pid_, SIGSTOP) == 0; }

bool PrnTestCupsd::Resume() { return pid_ > 0 && kill(pid_, SIGCONT) == 0; }

void PrnTestCupsd::Use() const {
  setenv("CUPS_SERVER", Socket().c_str(), 1);
  // libcups keeps the server it read first; this thread reads it again.
  cupsSetServer(nullptr);
}

// The name is checked before it is used as a path and a URI, and the folder is made first so that
// the backend has somewhere to write.
bool PrnTestCupsd::AddQueue(const std::string& queue, std::string* error) {
  if (!QueueNameFits(queue)) return Fail(error, "not a queue name for the test scheduler: " + queue);
  std::error_code ec;
  fs::create_directories(QueueFolder(queue), ec);
  ipp_t* request = PrinterRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, queue);
  std::string uri = "vekfile:" + QueueFolder(queue);
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, uri.c_str());
  ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
  ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  // Administrative operations go to the /admin/ resource, which the configuration opens to all.
  ipp_status_t status = Request(Socket(), request, "/admin/");
  if (status >= IPP_STATUS_REDIRECTION_OTHER_SITE)
    return Fail(error, std::string("CUPS-Add-Modify-Printer ") + queue + ": " + ippErrorString(status));
  return true;
}

bool PrnTestCupsd::SetAccepting(const std::string& queue, bool accepting, std::string* error) {
  // No name check is needed here: PrinterRequest URI-encodes the name.
  ipp_status_t status =
      Request(Socket(), PrinterRequest(accepting ? IPP_OP_CUPS_ACCEPT_JOBS : IPP_OP_CUPS_REJECT_JOBS, queue), "/admin/");
  if (status >= IPP_STATUS_REDIRECTION_OTHER_SITE)
    return Fail(error, std::string(accepting ? "CUPS-Accept-Jobs " : "CUPS-Reject-Jobs ") + queue + ": " +
                           ippErrorString(status));
  return true;
}

std::vector<int> PrnTestCupsd::KeptJobs(const std::string& queue) const {
  std::vector<int> out;
  std::error_code ec;
  // A missing folder sets ec, which gives an empty list.
  for (fs::directory_iterator it(QueueFolder(queue), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // Only .txt files count. The backend renames the .txt into place after the .pdf, so a listed
    // id has both files complete, and ".txt.part" files do not match.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
      out.push_back(std::atoi(name.c_str()));
  }
  // Sorted as numbers, so 9 comes before 10.
  std::sort(out.begin(), out.end());
  return out;
}
