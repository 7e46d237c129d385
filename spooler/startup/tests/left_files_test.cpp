// The leftovers a start clears: only temporary names of processes that no
// longer run, never a listed job's file, a folder or another name.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "spooler/startup/left_files.h"
#include "spooler/tests/temp_root.h"

namespace {

// A process id that names no running process: a child that has ended.
unsigned long EndedPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return static_cast<unsigned long>(child);
}

// The dispatch's numbered name of a process, as temp_names makes it
// (unpadded: a small process id gives fewer than eight digits).
std::string Numbered(unsigned long pid, unsigned n, const char* ext) {
  char name[32];
  const unsigned long number = pid < (1ul << 15) ? (pid << 16) | n : 0x80000000ul | ((pid & 0x3FFFFF) << 9) | n;
  std::snprintf(name, sizeof name, "%lX%s", number, ext);
  return name;
}

std::string Half(unsigned long pid, unsigned n) {
  char name[32];
  std::snprintf(name, sizeof name, "~PS%lX_%X.TMP", pid, n);
  return name;
}

TEST(LeftFiles, OnlyTemporaryNamesOfEndedProcessesThatNoListedJobNamesAreLeftovers) {
  TempRoot root;
  const unsigned long ended = EndedPid(), self = static_cast<unsigned long>(getpid());
  struct Case {
    std::string name;
    bool folder;
    bool left;
  };
  const Case cases[] = {
      {Numbered(ended, 1, ".WF"), false, true},
      {Numbered(ended, 2, ".PMP"), false, true},
      {Half(ended, 3), false, true},
      {Numbered(self, 1, ".WF"), false, false},  // its maker still runs
      {Half(self, 4), false, false},
      {Numbered(ended, 5, ".WF"), true, false},  // a folder so named
      {Numbered(ended, 6, ".DRW"), false, false},  // no temporary kind
      {"8D666146.001", false, false},
      {"101.PM", false, false},
      {Numbered(ended, 7, ".PMP"), false, false},  // a listed job names its base
  };
  std::set<std::string> listed = {"C:\\TMP\\101\\" + Numbered(ended, 7, "")};
  for (const Case& c : cases) {
    if (c.folder)
      root.MakeFolder("tmp/101/" + c.name);
    else
      root.MakeFile("tmp/101/" + c.name);
  }
  // A link to a listed job's file, named as a leftover: its name goes, the
  // file it points at stays.
  root.MakeFile("spool/101/8D666146.PS");
  std::filesystem::create_symlink(root.Native("spool/101/8D666146.PS"), root.Native("tmp/101/" + Half(ended, 8)));
  const std::set<std::string> left = VekSpool_LeftFiles("C:\\tmp\\101", listed);
  for (const Case& c : cases) EXPECT_EQ(left.count(c.name), c.left ? 1u : 0u) << c.name;
  EXPECT_EQ(left.count(Half(ended, 8)), 1u);
  EXPECT_EQ(left.size(), 4u);
}

}  // namespace
