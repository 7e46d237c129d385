/*
 * Tests the profile (INI) functions on real files under a fresh temporary root: byte-exact edits,
 * name matching, deletions, name lists and cut buffers, integer parsing, refusal of bad text,
 * permissions and concurrent writers. IniTest builds a temp folder holding root/ (a vek.conf
 * mapping drive C to the root, plus a windows folder) and run/, points VEK_ROOT and VEK_RUNDIR at
 * them and reloads the config; TearDown undoes all of it. Tests write raw bytes with writeBytes
 * and compare exact bytes from readBytes, so line ends and spacing are checked too. Some tests
 * fork children to drop privileges or to write concurrently.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/ini.h"

namespace {

// Binary mode keeps every CR LF as written, so comparisons see the file's true bytes.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Truncation lets each case replace whatever the previous case left in the same file.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// "表" as a native (UTF-8) folder name.
std::string u8dir() { return std::string("\xe8\xa1\xa8"); }

class IniTest : public ::testing::Test {
 protected:
  // The folders and vek.conf must exist before the variables are set and Kernel_ConfigReload runs,
  // so the reload sees the drive mapping; file_ itself is not created here.
  void SetUp() override {
    char tmpl[] = "/tmp/vek-ini-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ + "/root/windows");
    std::filesystem::create_directories(dir_ + "/run");
    writeBytes(dir_ + "/root/vek.conf", "[drives]\nC = .\n");
    setenv("VEK_ROOT", (dir_ + "/root").c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    Kernel_ConfigReload();
    file_ = dir_ + "/test.ini";
  }
  // Unsetting and reloading afterwards keeps the next test from inheriting this test's root.
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    Kernel_ConfigReload();
  }

  // A miss shows up as the default "?"; the result is read up to the first NUL in the 256-byte
  // buffer.
  std::string get(const char* section, const char* key, const char* def = "?") {
    char buffer[256];
    GetPrivateProfileString(section, key, def, buffer, sizeof buffer, file_.c_str());
    return buffer;
  }

  std::string dir_;
  std::string file_;
};

// A write touches its own line only: comments, odd spacing, unknown lines
// and line ends elsewhere keep every byte.
TEST_F(IniTest, WriteChangesOnlyTheAffectedLine) {
  // The base text mixes a comment, blanks around key and value, an unknown line, a tab-indented
  // key, a blank line and a last line with no line end.
  const std::string crlf =
      "; settings\r\n[Main]\r\n  Key1 =  old value  \r\nunknown line\r\n\tOther = 1\r\n\r\n"
      "[Next]\r\nA=1";
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      {"replace", crlf, "main", "KEY1", "new",
       "; settings\r\n[Main]\r\nKey1=new\r\nunknown line\r\n\tOther = 1\r\n\r\n[Next]\r\nA=1"},
      {"add to section", crlf, "Main", "Fresh", "x",
       "; settings\r\n[Main]\r\n  Key1 =  old value  \r\nunknown line\r\n\tOther = 1\r\nFresh=x\r\n"
       "\r\n[Next]\r\nA=1"},
      {"add to last section without final line end", crlf, "Next", "B", "2",
       "; settings\r\n[Main]\r\n  Key1 =  old value  \r\nunknown line\r\n\tOther = 1\r\n\r\n"
       "[Next]\r\nA=1\r\nB=2\r\n"},
      {"new section", crlf, "New", "k", "v", crlf + "\r\n\r\n[New]\r\nk=v\r\n"},
      {"LF file keeps LF", "[a]\nx=1\n", "b", "y", "2", "[a]\nx=1\n\n[b]\ny=2\n"},
      {"LF file, replace", "[a]\nx=1\n", "A", "X", "3", "[a]\nx=3\n"},
      {"mixed ends stay", "[a]\r\nx=1\ny=2\r\n", "a", "y", "9", "[a]\r\nx=1\ny=9\r\n"},
  };
  // In "replace" the match ignores case and the rewritten line keeps the file's spelling "Key1"; a
  // key added to a section goes after its last line, before the blank line; a last line without a
  // line end gets one before the new key.
  for (const Case& c : cases) {
    writeBytes(file_, c.before);
    ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, file_.c_str())) << c.name;
    EXPECT_EQ(readBytes(file_), c.after) << c.name;
  }
  // A new file takes CR LF.
  std::string fresh = dir_ + "/fresh.ini";
  // With no existing file to copy line ends from, CR LF is used.
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", fresh.c_str()));
  EXPECT_EQ(readBytes(fresh), "[S]\r\nk=v\r\n");
}

// The write at 0640 must leave the mode as it was; once the file is 0444 the write is refused with
// ERROR_ACCESS_DENIED and the earlier "x=2" stays.
TEST_F(IniTest, WriteKeepsTheFileModeAndRefusesReadOnlyFiles) {
  writeBytes(file_, "[a]\r\nx=1\r\n");
  ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
  ASSERT_TRUE(WritePrivateProfileString("a", "x", "2", file_.c_str()));
  struct stat st {};
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  ASSERT_EQ(chmod(file_.c_str(), 0444), 0);
  EXPECT_FALSE(WritePrivateProfileString("a", "x", "3", file_.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(readBytes(file_), "[a]\r\nx=2\r\n");
}

// Section and key names match ignoring case and surrounding blanks, fullwidth letters included;
// matched quotes are stripped from a value, and of the duplicate sections [abc] and [ABC] only the
// first is read.
TEST_F(IniTest, NamesMatchWithoutCaseOnWholeCharacters) {
  writeBytes(file_,
             "[ア]\r\nk=1\r\n[ヂ]\r\nk=2\r\n[abc]\r\n Key = \"quoted\" \r\nKEY=dup\r\n"
             "[ABC]\r\nkey=second\r\n[ａｂ]\r\nｘ='single'\r\nq=\"open\r\n");
  EXPECT_EQ(get("ア", "k"), "1");
  EXPECT_EQ(get("ヂ", "K"), "2");
  EXPECT_EQ(get(" aBc ", "kEy"), "quoted");  // first section and first key win
  EXPECT_EQ(get("ＡＢ", "Ｘ"), "single");
  EXPECT_EQ(get("ａｂ", "q"), "\"open");  // unmatched quote stays

  // Writing under ヂ must leave ア untouched, so the two names are never treated as one.
  ASSERT_TRUE(WritePrivateProfileString("ヂ", "k", "3", file_.c_str()));
  EXPECT_EQ(get("ア", "k"), "1");
  EXPECT_EQ(get("ヂ", "k"), "3");
}

TEST_F(IniTest, Cp932TextWithBackslashTrailBytesRoundTrips) {
  // 表 95 5C, ソ 83 5C, 十 8F 5C; ゾ 83 5D must not close a section name.
  const char* value = "表ソ十\\end";
  const char* section = "表ゾ";
  ASSERT_TRUE(WritePrivateProfileString(section, "ソ", value, file_.c_str()));
  EXPECT_EQ(get(section, "ソ"), value);
  EXPECT_EQ(readBytes(file_), std::string("[") + section + "]\r\nソ=" + value + "\r\n");

  // Windows paths reach the file through the drive mapping.
  std::filesystem::create_directories(dir_ + "/root/" + u8dir());
  // The path reaches the file under root/ through the drive mapping from vek.conf.
  ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", "C:\\表\\A.INI"));
  EXPECT_EQ(readBytes(dir_ + "/root/" + u8dir() + "/A.INI"), "[s]\r\nk=v\r\n");

  // A name without a folder lies in the root's windows\ folder, as win.ini.
  ASSERT_TRUE(WritePrivateProfileString("表", "k", "ソ", "vek.ini"));
  EXPECT_EQ(readBytes(dir_ + "/root/windows/vek.ini"), "[表]\r\nk=ソ\r\n");
  ASSERT_TRUE(WriteProfileString("windows", "device", "表"));
  char buffer[16];
  // The default file win.ini also lives in root/windows, and its section and key match without
  // case.
  EXPECT_EQ(GetProfileString("WINDOWS", "Device", "", buffer, sizeof buffer), 2u);
  EXPECT_STREQ(buffer, "表");
  EXPECT_EQ(readBytes(dir_ + "/root/windows/win.ini"), "[windows]\r\ndevice=表\r\n");
}

TEST_F(IniTest, Deletions) {
  const std::string text = "[a]\r\nx=1\r\n; note\r\ny=2\r\nX=3\r\n\r\n[b]\r\nz=1\r\n[A]\r\nw=4\r\n";
  writeBytes(file_, text);
  // A missing key or section deletes nothing and succeeds.
  EXPECT_TRUE(WritePrivateProfileString("a", "none", nullptr, file_.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("none", nullptr, nullptr, file_.c_str()));
  EXPECT_EQ(readBytes(file_), text);

  // Every duplicate of the key goes, so no later one surfaces.
  ASSERT_TRUE(WritePrivateProfileString("A", "x", nullptr, file_.c_str()));
  EXPECT_EQ(readBytes(file_), "[a]\r\n; note\r\ny=2\r\n\r\n[b]\r\nz=1\r\n[A]\r\nw=4\r\n");
  EXPECT_EQ(get("a", "x", "gone"), "gone");
  // A missing key yields the default and sets ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // A null key deletes the section with its duplicates.
  ASSERT_TRUE(WritePrivateProfileString("a", nullptr, nullptr, file_.c_str()));
  EXPECT_EQ(readBytes(file_), "[b]\r\nz=1\r\n");
}

// In the lists only the first [One] counts: "A=dup", "not a key" and the second [one] section's
// "c" never appear.
TEST_F(IniTest, NameListsAndCutResults) {
  writeBytes(file_, "[One]\r\na=1\r\nbb = 22\r\nA=dup\r\nnot a key\r\n[two]\r\n[one]\r\nc=3\r\n");
  using std::string;
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    DWORD count;
    // Worked example "sections cut": size 8 cannot hold "One\0two\0\0", so "two" is cut to "tw"
    // and the count is size minus 2, here 6.
    string bytes;  // the buffer's first count + 2 bytes (or size when smaller)
  } cases[] = {
      {"sections", nullptr, nullptr, "", 64, 8, string("One\0two\0\0", 9)},
      {"sections exact", nullptr, nullptr, "", 9, 8, string("One\0two\0\0", 9)},
      {"sections cut", nullptr, nullptr, "", 8, 6, string("One\0tw\0\0", 8)},
      {"sections size 2", nullptr, nullptr, "", 2, 0, string("\0\0", 2)},
      {"keys", "ONE", nullptr, "", 64, 5, string("a\0bb\0\0", 6)},
      {"keys cut", "one", nullptr, "", 4, 2, string("a\0\0\0", 4)},
      {"keys of empty section", "two", nullptr, "", 64, 0, string("\0\0", 2)},
      {"keys of missing section", "none", nullptr, "dflt", 64, 0, string("\0\0", 2)},
      {"value", "one", "BB", "", 64, 2, string("22\0", 3)},
      {"value cut", "one", "bb", "", 2, 1, string("2\0", 2)},
      {"missing key: default less trailing blanks", "one", "zz", "dflt \t ", 64, 4,
       string("dflt\0", 5)},
      {"default cut", "one", "zz", "dflt", 3, 2, string("df\0", 3)},
      {"null default", "one", "zz", nullptr, 64, 0, string("\0", 1)},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::memset(buffer, 'X', sizeof buffer);
    DWORD n = GetPrivateProfileString(c.section, c.key, c.def, buffer, c.size, file_.c_str());
    EXPECT_EQ(n, c.count) << c.name;
    EXPECT_EQ(string(buffer, c.bytes.size()), c.bytes) << c.name;
    // The byte at index size (63 for a full buffer) must still be 'X', proving no write past the
    // given size.
    EXPECT_EQ(buffer[c.size < sizeof buffer ? c.size : 63], 'X') << c.name << ": wrote past size";
  }

  char buffer[64];
  // A section listing trims blanks around '=' ("bb = 22" becomes "bb=22") and skips the duplicate
  // key and the non-key line; at size 7 the count is again size minus 2.
  EXPECT_EQ(GetPrivateProfileSection("one", buffer, sizeof buffer, file_.c_str()), 10u);
  EXPECT_EQ(string(buffer, 11), string("a=1\0bb=22\0\0", 11));
  EXPECT_EQ(GetPrivateProfileSection("one", buffer, 7, file_.c_str()), 5u);
  EXPECT_EQ(string(buffer, 7), string("a=1\0b\0\0", 7));

  // A missing file gives the default and error 2.
  std::string missing = dir_ + "/missing.ini";
  // The default "d " loses its trailing blank, so the count is 1.
  EXPECT_EQ(GetPrivateProfileString("s", "k", "d ", buffer, sizeof buffer, missing.c_str()), 1u);
  EXPECT_STREQ(buffer, "d");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, missing.c_str()),
            0u);
}

// A value takes an optional sign and its leading digits after blanks and quotes are stripped;
// negatives come back wrapped in UINT, "abc" gives 0 while an empty value, a missing key or a
// missing file gives the default 99.
TEST_F(IniTest, IntTakesSignAndLeadingDigits) {
  writeBytes(file_, "[n]\r\na=42\r\nb=-7\r\nc=+5\r\nd=12abc\r\ne=abc\r\nf=\r\ng= 9 \r\nh=\"-3\"\r\n");
  struct Case {
    const char* key;
    UINT value;
  } cases[] = {{"a", 42}, {"b", static_cast<UINT>(-7)}, {"c", 5}, {"d", 12}, {"e", 0},
               {"f", 99}, {"g", 9},  {"h", static_cast<UINT>(-3)},   {"missing", 99}};
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileInt("N", c.key, 99, file_.c_str()), c.value) << c.key;
  EXPECT_EQ(GetPrivateProfileInt("n", "a", 99, (dir_ + "/none.ini").c_str()), 99u);
}

TEST_F(IniTest, BadTextIsRefusedAndChangesNothing) {
  writeBytes(file_, "[a]\r\nx=1\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {{"a", "x", "two\r\nlines"}, {"a", "x", "lf\n"}, {"a", "x=y", "1"},
               {"a]", "x", "1"},           {"a\n", "x", "1"},  {nullptr, "x", "1"}};
  for (const Case& c : cases) {
    // Clearing the code first keeps a stale error from an earlier case from passing the check.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file_.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(readBytes(file_), "[a]\r\nx=1\r\n");
}

// Root ignores permission bits, so as root the write runs in a child that
// has become an unprivileged user; the folder then refuses it for real.
TEST_F(IniTest, WriteIntoReadOnlyFolderLeavesOldFileWhole) {
  std::string folder = dir_ + "/ro";
  std::filesystem::create_directories(folder);
  std::string file = folder + "/keep.ini";
  const std::string text = "[a]\r\nx=1\r\n; tail\r\n";
  writeBytes(file, text);
  // The folder becomes unwritable, so nothing can be created in it; dir_ is opened to 0755 because
  // mkdtemp makes it 0700 and an unprivileged child could not reach the folder otherwise.
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);

  if (geteuid() != 0) {
    EXPECT_FALSE(WritePrivateProfileString("a", "x", "2", file.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  } else {
    // The child gets a run folder owned by that user so it can write there.
    const uid_t nobody = 65534;
    std::string run = dir_ + "/run-nobody";
    std::filesystem::create_directories(run);
    ASSERT_EQ(chown(run.c_str(), nobody, nobody), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The group must change before the user, since after setuid the process can no longer change
      // its group; exit 77 marks a failed drop.
      if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(77);
      setenv("VEK_RUNDIR", run.c_str(), 1);
      BOOL ok = WritePrivateProfileString("a", "x", "2", file.c_str());
      _exit(ok ? 1 : GetLastError() == ERROR_ACCESS_DENIED ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: write succeeded, 2: wrong error";
  }
  // Write permission comes back first so readBytes, the folder scan and TearDown's remove_all
  // work.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(readBytes(file), text);
  size_t entries = 0;
  for (auto& e : std::filesystem::directory_iterator(folder)) (void)e, ++entries;
  EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
}

class IniIntegration : public IniTest {};

}  // namespace

// Two processes each add 500 keys to one file; the lock makes every
// read-modify-write whole, so none is lost.

TEST_F(IniIntegration, TwoProcessesWritingOneFileLoseNoKey) {
  // Each child writes its own keys p0k0..p0k499 or p1k0..p1k499 and exits 1 on the first failed
  // write.
  const int kKeys = 500;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    // Children end with _exit so they skip gtest's teardown, which would delete the folder the
    // parent is still using.
    if (children[p] == 0) {
      for (int i = 0; i < kKeys; ++i) {
        std::string key = "p" + std::to_string(p) + "k" + std::to_string(i);
        if (!WritePrivateProfileString("keys", key.c_str(), std::to_string(i).c_str(),
                                       file_.c_str()))
          _exit(1);
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<char> list(64 * 1024);
  DWORD n = GetPrivateProfileString("keys", nullptr, "", list.data(),
                                    static_cast<DWORD>(list.size()), file_.c_str());
  std::set<std::string> keys;
  // The list is walked by NUL-terminated name, stopping at the returned count or at the empty name
  // that ends the list.
  for (const char* p = list.data(); p < list.data() + n && *p; p += std::strlen(p) + 1)
    keys.insert(p);
  EXPECT_EQ(keys.size(), 2u * kKeys);
  // p1k499 is the second child's last write, so it shows that even the final update survived.
  EXPECT_EQ(GetPrivateProfileInt("keys", "p1k499", -1, file_.c_str()), 499u);
}
