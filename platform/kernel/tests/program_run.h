// Running one of the suite's programs as a user would: by name from the
// program folder, arguments as from a shell, standard output and error
// captured through files of a scratch folder. Every folder's tests of its
// programs use it.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/paths.h"

namespace progrun {

struct Outcome {
  int code = -1;  // -1 when the program did not start or did not exit
  std::string out;
  std::string err;
};

// The file's bytes; what was read before an error, empty when it cannot be
// opened. Read with read(2): a /proc file of a process that ends meanwhile
// fails with ESRCH, which a stream turns into an exception.
inline std::string ReadFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[8192];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

// Whether the process has set the signal aside (its SigIgn mask): a test
// that asks a program which ignores SIGTERM to end waits for this first, as
// until then the request ends it as any other program.
inline bool IgnoresSignal(pid_t pid, int signal) {
  const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("\nSigIgn:");
  if (at == std::string::npos) return false;
  return (std::strtoull(status.c_str() + at + 8, nullptr, 16) >> (signal - 1)) & 1;
}

// The program at `program` (a path), named `name` in its argument list.
// env: the program's environment, null-terminated.
inline Outcome RunPath(const std::string& program, const char* name, const std::vector<std::string>& args,
                       const std::string& scratch, char* const* env) {
  std::vector<std::string> argv_text = {name};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  const std::string out_file = scratch + "/out.txt", err_file = scratch + "/err.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Outcome run;
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    run.err = "cannot start " + program;
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(out_file);
  run.err = ReadFile(err_file);
  return run;
}

// A program of the suite's program folder by name; a name beginning with
// "/" is a system tool's full path.
inline Outcome Run(const char* name, const std::vector<std::string>& args, const std::string& scratch,
                   char* const* env) {
  return RunPath(name[0] == '/' ? std::string(name) : Kernel_ProgramFolder() + "/" + name, name, args, scratch, env);
}

}  // namespace progrun
