// Programs of the build started for the integration tests: by path with an
// argument vector (posix_spawn, no shell), their output into files.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace jobtest {

inline std::string Bin() { return std::filesystem::canonical("/proc/self/exe").parent_path().string(); }

// Starts the program of the build folder with its arguments; env entries
// ("NAME=value") replace the process's own of that name. stdout goes to
// out (appended), stderr to err (appended; empty: with stdout).
inline pid_t Start(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const std::string& out, const std::string& err = "") {
  std::vector<std::string> env_text = env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& mine : env)
      replaced = replaced || entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
    if (!replaced) env_text.push_back(entry);
  }
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = Bin() + "/" + program;
  std::vector<std::string> arg_text{path};
  arg_text.insert(arg_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : arg_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (err.empty()) posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs it to its end: the exit code, -1 when it did not exit.
inline int Run(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& out) {
  std::filesystem::remove(out);
  pid_t pid = Start(program, args, env, out);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace jobtest
