// A CUPS scheduler of the tests' own: a copy of /usr/sbin/cupsd running as
// the user who runs the tests, in a fresh 0700 folder, listening only on a
// socket in that folder, with raw queues whose device is the test backend
// (vekcups-backend, installed as "vekfile"). Never the system's service.
//
// Each job a queue prints lands in QueueFolder(queue) as <job-id>.pdf and
// <job-id>.txt (user, title, copies, options).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class PrnTestCupsd {
 public:
  PrnTestCupsd() = default;
  PrnTestCupsd(const PrnTestCupsd&) = delete;
  PrnTestCupsd& operator=(const PrnTestCupsd&) = delete;
  ~PrnTestCupsd() { Stop(false); }

  // True when this machine has a scheduler to copy.
  static bool Available();
  // True when the tests must not skip for want of one (VEK_REQUIRE_CUPSD=1).
  static bool Required();

  // Sets up the folder with `queues` and starts the scheduler, ready once it
  // answers CUPS-Get-Printers (at most 20 s). False with the reason (and the
  // error log) in `error`; nothing is left running then.
  bool Start(const std::vector<std::string>& queues, std::string* error);
  // SIGTERM, SIGKILL after 10 s; `show_log` prints the error log to
  // standard error first. The folder is removed.
  void Stop(bool show_log);
  bool Running() const { return pid_ > 0; }
  // SIGSTOP and SIGCONT: a stopped scheduler still takes connections (the
  // system queues them) and answers none, as a hung one does.
  bool Pause();
  bool Resume();

  // Makes this process (and the children it starts) use the scheduler:
  // CUPS_SERVER names its socket.
  void Use() const;

  const std::string& Folder() const { return folder_; }
  std::string Socket() const { return folder_ + "/cups.sock"; }
  std::string QueueFolder(const std::string& queue) const { return folder_ + "/out/" + queue; }
  std::string ErrorLog() const;

  // Adds a raw queue through CUPS-Add-Modify-Printer (enabled, accepting).
  bool AddQueue(const std::string& queue, std::string* error);
  // CUPS-Accept-Jobs / CUPS-Reject-Jobs.
  bool SetAccepting(const std::string& queue, bool accepting, std::string* error);
  // Job ids the backend has kept for a queue, in order.
  std::vector<int> KeptJobs(const std::string& queue) const;

 private:
  bool Prepare(const std::vector<std::string>& queues, std::string* error);
  bool WaitReady(std::string* error);
  std::string folder_;
  pid_t pid_ = 0;
};

// One scheduler per test binary, started on first use with the queues
// "vektest_a" and "vektest_b" and stopped when the tests end (its error log
// shown when a test failed). Null when there is none to start; `why` says
// why, and whether that is a failure (VEK_REQUIRE_CUPSD=1 or a start that
// failed) or a reason to skip.
PrnTestCupsd* PrnTestCupsd_Shared(std::string* why, bool* must_fail);

// In a test: the shared scheduler made this process's, or skip / fail.
#define PRN_USE_TEST_CUPSD(var)                               \
  std::string var##_why;                                      \
  bool var##_fail = false;                                    \
  PrnTestCupsd* var = PrnTestCupsd_Shared(&var##_why, &var##_fail); \
  if (!var) {                                                 \
    if (var##_fail) FAIL() << var##_why;                      \
    GTEST_SKIP() << var##_why;                                \
  }                                                           \
  var->Use()
