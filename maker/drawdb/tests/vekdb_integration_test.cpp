// vekdb as a program: sample, check, dump, new.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "maker/drawdb/tests/drawdb_fixture.h"

namespace {

// Output is UTF-8; plain literals are CP932 in this build.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::string Vekdb() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = 0;
  return (std::filesystem::path(self).parent_path() / "vekdb").string();
}

// Runs vekdb with the arguments (no shell); exit code and combined output.
int RunVekdb(const std::vector<std::string>& args, std::string* output) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string program = Vekdb();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  output->clear();
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) output->append(buf, static_cast<size_t>(n));
  close(fds[0]);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(VekdbIntegration, SampleCheckDumpAndAppendedByte) {
  DrawDbTempDir dir;
  std::string out;
  ASSERT_EQ(RunVekdb({"sample", dir.path}, &out), 0) << out;
  for (const char* f : {"KINDS.DRW", "IMAGES.DRW", "STEP.DRW"}) EXPECT_EQ(RunVekdb({"check", dir.File(f)}, &out), 0) << f << out;
  ASSERT_EQ(RunVekdb({"dump", dir.File("KINDS.DRW")}, &out), 0);
  for (int k = 1; k <= 20; ++k) EXPECT_NE(out.find(" kind " + std::to_string(k) + " ("), std::string::npos) << k;
  EXPECT_NE(out.find("kind -2 (line)"), std::string::npos);
  EXPECT_NE(out.find(U8(u8"一般レイヤー（長い名前）")), std::string::npos);
  EXPECT_NE(out.find(U8(u8"font 100 TrueType \"ＭＳ ゴシック\"")), std::string::npos);
  EXPECT_NE(out.find(U8(u8"日本語の文字 ABC")), std::string::npos);
  EXPECT_NE(out.find("layer 32766"), std::string::npos);

  std::filesystem::copy_file(dir.File("KINDS.DRW"), dir.File("PLUS.DRW"));
  {
    std::ofstream f(dir.File("PLUS.DRW"), std::ios::app | std::ios::binary);
    f.put('x');
  }
  EXPECT_NE(RunVekdb({"check", dir.File("PLUS.DRW")}, &out), 0);
  EXPECT_NE(out.find("40961"), std::string::npos) << out;
}

TEST(VekdbIntegration, NewWritesTheDefaultsAndCheckRefusesGarbage) {
  DrawDbTempDir dir;
  std::string out;
  ASSERT_EQ(RunVekdb({"new", dir.File("NEW.DRW")}, &out), 0) << out;
  EXPECT_EQ(RunVekdb({"check", dir.File("NEW.DRW")}, &out), 0) << out;
  ASSERT_EQ(RunVekdb({"dump", dir.File("NEW.DRW")}, &out), 0);
  EXPECT_NE(out.find(U8(u8"item A \"ＫＯＲベース    \"")), std::string::npos) << out;
  EXPECT_NE(out.find("level 255"), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(dir.File("NEW.DRW")), 40960u);
  {
    std::ofstream f(dir.File("BAD.DRW"), std::ios::binary);
    f << std::string(40960, '\0');
  }
  EXPECT_NE(RunVekdb({"check", dir.File("BAD.DRW")}, &out), 0);
  EXPECT_NE(out.find("level"), std::string::npos) << out;
  EXPECT_EQ(RunVekdb({"frobnicate", "x"}, &out), 2);
}
