/*
 * Checks what the settings library answers against a fresh root and against roots built by hand:
 * folder texts, per-machine ini values, network answers, and folder and file modes. Each folder
 * getter fills a MAX_PATH buffer with a Windows text and returns nonzero. The tests then check
 * that text and the native folder it maps back to. A getter that fails must return zero with an
 * empty buffer. Tests that set VEK_ROOT themselves unset it and reload the configuration before
 * they end, so no root leaks into the next test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "maker/settings/settings.h"
#include "maker/settings/tests/settings_fixture.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/system.h"

namespace fs = std::filesystem;
using settings_test::RootTest;
using settings_test::TempDir;
using settings_test::UseRoot;
using settings_test::WriteText;

namespace {

using FolderCall = std::function<int(char*)>;

// One folder getter with its expected answer; an empty answer marks a getter whose text is checked
// on its own (the program folder).
struct FolderCase {
  std::string name;
  FolderCall call;
  std::string answer;  // Windows text
  std::string native;  // relative to the root; empty: not in the root
};

// Folders that do not depend on a machine; cabinet kinds 1, 2 and 6 all answer under drive Q.
std::vector<FolderCase> CommonFolders() {
  return {
      {"VekDir", VekIni_GetVekDir, "C:\\vek", "vek"},
      {"SystemTempPath", VekIni_GetSystemTempPath, "C:\\tmp\\system", "tmp/system"},
      {"SheetDir", VekIni_GetSheetDir, "C:\\sheets", "sheets"},
      {"FontDir", VekIni_GetFontDir, "C:\\fonts", "fonts"},
      {"SymbolDir", VekIni_GetSymbolDir, "C:\\symbols", "symbols"},
      {"PPatternDir", VekIni_GetPPatternDir, "C:\\patterns", "patterns"},
      {"CabrunDir", VekIni_GetCabrunDir, "C:\\cabrun", "cabrun"},
      {"Cabinet1", [](char* b) { return VekIni_GetTolvanCabinetDir(1, b); }, "Q:\\1", "cabinet/1"},
      {"Cabinet2", [](char* b) { return VekIni_GetTolvanCabinetDir(2, b); }, "Q:\\2", "cabinet/2"},
      {"Cabinet6", [](char* b) { return VekIni_GetTolvanCabinetDir(6, b); }, "Q:\\6", "cabinet/6"},
  };
}

// Folders of one machine; TmpDir and Tmp100Dir answer the same folder. For mid 101, TmpMetaBookDir
// gives "C:\tmp\101\book" and the native "tmp/101/book".
std::vector<FolderCase> MachineFolders(int mid) {
  std::string m = std::to_string(mid);
  return {
      {"SpoolDir", [mid](char* b) { return VekIni_GetSpoolDir(mid, b); }, "C:\\spool\\" + m, "spool/" + m},
      {"TmpDir", [mid](char* b) { return VekIni_GetTmpDir(mid, b); }, "C:\\tmp\\" + m, "tmp/" + m},
      {"Tmp100Dir", [mid](char* b) { return VekIni_GetTmp100Dir(mid, b); }, "C:\\tmp\\" + m, "tmp/" + m},
      {"TmpMetaBookDir", [mid](char* b) { return VekIni_GetTmpMetaBookDir(mid, b); },
       "C:\\tmp\\" + m + "\\book", "tmp/" + m + "/book"},
      {"TmpQdmlMetaDir", [mid](char* b) { return VekIni_GetTmpQdmlMetaDir(mid, b); },
       "C:\\tmp\\" + m + "\\qdmlmeta", "tmp/" + m + "/qdmlmeta"},
  };
}

// 10 common cases, 5 for each of machines 0 and 101, and the 2 program-folder getters make 22
// cases; machine cases get the id in their name, as "SpoolDir(101)".
std::vector<FolderCase> AllFolders() {
  auto all = CommonFolders();
  for (int mid : {0, 101})
    for (auto& c : MachineFolders(mid)) {
      c.name += "(" + std::to_string(mid) + ")";
      all.push_back(c);
    }
  all.push_back({"QuzprogsDir", VekIni_GetQuzprogsDir, "", ""});
  all.push_back({"QuzprogsDir2", VekIni_GetQuzprogsDir2, "", ""});
  return all;
}

}  // namespace

TEST_F(RootTest, EveryFolderAnswerForMachines0And101) {
  for (auto& c : AllFolders()) {
    char buffer[MAX_PATH];
    // Filling with 'x' proves the terminator was written by the call and not left by a zeroed
    // buffer.
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_NE(c.call(buffer), 0) << c.name;
    if (c.answer.empty()) continue;
    EXPECT_EQ(std::string(buffer), c.answer) << c.name;
    EXPECT_TRUE(fs::is_directory(root_ + "/" + c.native)) << c.name;
    // The answer must map back to the root's own folder; fs::equivalent compares the files
    // themselves, not the path texts.
    auto native = Kernel_MapPath(buffer, PathMust::Exist);
    ASSERT_TRUE(native) << c.name;
    EXPECT_TRUE(fs::equivalent(*native, root_ + "/" + c.native)) << c.name;
  }
  for (int kind : {1, 2, 6}) EXPECT_EQ(VekIni_GetTolvanCabinetDrive(kind), 'Q');
  char buffer[MAX_PATH];
  // Cabinet kind 3 is not one of the root's cabinets, so it gives zero, an empty buffer and drive
  // 0.
  EXPECT_EQ(VekIni_GetTolvanCabinetDir(3, buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(VekIni_GetTolvanCabinetDrive(3), 0);
  // The program folder lies outside the root: its native text.
  ASSERT_NE(VekIni_GetQuzprogsDir(buffer), 0);
  // The program folder lies outside the root, so its answer is whatever Kernel_NativeToWindows
  // makes of the native program folder.
  EXPECT_EQ(std::string(buffer), *Kernel_NativeToWindows(Kernel_ProgramFolder()));
}

TEST_F(RootTest, MidIniValuesOfANewRoot) {
  // Each of machines 0, 101 and 102 gets its own VEK<mid>.INI from init, and all three hold the
  // same values.
  for (int mid : {0, 101, 102}) {
    EXPECT_EQ(VekIni_ReadMid_Spl_SplMode(mid), 1) << mid;
    EXPECT_EQ(VekIni_ReadMid_Spl_ProgressBar(mid), 1) << mid;
    EXPECT_EQ(VekIni_ReadMid_Spl_VekPen(mid), 0) << mid;
    EXPECT_EQ(VekIni_ReadMid_Def_Count(mid), 1) << mid;
    EXPECT_EQ(VekIni_ReadMid_Def_HardInner(mid), 0) << mid;
    EXPECT_TRUE(fs::is_regular_file(root_ + "/ini/VEK" + std::to_string(mid) + ".INI")) << mid;
  }
  // The values written by init are the ones read (not the defaults).
  EXPECT_NE(VekIni_WriteMid_Spl_ProgressBar(101, 0), 0);
  EXPECT_NE(VekIni_WriteMid_Spl_VekPen(101, 1), 0);
  EXPECT_EQ(VekIni_ReadMid_Spl_ProgressBar(101), 0);
  EXPECT_EQ(VekIni_ReadMid_Spl_VekPen(101), 1);
  // Writing for machine 101 leaves machine 0's file alone: its progress bar still reads 1.
  EXPECT_EQ(VekIni_ReadMid_Spl_ProgressBar(0), 1);
}

// LomVarV2 takes no machine. It is kept in VEK0.INI alone, so 101's file never gets the key.
TEST_F(RootTest, LomVarV2LivesInMachine0sFile) {
  EXPECT_EQ(VekIni_ReadMid_Spl_LomVarV2(), 0);
  ASSERT_NE(VekIni_WriteMid_Spl_LomVarV2(1), 0);
  EXPECT_EQ(VekIni_ReadMid_Spl_LomVarV2(), 1);
  EXPECT_NE(settings_test::ReadText(root_ + "/ini/VEK0.INI").find("LOMVARV2=1"), std::string::npos);
  EXPECT_EQ(settings_test::ReadText(root_ + "/ini/VEK101.INI").find("LOMVARV2"), std::string::npos);
  ASSERT_NE(VekIni_WriteMid_Spl_LomVarV2(0), 0);
  EXPECT_EQ(VekIni_ReadMid_Spl_LomVarV2(), 0);
}

TEST_F(RootTest, NetworkAnswersOfANewRoot) {
  USHORT id = 0;
  EXPECT_NE(VekIni_SovGetNetID(&id), 0);
  EXPECT_EQ(id, 1);
  char host[MAX_PATH] = {};
  DWORD size = sizeof host;
  ASSERT_TRUE(GetComputerName(host, &size));
  char name[MAX_PATH];
  ASSERT_NE(VekIni_SovGetNetName(0, name), 0);
  EXPECT_STREQ(name, host);
  ASSERT_NE(VekIni_SovGetNetName(1, name), 0);
  EXPECT_STREQ(name, host);
  USHORT ids[4] = {};
  // Given room in the array, the count call writes that many ids and returns how many computers
  // match; it can also be called without an array.
  EXPECT_EQ(VekIni_SovGetNetCount(3, ids, 4), 1);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(VekIni_SovGetNetCount(4), 0);
  EXPECT_EQ(VekIni_QuerySovNetComputerKind(1), 2);
  EXPECT_NE(VekIni_IsVekEnv(), 0);
  EXPECT_EQ(VekIni_GetSystemStage(), 0);
  EXPECT_EQ(VekIni_SysCab_FileCtl_exclusion(), 1);
}

// Two kinds of missing root are tried: VEK_ROOT unset, and VEK_ROOT naming a folder that does not
// exist. Every root folder gives zero and an empty text, and the opens fail. Reads fall back to
// their defaults, and the missing folder is never made.
TEST(Settings, WithoutARootEveryFolderIsZeroAndEmpty) {
  TempDir tmp;
  for (const char* root : {"", "missing"}) {
    if (*root) {
      UseRoot(tmp.path() + "/" + root);
    } else {
      unsetenv("VEK_ROOT");
      Kernel_ConfigReload();
    }
    for (auto& c : AllFolders()) {
      if (c.answer.empty()) continue;  // the program folder needs no root
      char buffer[MAX_PATH];
      std::memset(buffer, 'x', sizeof buffer);
      EXPECT_EQ(c.call(buffer), 0) << c.name << " root '" << root << "'";
      EXPECT_EQ(buffer[0], 0) << c.name;
    }
    EXPECT_EQ(VekIni_GetTolvanCabinetDrive(1), 0);
    EXPECT_EQ(VekIni_ReadMidIni_Open(0), 0);
    EXPECT_EQ(VekIni_WriteMidIni_Open(0), 0);
    EXPECT_EQ(VekIni_ReadOS2Ini_Open(), 0);
    EXPECT_EQ(VekIni_SovGetNetID(nullptr), 0);
    EXPECT_EQ(VekIni_ReadMid_Spl_SplMode(101), 1);  // the defaults
  }
  EXPECT_FALSE(fs::exists(tmp.path() + "/missing"));
  unsetenv("VEK_ROOT");
  Kernel_ConfigReload();
}

TEST_F(RootTest, MachineFolderIsMadeOnFirstUse) {
  // A machine not set up by init gets its folder the first time it is asked for.
  ASSERT_FALSE(fs::exists(root_ + "/tmp/4711"));
  char buffer[MAX_PATH];
  ASSERT_NE(VekIni_GetTmpDir(4711, buffer), 0);
  EXPECT_STREQ(buffer, "C:\\tmp\\4711");
  EXPECT_TRUE(fs::is_directory(root_ + "/tmp/4711"));
  // The whole chain, also when a middle folder is missing.
  fs::remove_all(root_ + "/spool");
  ASSERT_NE(VekIni_GetSpoolDir(12, buffer), 0);
  EXPECT_STREQ(buffer, "C:\\spool\\12");
  EXPECT_TRUE(fs::is_directory(root_ + "/spool/12"));
  // A negative machine id gives zero and an empty text.
  EXPECT_EQ(VekIni_GetTmpDir(-1, buffer), 0);
  EXPECT_STREQ(buffer, "");
  // A file in the folder's place is no folder.
  WriteText(root_ + "/tmp/77", "x");
  EXPECT_EQ(VekIni_GetTmpMetaBookDir(77, buffer), 0);
  EXPECT_STREQ(buffer, "");
}

// The spool and work folders hold the queued drawings: whatever the umask,
// other users of the computer may not enter them, made now or left open
// before.
TEST_F(RootTest, SpoolAndWorkFoldersAreTheOwnersAlone) {
  // With umask 0, any mode narrower than 0777 comes from the library and not from the process.
  // tmp/55 is opened to 0777 first, to show that folders made earlier are closed too.
  mode_t old_umask = umask(0);
  auto mode = [](const std::string& path) { return fs::status(path).permissions() & fs::perms::all; };
  fs::remove_all(root_ + "/spool");
  fs::create_directories(root_ + "/tmp/55");
  fs::permissions(root_ + "/tmp/55", fs::perms::all);
  char buffer[MAX_PATH];
  ASSERT_NE(VekIni_GetSpoolDir(4712, buffer), 0);
  ASSERT_NE(VekIni_GetTmpMetaBookDir(55, buffer), 0);
  umask(old_umask);
  // The new spool chain and the older tmp/55 alike end up owner_all (0700), and so does the book
  // folder made inside tmp/55.
  for (const char* folder : {"spool", "spool/4712", "tmp/55", "tmp/55/book"})
    EXPECT_EQ(mode(root_ + "/" + folder), fs::perms::owner_all) << folder;
}

// vek.conf names programs the suite runs: under umask 000 a new root, all it
// holds and the settings files written later are still their owner's alone,
// and a root an older umask left open is closed by the next init.
TEST(Settings, ANewRootIsTheOwnersAloneWhateverTheUmask) {
  TempDir tmp;
  const std::string root = tmp.path() + "/root";
  const mode_t old_umask = umask(0);
  std::string message;
  ASSERT_EQ(VekRoot_Init(root.c_str(), &message), 0) << message;
  UseRoot(root);
  // A machine file written after init, here for 4711, must be owner-only as well.
  ASSERT_NE(VekIni_WriteMidIni_Open(4711), 0);
  EXPECT_NE(VekIni_WriteMidIni("164", "Echo", "on"), 0);
  VekIni_WriteMidIni_Close();
  umask(old_umask);
  int seen = 0;
  const fs::perms others = fs::perms::group_all | fs::perms::others_all;
  EXPECT_EQ(fs::status(root).permissions() & others, fs::perms::none);
  for (auto& entry : fs::recursive_directory_iterator(root)) {
    EXPECT_EQ(entry.status().permissions() & others, fs::perms::none) << entry.path();
    ++seen;
  }
  // More than 50 entries were checked, so the walk really covered the layout.
  EXPECT_GT(seen, 50);
  EXPECT_TRUE(fs::exists(root + "/ini/VEK4711.INI"));
  for (const char* file : {"vek.conf", "registry.txt", "ini/VEK0.INI", "ini/VEK4711.INI"})
    EXPECT_EQ(fs::status(root + "/" + file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << file;

  // A root opened to 0777 after the fact is closed back to 0700 by the next init.
  fs::permissions(root, fs::perms::all);
  ASSERT_EQ(VekRoot_Init(root.c_str(), &message), 0) << message;
  EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
  unsetenv("VEK_ROOT");
  Kernel_ConfigReload();
}

TEST(Settings, AnswerOver260BytesGivesZero) {
  TempDir tmp;
  // A root of 248 bytes that no drive letter covers: answers are native
  // texts, so "<root>/spool/0" fits and "<root>/tmp/4711/qdmlmeta" does not.
  std::string root = tmp.path();
  while (root.size() < 248) root += "/" + std::string(std::min<size_t>(60, 248 - root.size() - 1), 'd');
  ASSERT_EQ(root.size(), 248u);
  fs::create_directories(root + "/cabinet/2");
  // Only Q is given a drive, so every other folder answers as native text. "<root>/spool/0" is 256
  // bytes and fits in MAX_PATH with its terminator; "<root>/tmp/4711/qdmlmeta" is 266 bytes and
  // does not.
  WriteText(root + "/vek.conf", "[drives]\nQ = cabinet\n");
  UseRoot(root);
  char buffer[MAX_PATH];
  ASSERT_NE(VekIni_GetSpoolDir(0, buffer), 0);
  EXPECT_EQ(std::string(buffer), root + "/spool/0");
  EXPECT_NE(VekIni_GetTolvanCabinetDir(2, buffer), 0);
  EXPECT_STREQ(buffer, "Q:\\2");
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(VekIni_GetTmpQdmlMetaDir(4711, buffer), 0);
  EXPECT_EQ(buffer[0], 0);
  // An answer too long to fit makes no folders at all.
  EXPECT_FALSE(fs::exists(root + "/tmp/4711"));
  unsetenv("VEK_ROOT");
  Kernel_ConfigReload();
}

TEST_F(RootTest, KeyWrittenFor101IsNotInMachine0) {
  ASSERT_NE(VekIni_WriteMidIni_Open(101), 0);
  EXPECT_NE(VekIni_WriteMidIni("164", "Echo", "表示 on"), 0);
  VekIni_WriteMidIni_Close();
  // Once the file is closed, a write fails with zero.
  EXPECT_EQ(VekIni_WriteMidIni("164", "Echo", "x"), 0);  // closed

  char value[64];
  ASSERT_NE(VekIni_ReadMidIni_Open(0), 0);
  // The read returns the length of the text it copied: the default "none" gives 4.
  EXPECT_EQ(VekIni_ReadMidIni("164", "Echo", "none", value, sizeof value), 4);
  EXPECT_STREQ(value, "none");
  ASSERT_NE(VekIni_ReadMidIni_Open(101), 0);
  // The key is matched without regard to case: "echo" finds the "Echo" written above.
  VekIni_ReadMidIni("164", "echo", "none", value, sizeof value);
  EXPECT_STREQ(value, "表示 on");
  VekIni_ReadMidIni_Close();
  // With no file open, the read gives zero and an empty text, not the caller's default.
  EXPECT_EQ(VekIni_ReadMidIni("164", "Echo", "none", value, sizeof value), 0);
  EXPECT_STREQ(value, "");
  EXPECT_EQ(settings_test::ReadText(root_ + "/ini/VEK0.INI").find("Echo"), std::string::npos);
}

// A short number within its bounds, else the caller's fallback (empty,
// words, numbers beyond the bounds); a unit after the number is passed over.
TEST_F(RootTest, MidIniShortKeepsToItsBounds) {
  // The arguments are section, key, fallback, lowest and highest. " 10" is accepted despite its
  // leading space, "11" lies above 10 and gives the fallback -7, and "4mm" gives 4.
  struct Case {
    const char* text;
    int read;
  } cases[] = {{"3", 3}, {" 10", 10}, {"0", 0}, {"11", -7}, {"-1", -7}, {"", -7}, {"abc", -7}, {"4mm", 4}};
  for (const Case& c : cases) {
    ASSERT_NE(VekIni_WriteMidIni_Open(101), 0);
    ASSERT_NE(VekIni_WriteMidIni("150", "n", c.text), 0);
    VekIni_WriteMidIni_Close();
    ASSERT_NE(VekIni_ReadMidIni_Open(101), 0);
    EXPECT_EQ(VekIni_ReadMidIniShort("150", "n", -7, 0, 10), c.read) << '"' << c.text << '"';
    EXPECT_EQ(VekIni_ReadMidIniShort("150", "missing", -7, 0, 10), -7);
    VekIni_ReadMidIni_Close();
  }
}

TEST_F(RootTest, MidIniValuesOutOfRange) {
  struct Case {
    int written;
    int mode;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 1}, {4, 1}, {7, 1}, {-1, 1}};
  for (auto& c : cases) {
    ASSERT_NE(VekIni_WriteMid_Spl_SplMode(101, c.written), 0);
    EXPECT_EQ(VekIni_ReadMid_Spl_SplMode(101), c.mode) << c.written;
  }
  ASSERT_NE(VekIni_WriteMidIni_Open(101), 0);
  VekIni_WriteMidIni("DEF", "Count", "0");
  VekIni_WriteMidIni("DEF", "HardInner", "5");
  VekIni_WriteMidIni_Close();
  // Count 0 reads as 1, and HardInner 5 reads as 1.
  EXPECT_EQ(VekIni_ReadMid_Def_Count(101), 1);
  EXPECT_EQ(VekIni_ReadMid_Def_HardInner(101), 1);
  // A machine without a file of its own reads the defaults.
  EXPECT_EQ(VekIni_ReadMid_Def_Count(555), 1);
  EXPECT_EQ(VekIni_ReadMid_Spl_ProgressBar(555), 1);
}

// An open file belongs to the thread that opened it. The new thread has nothing open, so its read
// gives an empty text (not "?"), and strcpy leaves other empty. Its own open of machine 0 then
// puts "0" at other + 1. The main thread's 101 file stays open the whole time and still reads "7".
TEST_F(RootTest, OpenMidIniIsPerThread) {
  ASSERT_NE(VekIni_WriteMid_Spl_VekPen(101, 7), 0);
  ASSERT_NE(VekIni_ReadMidIni_Open(101), 0);
  char other[16] = {};
  std::thread t([&] {
    char ignored[16];
    VekIni_ReadMidIni("SPL", "VekPen", "?", ignored, sizeof ignored);  // nothing open here
    std::strcpy(other, ignored);
    VekIni_ReadMidIni_Open(0);
    VekIni_ReadMidIni("SPL", "VekPen", "?", other + 1, sizeof other - 1);
    VekIni_ReadMidIni_Close();
  });
  t.join();
  EXPECT_STREQ(other, "");
  EXPECT_STREQ(other + 1, "0");
  char mine[16];
  VekIni_ReadMidIni("SPL", "VekPen", "?", mine, sizeof mine);
  EXPECT_STREQ(mine, "7");
  VekIni_ReadMidIni_Close();
}

TEST_F(RootTest, Os2IniReadsTheSystemIni) {
  // The file written by its Windows path C:\ini\QUZOS2.INI is the one VekIni_ReadOS2Ini_Open
  // reads.
  ASSERT_TRUE(WritePrivateProfileString("QUZSYS", "YQVEK", "C:\\yq", "C:\\ini\\QUZOS2.INI"));
  ASSERT_NE(VekIni_ReadOS2Ini_Open(), 0);
  char value[MAX_PATH];
  // The value "C:\yq" is 5 bytes, which is what the read returns.
  EXPECT_EQ(VekIni_ReadOS2Ini("QUZSYS", "YQVEK", "", value, sizeof value), 5);
  EXPECT_STREQ(value, "C:\\yq");
  VekIni_ReadOS2Ini("CMS", "SCAN1", "DUMMY", value, 4);  // cut to size - 1
  EXPECT_STREQ(value, "DUM");
  VekIni_ReadOS2Ini_Close();
  fs::remove(root_ + "/ini/QUZOS2.INI");
  // Once the file is removed, the open fails.
  EXPECT_EQ(VekIni_ReadOS2Ini_Open(), 0);
}

TEST(Settings, NetworkFromConfiguration) {
  TempDir tmp;
  // The [computers] entries have the form "id = name, kind, group". id 2 appears twice; "x" is no
  // number and 70000 is beyond a USHORT.
  WriteText(tmp.path() + "/vek.conf",
            reinterpret_cast<const char*>(u8"[drives]\nC = .\n"
                                          u8"[network]\nnetid = 2\n"
                                          u8"[computers]\n"
                                          u8"1 = 設計室, 1, net\n"
                                          u8"2 = PC2, 3, NET\n"
                                          u8"5 = YQHOST, 0, yq\n"
                                          u8"4 = WS, 2, yq\n"
                                          u8"2 = SECOND, 9, net\n"
                                          u8"x = BAD, 1, net\n"
                                          u8"70000 = BIG, 1, net\n"
                                          u8"[system]\nvekenv = 0\nstage = 0x21\n"));
  UseRoot(tmp.path());
  USHORT id = 0;
  EXPECT_NE(VekIni_SovGetNetID(&id), 0);
  EXPECT_EQ(id, 2);
  char name[MAX_PATH];
  ASSERT_NE(VekIni_SovGetNetName(0, name), 0);
  EXPECT_STREQ(name, "PC2");
  ASSERT_NE(VekIni_SovGetNetName(1, name), 0);
  EXPECT_STREQ(name, "設計室");  // CP932 at run time
  EXPECT_EQ(VekIni_SovGetNetName(9, name), 0);
  EXPECT_STREQ(name, "");
  USHORT ids[8] = {};
  // Ids come back in rising order.
  ASSERT_EQ(VekIni_SovGetNetCount(3, ids, 8), 2);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 2);
  // Room for one id means only ids[0] is written, yet the count still returns 2.
  ASSERT_EQ(VekIni_SovGetNetCount(4, ids, 1), 2);  // only one id asked for
  EXPECT_EQ(ids[0], 4);
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(VekIni_SovGetNetCount(5), 0);
  // This computer (net id 2) has kind 3, so the first entry for id 2 is the one kept, not "SECOND,
  // 9".
  EXPECT_EQ(VekIni_QuerySovNetComputerKind(0), 3);
  EXPECT_EQ(VekIni_QuerySovNetComputerKind(1), 1);
  EXPECT_EQ(VekIni_QuerySovNetComputerKind(9), 0);
  EXPECT_EQ(VekIni_IsVekEnv(), 0);
  // A hex stage is read as 0x21.
  EXPECT_EQ(VekIni_GetSystemStage(), 0x21);

  // Without a net id: no id, and this computer is the host.
  WriteText(tmp.path() + "/vek.conf", "[drives]\nC = .\n[network]\nnetid = 0\n");
  Kernel_ConfigReload();
  id = 99;
  // netid 0 makes the call fail and still sets id to 0; name 0 is then this computer's own name,
  // and its kind is 0.
  EXPECT_EQ(VekIni_SovGetNetID(&id), 0);
  EXPECT_EQ(id, 0);
  char host[MAX_PATH] = {};
  DWORD size = sizeof host;
  ASSERT_TRUE(GetComputerName(host, &size));
  ASSERT_NE(VekIni_SovGetNetName(0, name), 0);
  EXPECT_STREQ(name, host);
  EXPECT_EQ(VekIni_QuerySovNetComputerKind(0), 0);
  unsetenv("VEK_ROOT");
  Kernel_ConfigReload();
}
