// `vekdev sheet` on a new root made by `vekroot init`: the contact sheet of
// the generated drawing data is written as a PNG, and a path it cannot write
// is reported as a failure.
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

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

struct Outcome {
  int code = -1;
  std::string err;
};

class ContactSheetIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vek-sheet-root-XXXXXX";
    scratch_ = new std::string(mkdtemp(pattern));
    fs::create_directory(*scratch_ + "/root");
    init_ = new Outcome(Run("vekroot", {"init", *scratch_ + "/root"}));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*scratch_);
    delete scratch_;
    delete init_;
  }
  void SetUp() override { ASSERT_EQ(init_->code, 0) << init_->err; }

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

    const std::string err_file = *scratch_ + "/err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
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
    run.err = ReadAll(err_file);
    return run;
  }

  static std::string* scratch_;
  static Outcome* init_;
};
std::string* ContactSheetIntegration::scratch_ = nullptr;
Outcome* ContactSheetIntegration::init_ = nullptr;

TEST_F(ContactSheetIntegration, WritesTheSheetAsPng) {
  const std::string out = *scratch_ + "/x.png";
  const Outcome run = Run("vekdev", {"sheet", out});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string png = ReadAll(out);
  // A blank or nearly blank page compresses to a few KB; the sheet's
  // strokes, hatches and palette do not.
  ASSERT_GT(png.size(), 40u * 1024) << "sheet too small to hold the drawings";
  ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  EXPECT_EQ(png.compare(12, 4, "IHDR"), 0);
  EXPECT_EQ(BigEndian32(png, 16), 2400u);
  EXPECT_EQ(BigEndian32(png, 20), 1800u);
}

TEST_F(ContactSheetIntegration, OutputThatCannotBeWrittenExitsOne) {
  const Outcome missing_folder = Run("vekdev", {"sheet", *scratch_ + "/no-such-folder/x.png"});
  EXPECT_EQ(missing_folder.code, 1);
  EXPECT_NE(missing_folder.err.find("vekdev sheet:"), std::string::npos) << missing_folder.err;
  EXPECT_FALSE(fs::exists(*scratch_ + "/no-such-folder"));

  EXPECT_EQ(Run("vekdev", {"sheet"}).code, 2);
}

}  // namespace
