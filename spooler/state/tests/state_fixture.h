// A run directory of its own per test, and peers run with their output kept.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/process.h"
#include "spooler/state/vek_state.h"

extern char** environ;

class StateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-state-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ::setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    ASSERT_EQ(VekPipe_CreateSem_VekState(), 1);
    block_ = VekState_Alloc();
    ASSERT_NE(block_, nullptr);
  }
  void TearDown() override {
    VekState_Free();
    VekState_CloseSem();
    ::unsetenv("VEK_RUNDIR");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Starts a program of the program folder with its standard output going
  // to a file of its own; returns the pid.
  pid_t spawn(const std::vector<std::string>& argv, const std::string& out_file) {
    std::string path = Kernel_FindProgram(argv[0].c_str());
    EXPECT_FALSE(path.empty()) << argv[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, out_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  static int waitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  // Runs a program to its end; its output in *out, the exit code returned.
  int run(const std::vector<std::string>& argv, std::string* out = nullptr) {
    std::string file = dir_ + "/out" + std::to_string(++runs_);
    int code = waitExit(spawn(argv, file));
    if (out) {
      std::ifstream in(file, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      *out = text.str();
    }
    return code;
  }

  std::string dir_;
  VekState* block_ = nullptr;
  int runs_ = 0;
};
