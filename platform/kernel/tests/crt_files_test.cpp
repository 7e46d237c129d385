/*
 * Tests the crt_ wrappers that open, inspect, rename and list files by drive-letter paths inside a
 * FilesRoot suite root. The wrappers are checked for text-mode CR LF translation with ftell and
 * fseek counted in file bytes, errno values for refused opens, path calls and the current folder,
 * and splitting and joining paths with double-byte names. Each test builds its files with the
 * fixture's MakeFile and checks what reached disk with Read, so the wrappers are judged against
 * the bytes actually written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/crt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/tests/files_fixture.h"

namespace {

class CrtFilesTest : public FilesRoot {};

TEST_F(CrtFilesTest, TextModeWritesCrLfReadsLfAndSeeksInFileBytes) {
  FILE* f = crt_fopen("C:\\t.txt", "w");
  ASSERT_NE(f, nullptr);
  std::vector<std::string> lines;
  // Enough lines to cross every buffer boundary, CR LF split across some.
  for (int i = 0; i < 3000; ++i) lines.push_back("line " + std::to_string(i) + std::string(i % 17, 'x'));
  // Each "\n" written in text mode must reach the file as CR LF.
  for (auto& l : lines) std::fprintf(f, "%s\n", l.c_str());
  long written = 0;
  for (auto& l : lines) written += static_cast<long>(l.size()) + 2;
  EXPECT_EQ(std::ftell(f), written);  // file bytes, unflushed line ends counted as CR LF
  ASSERT_EQ(std::fclose(f), 0);
  std::string raw = Read("t.txt");
  EXPECT_EQ(raw.substr(0, 8), "line 0\r\n");
  size_t expected_size = 0;
  for (auto& l : lines) expected_size += l.size() + 2;
  EXPECT_EQ(raw.size(), expected_size);

  // The name in another case opens the same file.
  f = crt_fopen("C:\\T.TXT", "r");
  ASSERT_NE(f, nullptr);
  std::vector<long> starts;
  char buf[256];
  size_t k = 0;
  for (;;) {
    // The position is taken before each read, so starts[i] is line i's offset in file bytes,
    // counting the CR of every earlier line.
    long pos = std::ftell(f);
    if (!std::fgets(buf, sizeof buf, f)) break;
    starts.push_back(pos);
    ASSERT_LT(k, lines.size());
    // Reads return LF alone, with the CR dropped.
    EXPECT_EQ(std::string(buf), lines[k] + "\n");
    ++k;
  }
  EXPECT_EQ(k, lines.size());
  EXPECT_EQ(std::ftell(f), static_cast<long>(raw.size()));
  // File bytes: every line start as it is in the file.
  EXPECT_EQ(starts[1], 8);
  // The seeks jump backward and forward out of order, to show that a saved ftell value lands on
  // the line start whatever the buffer held.
  for (size_t i : {size_t(2999), size_t(7), size_t(1500), size_t(0), size_t(2048)}) {
    ASSERT_EQ(std::fseek(f, starts[i], SEEK_SET), 0);
    ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
    EXPECT_EQ(std::string(buf), lines[i] + "\n") << i;
    // After a line, ftell must equal the next line's start, or the file size after the last line.
    EXPECT_EQ(std::ftell(f), i + 1 < starts.size() ? starts[i + 1] : static_cast<long>(raw.size()));
  }
  std::fclose(f);
}

TEST_F(CrtFilesTest, TextModeDetails) {
  MakeFile("m.txt", "a\r\nb\rc\n\x1Aignored");
  FILE* f = crt_fopen("C:\\m.txt", "rt");
  ASSERT_NE(f, nullptr);
  char buf[64] = {};
  size_t n = std::fread(buf, 1, sizeof buf, f);
  // A lone CR stays; a lone LF stays; Ctrl-Z ends the text.
  EXPECT_EQ(std::string(buf, n), "a\nb\rc\n");
  std::fclose(f);

  // Binary mode returns every byte unchanged, including Ctrl-Z and what follows it.
  f = crt_fopen("C:\\m.txt", "rb");
  ASSERT_NE(f, nullptr);
  n = std::fread(buf, 1, sizeof buf, f);
  EXPECT_EQ(std::string(buf, n), "a\r\nb\rc\n\x1Aignored");
  std::fclose(f);

  // Append and update modes.
  MakeFile("a.txt", "one\r\n");
  f = crt_fopen("C:\\a.txt", "a");
  ASSERT_NE(f, nullptr);
  std::fputs("two\n", f);
  // Append starts at the end: 5 existing bytes plus "two\r\n" make 10.
  EXPECT_EQ(std::ftell(f), 10);
  std::fclose(f);
  EXPECT_EQ(Read("a.txt"), "one\r\ntwo\r\n");
  f = crt_fopen("C:\\a.txt", "r+");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  // A zero seek between a read and a write on an update stream, as C requires, so the write lands
  // right after the first line.
  EXPECT_EQ(std::fseek(f, 0, SEEK_CUR), 0);
  std::fputs("TWO\n", f);
  std::fclose(f);
  EXPECT_EQ(Read("a.txt"), "one\r\nTWO\r\n");
  f = crt_fopen("C:\\w.txt", "w+");
  ASSERT_NE(f, nullptr);
  std::fputs("x\ny\n", f);
  std::rewind(f);
  EXPECT_EQ(std::fgetc(f), 'x');
  EXPECT_EQ(std::fgetc(f), '\n');
  // 'x' plus CR LF puts the position at 3 once the LF is read.
  EXPECT_EQ(std::ftell(f), 3);
  std::fclose(f);
  f = crt_fopen("C:\\b.bin", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x\n", f);
  std::fclose(f);
  // A binary write leaves LF untranslated.
  EXPECT_EQ(Read("b.bin"), "x\n");
}

TEST_F(CrtFilesTest, OpenErrors) {
  MakeFile("ro.txt", "keep");
  // The file is read-only on disk, so every writing mode is refused with EACCES.
  ASSERT_EQ(::chmod(Native("ro.txt").c_str(), 0444), 0);
  MakeDir("dir");
  // A folder opened for reading gives EACCES, a missing folder on the way gives ENOENT like a
  // missing file, and an unknown mode letter gives EINVAL.
  struct Case {
    const char* path;
    const char* mode;
    int err;
  } cases[] = {
      {"C:\\ro.txt", "w", EACCES},   {"C:\\ro.txt", "a", EACCES},   {"C:\\ro.txt", "r+", EACCES},
      {"C:\\none.txt", "r", ENOENT}, {"C:\\no\\x.txt", "w", ENOENT}, {"C:\\dir", "r", EACCES},
      {"C:\\x.txt", "q", EINVAL},
  };
  for (const auto& c : cases) {
    // errno is cleared first, so each case proves that the call set it.
    errno = 0;
    EXPECT_EQ(crt_fopen(c.path, c.mode), nullptr) << c.path << " " << c.mode;
    EXPECT_EQ(errno, c.err) << c.path << " " << c.mode;
  }
  // The refused writes must not have truncated the read-only file.
  EXPECT_EQ(Read("ro.txt"), "keep");
  // A lower-case drive and an upper-case name still open it for reading.
  FILE* f = crt_fopen("c:\\RO.TXT", "r");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
}

TEST_F(CrtFilesTest, PathCalls) {
  MakeFile("a.txt", "A");
  MakeFile("b.txt", "B");
  // An existing target is refused with EACCES and left whole.
  EXPECT_EQ(crt_rename("C:\\a.txt", "C:\\b.txt"), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(Read("b.txt"), "B");
  EXPECT_EQ(crt_rename("C:\\a.txt", "C:\\c.txt"), 0);
  crt_stat_t st{};
  ASSERT_EQ(crt_stat("C:\\C.TXT", &st), 0);
  EXPECT_EQ(st.size, 1);
  EXPECT_TRUE(st.mode & S_IFREG);
  EXPECT_EQ(crt_stat("C:\\none", &st), -1);
  EXPECT_EQ(errno, ENOENT);
  // Mode 6 asks for read and write access, and mode 2 for write alone.
  EXPECT_EQ(crt_access("C:\\c.txt", 6), 0);
  ::chmod(Native("c.txt").c_str(), 0444);
  EXPECT_EQ(crt_access("C:\\c.txt", 2), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(crt_remove("C:\\c.txt"), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(crt_remove("C:\\b.txt"), 0);
  EXPECT_EQ(crt_mkdir("C:\\d"), 0);
  // The same folder name in another case already exists.
  EXPECT_EQ(crt_mkdir("C:\\D"), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(crt_chdir("C:\\d"), 0);
  char buf[MAX_PATH];
  EXPECT_STREQ(crt_getcwd(buf, sizeof buf), "C:\\d");
  // A 3-byte buffer cannot hold "C:\d" and its terminator.
  EXPECT_EQ(crt_getcwd(buf, 3), nullptr);
  EXPECT_EQ(errno, ERANGE);
  // The relative path resolves against the current folder C:\d, with ".." removed.
  char* full = crt_fullpath(nullptr, "x\\..\\y.txt", 0);
  ASSERT_NE(full, nullptr);
  EXPECT_STREQ(full, "C:\\d\\y.txt");
  std::free(full);
  EXPECT_EQ(crt_chdir("C:\\"), 0);
  EXPECT_EQ(crt_rmdir("C:\\d"), 0);
  EXPECT_EQ(crt_rmdir("C:\\d"), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(CrtFilesTest, SplitAndMakePath) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
  } cases[] = {
      {"C:\\表\\a.b.txt", "C:", "\\表\\", "a.b", ".txt"},
      {"C:\\ソ", "C:", "\\", "ソ", ""},  // 0x5C trail byte is no separator
      {"dir/sub\\name", "", "dir/sub\\", "name", ""},
      {"x.dir\\noext", "", "x.dir\\", "noext", ""},
      {"file.", "", "", "file", "."},
      {"", "", "", "", ""},
  };
  // The cases mix double-byte names, both separators, dots inside folder names, a trailing dot and
  // an empty path.
  for (const auto& c : cases) {
    char drive[CRT_MAX_DRIVE], dir[CRT_MAX_DIR], fname[CRT_MAX_FNAME], ext[CRT_MAX_EXT];
    crt_splitpath(c.path, drive, dir, fname, ext);
    EXPECT_STREQ(drive, c.drive) << c.path;
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(fname, c.fname) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
  }
  char out[MAX_PATH];
  // A bare drive letter gets its colon, the extension its dot, and a folder without a trailing
  // separator gets a backslash.
  crt_makepath(out, "C", "\\表", "a", "txt");
  EXPECT_STREQ(out, "C:\\表\\a.txt");
  crt_makepath(out, "C:", "\\ソ", "b", ".x");
  EXPECT_STREQ(out, "C:\\ソ\\b.x");
  // A null drive and extension are left out, and a folder already ending in "/" gets no backslash.
  crt_makepath(out, nullptr, "d/", "c", nullptr);
  EXPECT_STREQ(out, "d/c");
  std::string long_dir(300, 'd');
  crt_makepath(out, "C", long_dir.c_str(), "x", "y");
  // A 300-character folder makes the path too long, so the output is an empty string.
  EXPECT_STREQ(out, "");
}

TEST_F(CrtFilesTest, FindCalls) {
  MakeFile("f/b.txt", "12");
  MakeFile("f/A.TXT");
  crt_finddata_t d{};
  // Matches come in name order without case, so A.TXT comes before b.txt.
  intptr_t h = crt_findfirst("C:\\f\\*.txt", &d);
  ASSERT_NE(h, -1);
  EXPECT_STREQ(d.name, "A.TXT");
  // A regular file reports the archive attribute alone.
  EXPECT_EQ(d.attrib, CRT_A_ARCH);
  ASSERT_EQ(crt_findnext(h, &d), 0);
  EXPECT_STREQ(d.name, "b.txt");
  EXPECT_EQ(d.size, 2u);
  EXPECT_GT(d.time_write, 1400000000);
  // Past the last match the call returns -1 with ENOENT.
  EXPECT_EQ(crt_findnext(h, &d), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(crt_findclose(h), 0);
  EXPECT_EQ(crt_findfirst("C:\\f\\*.none", &d), -1);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
