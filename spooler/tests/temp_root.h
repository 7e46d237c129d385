// A temporary suite root for one test: vek.conf maps C: to the root itself,
// so "C:\..." texts name files under it. Removed with everything in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/config.h"

class TempRoot {
 public:
  TempRoot() {
    char pattern[] = "/tmp/vek-spool-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("mkdtemp failed");
    dir_ = made;
    std::ofstream(dir_ + "/vek.conf") << "[drives]\nC = .\n";
    const char* old = getenv("VEK_ROOT");
    if (old) old_root_ = old, had_root_ = true;
    setenv("VEK_ROOT", dir_.c_str(), 1);
    Kernel_ConfigReload();
  }
  ~TempRoot() {
    std::error_code ignored;
    // Read-only files and folders left by a failed test must not stop the clean-up.
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir_, ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir_, ignored);
    if (had_root_) setenv("VEK_ROOT", old_root_.c_str(), 1);
    else unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  // Native path of a file under the root.
  std::string Native(const std::string& relative) const { return dir_ + "/" + relative; }
  const std::string& dir() const { return dir_; }

  void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(Native(relative)); }
  void MakeFile(const std::string& relative, const std::string& content = "x") const {
    std::filesystem::create_directories(std::filesystem::path(Native(relative)).parent_path());
    std::ofstream out(Native(relative), std::ios::binary);
    out << content;
    if (!out.flush()) throw std::runtime_error("cannot write " + relative);
  }
  void MakeReadOnly(const std::string& relative) const {
    std::filesystem::permissions(Native(relative),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(Native(relative)); }

 private:
  std::string dir_;
  std::string old_root_;
  bool had_root_ = false;
};
