// A temporary suite root for the path and file tests: vek.conf maps C to
// the root and Q to its cabinet folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"

// UTF-8 text of a u8 literal (names on disk are UTF-8; plain literals are
// CP932 at run time).
inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class FilesRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-files-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ASSERT_EQ(::mkdir((root_ + "/cabinet").c_str(), 0777), 0);
    std::ofstream(root_ + "/vek.conf") << "[drives]\nC = .\nQ = cabinet\n";
    if (const char* old = std::getenv("VEK_ROOT")) old_root_ = old, had_root_ = true;
    ::setenv("VEK_ROOT", root_.c_str(), 1);
    Kernel_ConfigReload();
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
  }
  void TearDown() override {
    (void)!::chdir(old_cwd_.c_str());
    if (had_root_) ::setenv("VEK_ROOT", old_root_.c_str(), 1);
    else ::unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Native path below the root (UTF-8 relative path).
  std::string Native(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
  void MakeDir(const std::string& rel) const { std::filesystem::create_directories(Native(rel)); }
  void MakeFile(const std::string& rel, const std::string& content = "x") const {
    std::filesystem::create_directories(std::filesystem::path(Native(rel)).parent_path());
    std::ofstream(Native(rel), std::ios::binary) << content;
  }
  bool Exists(const std::string& rel) const {
    struct stat st {};
    return ::lstat(Native(rel).c_str(), &st) == 0;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(Native(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string root_;
  std::string old_root_, old_cwd_;
  bool had_root_ = false;
};
