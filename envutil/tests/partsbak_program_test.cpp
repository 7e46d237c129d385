// partsbak run as a program on cabinet trees the tests build, with the
// cabinet values set through the kernel's registry calls.
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <vector>

#include "maker/settings/tests/fresh_root_fixture.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/registry.h"

namespace {

namespace fs = std::filesystem;

// The supplied parts folder's name on disk (UTF-8) and as the failure line
// ends (CP932 bytes, as a pipe gets them).
const std::string kPartsFolder = reinterpret_cast<const char*>(u8"QUZ提供/CADﾊﾟｰﾂ");
std::string failureLine(int code) {
  // "実体パーツのバックアップに失敗しました。(" in CP932.
  static const unsigned char lead[] = {0x8E, 0xC0, 0x91, 0xCC, 0x83, 0x70, 0x81, 0x5B, 0x83, 0x63, 0x82, 0xCC,
                                       0x83, 0x6F, 0x83, 0x62, 0x83, 0x4E, 0x83, 0x41, 0x83, 0x62, 0x83, 0x76,
                                       0x82, 0xC9, 0x8E, 0xB8, 0x94, 0x73, 0x82, 0xB5, 0x82, 0xDC, 0x82, 0xB5,
                                       0x82, 0xBD, 0x81, 0x42, '('};
  return std::string(reinterpret_cast<const char*>(lead), sizeof lead) + std::to_string(code) + ")\n";
}

class PartsbakIntegration : public envtest::RootFixture {
 public:
  // A cabinet and its user cabinet under the scratch folder, the parts
  // files in its supplied parts folder.
  struct Cabinet {
    std::string cab, user;  // native
  };
  Cabinet makeCabinet(const std::string& name, const std::vector<std::string>& files = all()) {
    Cabinet c{scratch_ + "/" + name + "/cab", scratch_ + "/" + name + "/user"};
    fs::create_directories(c.cab + "/" + kPartsFolder);
    fs::create_directories(c.user);
    for (const std::string& f : files) envtest::WriteText(c.cab + "/" + kPartsFolder + "/" + f, name + " " + f);
    return c;
  }
  static std::vector<std::string> all() {
    return {"EPART000.G01", "EPART000.G02", "EPART000.G03", "EPART000.G04", "EPART000.G05"};
  }
  // A value as the installation writes it: the folder's Windows text.
  void set(const char* key, const char* name, const std::string& native_or_text, bool is_path = true) {
    std::string text = native_or_text;
    if (is_path) {
      auto windows = Kernel_NativeToWindows(native_or_text);
      ASSERT_TRUE(windows);
      text = *windows;
    }
    HKEY k = 0;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &k,
                             &disposition),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }
  void setLocal(const Cabinet& c) {
    set("SOFTWARE\\QUZ\\QUZSYS", "LOCALCAB", c.cab);
    set("SOFTWARE\\QUZ\\QUZSYS", "SYSCAB_USERINF", c.user);
  }
  void setCommon(const Cabinet& c) {
    set("SOFTWARE\\QUZ\\QUZSYS", "COMMONCAB", c.cab);
    set("SOFTWARE\\QUZ\\QUZSYS", "COMMON_SYSCAB_USERINF", c.user);
  }
  void setNetId(const char* id) { set("SOFTWARE\\QUZ\\QUZLAN", "MyNetID", id, false); }
  static std::string backup(const Cabinet& c) { return c.user + "/BACKUP/EPARTS"; }
  progrun::Outcome partsbak(std::vector<std::string> args = {}) { return Run("partsbak", args); }
};

TEST_F(PartsbakIntegration, CopiesMissingFilesOnceAndKeepsTheFirstCopies) {
  const Cabinet local = makeCabinet("local");
  setLocal(local);
  progrun::Outcome run = partsbak();
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
  for (const std::string& f : all()) EXPECT_EQ(envtest::ReadText(backup(local) + "/" + f), "local " + f);
  // A second run copies nothing: the first copies stay, times and all.
  const auto before = fs::last_write_time(backup(local) + "/EPART000.G01");
  envtest::WriteText(local.cab + "/" + kPartsFolder + "/EPART000.G01", "newer");
  run = partsbak();
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(envtest::ReadText(backup(local) + "/EPART000.G01"), "local EPART000.G01");
  EXPECT_EQ(fs::last_write_time(backup(local) + "/EPART000.G01"), before);
}

TEST_F(PartsbakIntegration, MissingSourceFilesAreSkippedAndFailedCopiesNamedByTheFirst) {
  Cabinet local = makeCabinet("local", {"EPART000.G01", "EPART000.G02", "EPART000.G04", "EPART000.G05"});
  setLocal(local);
  progrun::Outcome run = partsbak();
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");  // G03 missing: no error
  EXPECT_FALSE(fs::exists(backup(local) + "/EPART000.G03"));

  // G02 and G04 are folders in the source: their copies fail, the first
  // names the line, the other three are copied.
  fs::remove_all(scratch_ + "/local");
  local = makeCabinet("local", {"EPART000.G01", "EPART000.G03", "EPART000.G05"});
  fs::create_directory(local.cab + "/" + kPartsFolder + "/EPART000.G02");
  fs::create_directory(local.cab + "/" + kPartsFolder + "/EPART000.G04");
  run = partsbak();
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, failureLine(-1099));
  for (const char* f : {"EPART000.G01", "EPART000.G03", "EPART000.G05"})
    EXPECT_TRUE(fs::is_regular_file(backup(local) + "/" + f)) << f;
}

TEST_F(PartsbakIntegration, LocalOrCommonCabinets) {
  const Cabinet local = makeCabinet("local");
  setLocal(local);
  setNetId("5");
  // The flag without common values: the local cabinets.
  EXPECT_EQ(partsbak({"1"}).out, "");
  EXPECT_TRUE(fs::exists(backup(local) + "/EPART000.G01"));
  // A negative network id: the common ones, flag or not.
  const Cabinet common = makeCabinet("common");
  setCommon(common);
  setNetId("-1");
  EXPECT_EQ(partsbak().out, "");
  EXPECT_EQ(envtest::ReadText(backup(common) + "/EPART000.G01"), "common EPART000.G01");
  // The flag with both common values registered: the common ones too.
  fs::remove_all(common.user + "/BACKUP");
  setNetId("5");
  EXPECT_EQ(partsbak({"1"}).out, "");
  EXPECT_TRUE(fs::exists(backup(common) + "/EPART000.G05"));
  // The flag is the first argument read as a number: a word reads as 0 and
  // takes the local cabinets, and what follows the flag does not count.
  fs::remove_all(local.user + "/BACKUP");
  fs::remove_all(common.user + "/BACKUP");
  progrun::Outcome run = partsbak({"abc"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_TRUE(fs::exists(backup(local) + "/EPART000.G01"));
  EXPECT_FALSE(fs::exists(backup(common)));
  run = partsbak({"1", "2"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_TRUE(fs::exists(backup(common) + "/EPART000.G01"));
  // No starter passes an option: one is a typo, named with the usage.
  const progrun::Outcome bad = partsbak({"--common"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("--common"), std::string::npos) << bad.err;
  const progrun::Outcome help = partsbak({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: partsbak", 0), 0u) << help.out;
}

TEST_F(PartsbakIntegration, AFailureLineOnATerminalIsUtf8) {
  // The failure line stays on standard output, where its starters read it;
  // a terminal there gets it in UTF-8.
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, slave, 1);
  posix_spawn_file_actions_addclose(&actions, master);
  const std::string program = Kernel_ProgramFolder() + "/partsbak";
  char name[] = "partsbak";
  char* argv[] = {name, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(slave);
  std::string seen;
  char buffer[256];
  // The terminal reads until the program's end closes its side.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  close(master);
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The terminal turns the line's end into CR LF.
  EXPECT_EQ(seen, reinterpret_cast<const char*>(u8"実体パーツのバックアップに失敗しました。(-1001)\r\n"));
}

TEST_F(PartsbakIntegration, EachFailureHasItsCode) {
  // The fresh root registers no cabinets.
  progrun::Outcome run = partsbak();
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, failureLine(-1001));

  struct Case {
    const char* what;
    int code;
    void (*arrange)(PartsbakIntegration* t, const Cabinet& c);
  };
  const Case cases[] = {
      {"a cabinet value naming a missing folder", -1001,
       [](PartsbakIntegration* t, const Cabinet& c) { t->set("SOFTWARE\\QUZ\\QUZSYS", "LOCALCAB", c.cab + "-gone"); }},
      {"a user cabinet value naming a missing folder", -1002,
       [](PartsbakIntegration* t, const Cabinet& c) {
         t->set("SOFTWARE\\QUZ\\QUZSYS", "SYSCAB_USERINF", c.user + "-gone");
       }},
      {"no supplied parts folder", -1003,
       [](PartsbakIntegration*, const Cabinet& c) { fs::remove_all(c.cab + "/" + kPartsFolder); }},
      {"BACKUP is a file", -1006,
       [](PartsbakIntegration*, const Cabinet& c) { envtest::WriteText(c.user + "/BACKUP", "file"); }},
      {"EPARTS is a file", -1008,
       [](PartsbakIntegration*, const Cabinet& c) { envtest::WriteText(c.user + "/BACKUP/EPARTS", "file"); }},
      {"a value of 1024 bytes, no room for its end", -1001,
       [](PartsbakIntegration* t, const Cabinet& c) {
         std::string value = *Kernel_NativeToWindows(c.cab);
         value += std::string(1024 - value.size(), '\\');
         t->set("SOFTWARE\\QUZ\\QUZSYS", "LOCALCAB", value, false);
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(scratch_ + "/case");
    const Cabinet cabinet = makeCabinet("case");
    setLocal(cabinet);
    c.arrange(this, cabinet);
    run = partsbak();
    EXPECT_EQ(run.code, 0) << c.what;
    EXPECT_EQ(run.out, failureLine(c.code)) << c.what;
  }

  // Folders that cannot be made: their paths (as Windows texts) are over
  // 259 bytes, while the user cabinet's own is not.
  const Cabinet short_cab = makeCabinet("short");
  fs::create_directories(scratch_ + "/deep");
  const size_t prefix = Kernel_NativeToWindows(scratch_ + "/deep")->size() + 1;
  for (auto [code, length] : {std::pair{-1005, size_t{255}}, std::pair{-1007, size_t{249}}}) {
    const std::string user = scratch_ + "/deep/" + std::string(length - prefix, 'u');
    fs::create_directories(user);
    ASSERT_EQ(Kernel_NativeToWindows(user)->size(), length);
    setLocal({short_cab.cab, user});
    run = partsbak();
    EXPECT_EQ(run.out, failureLine(code)) << length;
    fs::remove_all(user);
  }
}

}  // namespace
