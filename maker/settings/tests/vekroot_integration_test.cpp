// vekroot run as a program: init, a second init, a refused folder, show.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "maker/settings/root.h"
#include "maker/settings/tests/settings_fixture.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/program_run.h"

// The environment of this process is copied into vekroot's, minus VEK_ROOT.
extern char** environ;

namespace fs = std::filesystem;
using settings_test::ReadText;
using settings_test::TempDir;
using settings_test::WriteText;

namespace {

using progrun::Outcome;

// Runs vekroot from the program folder with stdout and stderr in files;
// root: the VEK_ROOT it sees (empty: unset).
Outcome RunVekroot(const std::vector<std::string>& args, const std::string& root, const std::string& scratch) {
  // The strings live in env_text and env holds pointers into them, so env_text must not change
  // size once the pointers are taken. The list ends with a null pointer, as an environment array
  // must.
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "VEK_ROOT=", 9) != 0) env_text.push_back(*e);
  if (!root.empty()) env_text.push_back("VEK_ROOT=" + root);
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  return progrun::Run("vekroot", args, scratch, env.data());
}

// Every file and folder under a folder with its content and modification
// time (nanoseconds).
std::map<std::string, std::pair<std::string, long long>> Snapshot(const std::string& folder) {
  // Maps each path to its content (or "<folder>") and modification time. The top folder is added
  // by hand because the iterator does not list it, so an entry added directly in it is caught
  // through its time. Equal snapshots mean nothing was added, removed, rewritten or touched.
  std::map<std::string, std::pair<std::string, long long>> snap;
  for (auto& e : fs::recursive_directory_iterator(folder)) {
    auto time = fs::last_write_time(e.path()).time_since_epoch().count();
    std::string content = e.is_regular_file() ? ReadText(e.path().string()) : std::string("<folder>");
    snap[e.path().string()] = {content, static_cast<long long>(time)};
  }
  auto top = fs::last_write_time(folder).time_since_epoch().count();
  snap[folder] = {"<top>", static_cast<long long>(top)};
  return snap;
}

const char* U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

}  // namespace

TEST(VekrootIntegration, InitMakesTheLayoutAndShowAnswersFromIt) {
  TempDir tmp;
  std::string root = tmp.path() + "/r";
  // An empty root argument means VEK_ROOT is unset for this init.
  Outcome init = RunVekroot({"init", root}, "", tmp.path());
  ASSERT_EQ(init.code, 0) << init.err;
  for (auto& f : VekRoot_Folders()) EXPECT_TRUE(fs::is_directory(root + "/" + f)) << f;
  for (const char* f : {"vek.conf", "ini/VEK0.INI", "ini/VEK101.INI", "ini/VEK102.INI", "ini/QUZOS2.INI",
                        "windows/win.ini", "registry.txt"})
    EXPECT_TRUE(fs::is_regular_file(root + "/" + f)) << f;
  EXPECT_NE(ReadText(root + "/ini/VEK101.INI").find("[SPL]\r\nSplMode=1\r\n"), std::string::npos);

  // A computer whose name needs CP932 shows in UTF-8, though the output is
  // a file.
  std::string conf = ReadText(root + "/vek.conf");
  // Computer 7 has a name with no ASCII form; show must still print it in UTF-8 even though its
  // output goes to a file.
  WriteText(root + "/vek.conf", conf + U8(u8"\n[computers]\n7 = 設計室, 1, yq\n"));

  Outcome show = RunVekroot({"show"}, root, tmp.path());
  ASSERT_EQ(show.code, 0) << show.out << show.err;
  for (const char* line : {"VekIni_GetTmpDir(0) = C:\\tmp\\0  (", "VekIni_GetSpoolDir(101) = C:\\spool\\101  (",
                           "VekIni_GetTolvanCabinetDir(2) = Q:\\2  (", "VekIni_GetTolvanCabinetDrive(1) = Q\n",
                           "VekIni_SovGetNetID = 1\n", "VekIni_ReadMid_Spl_SplMode(102) = 1\n",
                           "VekIni_GetSpoolDir(102) = C:\\spool\\102  (", "VekIni_IsVekEnv = 1\n"})
    EXPECT_NE(show.out.find(line), std::string::npos) << line << "\n" << show.out;
  EXPECT_NE(show.out.find(U8(u8"VekIni_SovGetNetName(7) = 設計室\n")), std::string::npos) << show.out;
  EXPECT_NE(show.out.find(" vekroot"), std::string::npos);  // the programs of the program folder

  // Every folder shown exists: its native path ends the line.
  std::istringstream lines(show.out);
  std::string line;
  int folders = 0;
  while (std::getline(lines, line)) {
    // Only VekIni_Get lines naming Dir or Path are kept, and Drive lines are skipped.
    std::string call = line.substr(0, line.find(" = "));
    if (call.rfind("VekIni_Get", 0) != 0 || (call.find("Dir") == std::string::npos &&
                                              call.find("Path") == std::string::npos))
      continue;
    if (call.find("Drive") != std::string::npos) continue;
    size_t open = line.rfind("  (");
    ASSERT_NE(open, std::string::npos) << line;
    // The native path lies between the last "  (" and the final ")": substr(open + 3, size - open
    // - 4) drops both. "X = C:\tmp\0  (/r/tmp/0)" gives "/r/tmp/0".
    std::string native = line.substr(open + 3, line.size() - open - 4);
    EXPECT_TRUE(fs::is_directory(native)) << line;
    ++folders;
  }
  // common, per machine (0 and the demonstration machines), program folder
  EXPECT_EQ(folders, 10 + 5 * static_cast<int>(VekRoot_Machines().size()) + 2);
  EXPECT_EQ(VekRoot_Machines().size(), 8u);
}

// Whatever the umask, the root and all it holds are their owner's alone; a
// second init closes the spool, tmp and print folders an older init left
// open.
TEST(VekrootIntegration, InitKeepsSpoolTmpAndPrintToTheOwner) {
  TempDir tmp;
  std::string root = tmp.path() + "/r";
  auto mode = [](const std::string& path) { return fs::status(path).permissions() & fs::perms::all; };
  // The umask is passed on to the init child, so umask 0 tests the modes init itself sets.
  mode_t old_umask = umask(0);
  Outcome init = RunVekroot({"init", root}, "", tmp.path());
  umask(old_umask);
  ASSERT_EQ(init.code, 0) << init.err;
  for (const char* folder : {"spool", "spool/0", "spool/101", "tmp", "tmp/0", "tmp/system", "print", "print/pdf"})
    EXPECT_EQ(mode(root + "/" + folder), fs::perms::owner_all) << folder;
  EXPECT_EQ(mode(root + "/fonts"), fs::perms::owner_all);
  EXPECT_EQ(mode(root), fs::perms::owner_all);
  EXPECT_EQ(mode(root + "/vek.conf"), fs::perms::owner_read | fs::perms::owner_write);

  // Opening spool/101 to 0777 by hand checks that a second init closes a folder that already
  // exists.
  fs::permissions(root + "/spool/101", fs::perms::all);
  ASSERT_EQ(RunVekroot({"init", root}, "", tmp.path()).code, 0);
  EXPECT_EQ(mode(root + "/spool/101"), fs::perms::owner_all);
}

TEST(VekrootIntegration, SecondInitChangesNoFile) {
  TempDir tmp;
  std::string root = tmp.path() + "/r";
  ASSERT_EQ(RunVekroot({"init", root}, "", tmp.path()).code, 0);
  // A file removed by hand comes back; nothing else is touched.
  fs::remove(root + "/ini/VEK102.INI");
  ASSERT_EQ(RunVekroot({"init", root}, "", tmp.path()).code, 0);
  ASSERT_TRUE(fs::exists(root + "/ini/VEK102.INI"));
  auto before = Snapshot(root);
  Outcome again = RunVekroot({"init", root}, "", tmp.path());
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_NE(again.out.find("0 folders and 0 files added"), std::string::npos) << again.out;
  EXPECT_EQ(Snapshot(root), before);
}

TEST(VekrootIntegration, ForeignFolderIsRefusedUntouched) {
  TempDir tmp;
  std::string root = tmp.path() + "/r";
  fs::create_directories(root + "/mine");
  WriteText(root + "/notes.txt", "mine");
  auto before = Snapshot(root);
  // A folder that has contents but no vek.conf is refused with a nonzero code, and nothing in it
  // changes.
  Outcome init = RunVekroot({"init", root}, "", tmp.path());
  EXPECT_NE(init.code, 0);
  EXPECT_NE(init.err.find("no vek.conf"), std::string::npos) << init.err;
  EXPECT_EQ(Snapshot(root), before);

  // A path through a missing folder, and missing arguments.
  EXPECT_NE(RunVekroot({"init", tmp.path() + "/no/such"}, "", tmp.path()).code, 0);
  EXPECT_FALSE(fs::exists(tmp.path() + "/no"));
  EXPECT_NE(RunVekroot({"init"}, "", tmp.path()).code, 0);
  EXPECT_NE(RunVekroot({}, "", tmp.path()).code, 0);
}

TEST(VekrootIntegration, ShowWithoutARootFails) {
  TempDir tmp;
  Outcome show = RunVekroot({"show"}, "", tmp.path());
  // show with no VEK_ROOT exits with 1, names VEK_ROOT on stderr and prints nothing on stdout.
  EXPECT_EQ(show.code, 1);
  EXPECT_NE(show.err.find("VEK_ROOT"), std::string::npos);
  EXPECT_EQ(show.out, "");
  show = RunVekroot({"show"}, tmp.path() + "/absent", tmp.path());
  EXPECT_EQ(show.code, 1);
  EXPECT_NE(show.err.find("does not exist"), std::string::npos);
}

TEST(VekrootIntegration, HelpAndWrongArguments) {
  TempDir tmp;
  for (const char* help : {"--help", "-h"}) {
    Outcome run = RunVekroot({help}, "", tmp.path());
    EXPECT_EQ(run.code, 0) << help;
    EXPECT_EQ(run.out.rfind("usage: vekroot init DIR", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  // Help wins over a command: nothing is created.
  EXPECT_EQ(RunVekroot({"init", tmp.path() + "/r", "--help"}, "", tmp.path()).code, 0);
  EXPECT_FALSE(fs::exists(tmp.path() + "/r"));

  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  } cases[] = {
      {{}, "vekroot: no command given\n"},
      {{"frob"}, "vekroot: unknown command 'frob'\n"},
      {{"init"}, "vekroot: init needs the folder DIR\n"},
      {{"init", "a", "b"}, "vekroot: unknown argument 'b'\n"},
      {{"show", "--all"}, "vekroot: unknown argument '--all'\n"},
  };
  // Each wrong call exits with 2 and prints nothing on stdout. Its stderr starts with the line
  // naming the problem and then gives the usage; "a" is never made.
  for (const auto& c : cases) {
    Outcome run = RunVekroot(c.args, "", tmp.path());
    EXPECT_EQ(run.code, 2) << c.first_line;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.first_line, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("usage: vekroot"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(tmp.path() + "/a"));
}

TEST(VekrootIntegration, ShowOnAFolderWithoutConfigurationCreatesNothing) {
  TempDir tmp;
  std::string folder = tmp.path() + "/plain";
  fs::create_directories(folder);
  WriteText(folder + "/notes.txt", "mine");
  auto before = Snapshot(folder);
  // A folder without vek.conf is no suite root: show exits with 1 and the snapshot stays the same.
  Outcome show = RunVekroot({"show"}, folder, tmp.path());
  EXPECT_EQ(show.code, 1);
  EXPECT_EQ(show.out, "");
  EXPECT_NE(show.err.find("is not a suite root"), std::string::npos) << show.err;
  EXPECT_EQ(Snapshot(folder), before);
}

TEST(VekrootIntegration, InitFailuresSayWhyInWords) {
  TempDir tmp;
  Outcome run = RunVekroot({"init", tmp.path() + "/no/such"}, "", tmp.path());
  EXPECT_EQ(run.code, 1);
  // The failure is told in words, with no numeric error code in the message.
  EXPECT_NE(run.err.find(tmp.path() + "/no/such: its parent folder does not exist"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("error "), std::string::npos) << run.err;
}
