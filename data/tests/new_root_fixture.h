// A new root made by `vekroot init` for a whole test suite, and a way to run
// the suite's programs on it as a user would: by name from the program
// folder, arguments as from a shell, standard output and error captured.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/paths.h"

extern char** environ;

namespace newroot {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

// Each suite deriving from it gets its own root (suites run one after another).
class NewRootFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vek-new-root-XXXXXX";
    scratch_ = new std::string(mkdtemp(pattern));
    std::filesystem::create_directory(*scratch_ + "/root");
    init_ = new Outcome(Run("vekroot", {"init", *scratch_ + "/root"}));
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*scratch_);
    delete scratch_;
    delete init_;
    scratch_ = nullptr;
    init_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(init_->code, 0) << init_->out << init_->err; }

  // Runs a program of the program folder with VEK_ROOT on the new root.
  static Outcome Run(const char* name, const std::vector<std::string>& args) {
    const std::string program = Kernel_ProgramFolder() + "/" + name;
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "VEK_ROOT=", 9) != 0) env_text.push_back(*e);
    env_text.push_back("VEK_ROOT=" + *scratch_ + "/root");
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> argv_text = {name};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string out_file = *scratch_ + "/out.txt", err_file = *scratch_ + "/err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Outcome run;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      run.err = "cannot start " + program;
      return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(out_file);
    run.err = ReadAll(err_file);
    return run;
  }

  static inline std::string* scratch_ = nullptr;
  static inline Outcome* init_ = nullptr;
};

}  // namespace newroot
