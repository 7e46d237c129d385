// What the tests that kill the drawing-database manager under a running
// tool share: a large drawing whose work takes the tool a while, and the
// tool started in the background, so the test can kill the manager while it
// works and then see how (and whether) the tool ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/program_run.h"

extern char** environ;

namespace tftest {

// A drawing of `count` short lines and small circles strewn over w x h.
inline bool BigDrawing(const std::string& path, double w, double h, int count) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  DrawDb_SetFrame(&d, 0, 0, w, h);
  const double paper[4] = {0, 0, w, h};
  DrawDb_SetPaperRect(&d, paper);
  double pitches[3] = {0, 0, 0};
  const int16_t line = DrawDb_RegisterAttr(&d, kAttrLine, 1, 0, reinterpret_cast<uint8_t*>(pitches));
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, w), y(0, h), r(1, 10);
  for (int i = 0; i < count; ++i) {
    const double x1 = x(random), y1 = y(random);
    if (i % 2)
      DrawDb_Append(&d, DrawDbRecordBuilder(4, 1, 1, line).F64(x1).F64(y1).F64(r(random)).Bytes());
    else
      DrawDb_Append(&d, DrawDbRecordBuilder(2, 1, 1, line).F64(x1).F64(y1).F64(x1 + r(random)).F64(y1 + r(random)).Bytes());
  }
  std::string error;
  return DrawDb_Save(path, d, &error);
}

// Every file of the folder (not its sub-folders) with its bytes: what a
// failed run must leave as the run before it left it.
inline std::map<std::string, std::string> FolderFiles(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) out[entry.path().filename().string()] = progrun::ReadFile(entry.path().string());
  return out;
}

// A program started in the background with its output in files, ended
// (SIGKILL) when still running at the end of the test.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir) : dir_(dir) {
    std::vector<std::string> text{program};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir + "/bg-out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir + "/bg-err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string path = Kernel_ProgramFolder() + "/" + program;
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~BackgroundProgram() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Whether it has ended (its exit code then in code()).
  bool Ended() {
    if (ended_ || pid_ <= 0) return ended_;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return ended_;
  }
  int code() const { return code_; }
  std::string err() const { return progrun::ReadFile(dir_ + "/bg-err.txt"); }

 private:
  std::string dir_;
  pid_t pid_ = 0;
  bool ended_ = false;
  int code_ = -1;
};

}  // namespace tftest
