/*
 * Tests the Windows file calls over a temporary FilesRoot in which drive C is the root and Q its
 * cabinet folder: CreateFile, ReadFile, MoveFileEx, CopyFile, the find calls, GetTempFileName,
 * unnamed files and range copies. They check that names match without case, that refusals come
 * back as the Windows error codes callers test for, and that copies, moves and unnamed files never
 * leave a partial or stray file behind. Helpers list a pattern through the find calls and make
 * files read-only, while UmaskZero and Kernel_ScopedProcessorCount fix process-wide state for a
 * single test. Files are set up with MakeFile and checked on disk with Read, Exists or lstat
 * rather than through the calls under test.
 */
#include "platform/kernel/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/crt.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/owner_only.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/system.h"
#include "platform/kernel/tests/files_fixture.h"

namespace {

// Adds find and chmod helpers to the shared suite root.
class FilesTest : public FilesRoot {
 protected:
  // Collects every name the find calls report for a pattern, in the order given. An unmatched
  // pattern returns an empty list and leaves GetLastError for the caller to check. A listing must
  // end with ERROR_NO_MORE_FILES and a handle that closes.
  std::vector<std::string> FindAll(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATA d;
    HANDLE h = FindFirstFile(pattern.c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(d.cFileName);
    while (FindNextFile(h, &d));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
  }
  // Mode 0444 removes write permission for everyone, which the calls report as
  // FILE_ATTRIBUTE_READONLY.
  void MakeReadOnly(const std::string& rel) { ASSERT_EQ(::chmod(Native(rel).c_str(), 0444), 0); }
};

TEST_F(FilesTest, CreateFileDispositions) {
  MakeFile("old.txt", "old content");
  // Opening that keeps or truncates an existing file still succeeds but reports
  // ERROR_ALREADY_EXISTS. CREATE_ALWAYS empties old.txt, and the case-insensitive match makes
  // OLD.TXT and Old.Txt the same file.
  struct Case {
    const char* name;
    DWORD disposition;
    bool ok;
    DWORD error;
    const char* content_after;  // file content after opening (null: missing)
  } cases[] = {
      {"C:\\old.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, "old content"},
      {"C:\\OLD.TXT", CREATE_NEW, false, ERROR_FILE_EXISTS, "old content"},
      {"C:\\new1.txt", CREATE_NEW, true, ERROR_SUCCESS, ""},
      {"C:\\old.txt", OPEN_EXISTING, true, ERROR_SUCCESS, "old content"},
      {"C:\\none.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"C:\\nodir\\x.txt", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND, nullptr},
      {"C:\\Old.Txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old content"},
      {"C:\\new2.txt", OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
      {"C:\\none.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"C:\\old.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
  };
  for (const auto& c : cases) {
    // 12345 is preset, so a success that set no error would show 12345 instead of ERROR_SUCCESS.
    SetLastError(12345);
    HANDLE h = CreateFile(c.name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, c.disposition,
                          FILE_ATTRIBUTE_NORMAL, 0);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.ok) << c.name << " " << c.disposition;
    EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.disposition;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    // Mapping with PathMust::Exist tells whether the file is on disk afterward, under any case.
    auto native = Kernel_MapPath(c.name, PathMust::Exist);
    if (c.content_after) {
      ASSERT_TRUE(native) << c.name;
      std::ifstream in(*native, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content_after) << c.name;
    } else {
      EXPECT_FALSE(native) << c.name;
    }
  }
  MakeDir("folder");
  // A folder cannot be opened as a file and gives ERROR_ACCESS_DENIED.
  EXPECT_EQ(CreateFile("C:\\folder", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// The calls answer from what the mapping saw of the name (exact, found in
// another case, in a folder found in another case, missing) as they would
// from a look of their own.
TEST_F(FilesTest, CallsAnswerFromWhatTheMappingSawOfTheName) {
  MakeFile("sub/ro.txt", "read only");
  MakeFile("sub/a.txt", "aaa");
  MakeReadOnly("sub/ro.txt");
  // The same read-only file is reached through four spellings of its name and folder, and every
  // call must answer as it does for the exact name.
  for (const char* ro : {"C:\\sub\\ro.txt", "C:\\sub\\RO.TXT", "C:\\SUB\\ro.txt", "C:\\Sub\\Ro.Txt"}) {
    EXPECT_EQ(GetFileAttributes(ro), DWORD{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY}) << ro;
    crt_stat_t st{};
    ASSERT_EQ(crt_stat(ro, &st), 0) << ro;
    // 9 bytes, the length of "read only".
    EXPECT_EQ(st.size, 9) << ro;
    EXPECT_EQ(crt_access(ro, 2), -1) << ro;
    EXPECT_EQ(crt_fopen(ro, "wb"), nullptr) << ro;
    // Without MOVEFILE_REPLACE_EXISTING the existing target stops the move with
    // ERROR_ALREADY_EXISTS. With the flag, the read-only target gives ERROR_ACCESS_DENIED instead.
    EXPECT_FALSE(MoveFileEx("C:\\sub\\a.txt", ro, 0)) << ro;
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << ro;
    EXPECT_FALSE(MoveFileEx("C:\\sub\\a.txt", ro, MOVEFILE_REPLACE_EXISTING)) << ro;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << ro;
    // A copy with fail-if-exists set reports ERROR_FILE_EXISTS, which differs from the move's
    // code.
    EXPECT_FALSE(CopyFile("C:\\sub\\a.txt", ro, TRUE)) << ro;
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS) << ro;
    // OPEN_ALWAYS for writing opens the existing file, so the read-only mode refuses it.
    EXPECT_EQ(CreateFile(ro, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, 0), INVALID_HANDLE_VALUE) << ro;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << ro;
  }
  EXPECT_EQ(GetFileAttributes("C:\\SUB"), DWORD{FILE_ATTRIBUTE_DIRECTORY});
  // A missing file in a folder found without case is ERROR_FILE_NOT_FOUND, not a path error.
  EXPECT_EQ(GetFileAttributes("C:\\SUB\\none.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // Missing targets, reached through a folder found in another case.
  ASSERT_TRUE(CopyFile("C:\\sub\\a.txt", "C:\\SUB\\copy.txt", TRUE));
  // Source and target both reach sub through SUB, and the new names land in sub rather than in a
  // new SUB folder.
  ASSERT_TRUE(MoveFileEx("C:\\SUB\\A.TXT", "C:\\SUB\\moved.txt", 0));
  EXPECT_EQ(Read("sub/moved.txt"), "aaa");
  EXPECT_EQ(Read("sub/copy.txt"), "aaa");
  EXPECT_FALSE(Exists("sub/a.txt"));
  FILE* f = crt_fopen("C:\\SUB\\new.txt", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(Exists("sub/new.txt"));
  HANDLE h = CreateFile("C:\\SUB\\made.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(Exists("sub/made.txt"));
  // CREATE_NEW sees made.txt under the name MADE.TXT.
  EXPECT_EQ(CreateFile("C:\\SUB\\MADE.TXT", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
}

TEST_F(FilesTest, ReadWriteSeekAndSize) {
  HANDLE h = CreateFile("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  // high is preset to 7 to show that GetFileSize writes 0 into it.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);
  // -4 from the end of a 10-byte file puts the pointer at 6.
  EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 4u);
  EXPECT_STREQ(buf, "6789");
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // end of file: success, 0 bytes
  EXPECT_EQ(n, 0u);
  // After the reads the pointer is at 10, so -20 would go below 0.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  LARGE_INTEGER to, pos;
  to.QuadPart = 3;
  ASSERT_TRUE(SetFilePointerEx(h, to, &pos, FILE_BEGIN));
  EXPECT_EQ(pos.QuadPart, 3);
  // Cuts the file at the pointer, which is 3.
  ASSERT_TRUE(SetEndOfFile(h));
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 3);
  // Beyond 4 GB the high part carries (sparse, no space used).
  LONG hi = 1;
  // hi = 1 with a low part of 5 puts the position at 2^32 + 5, and the high part comes back
  // through hi.
  EXPECT_EQ(SetFilePointer(h, 5, &hi, FILE_BEGIN), 5u);
  EXPECT_EQ(hi, 1);
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, &high), 5u);
  EXPECT_EQ(high, 1u);
  FILETIME write_time{};
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &write_time));
  EXPECT_GT(write_time.dwHighDateTime, 0x01D00000u);  // after 2014
  EXPECT_TRUE(FlushFileBuffers(h));
  EXPECT_GE(Kernel_FileDescriptor(h), 0);
  // Handles made by CreateFile carry FD_CLOEXEC, so their descriptors close on exec in child
  // programs.
  EXPECT_EQ(::fcntl(Kernel_FileDescriptor(h), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_TRUE(CloseHandle(h));
  // A closed handle is invalid afterward, and its descriptor reads as -1.
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Kernel_FileDescriptor(h), -1);
}

TEST_F(FilesTest, MoveFileNeverReplaces) {
  MakeFile("a.txt", "A");
  MakeFile("b.txt", "B");
  // MoveFile never replaces, so both files keep their content.
  EXPECT_FALSE(MoveFile("C:\\a.txt", "C:\\b.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(Read("a.txt"), "A");
  EXPECT_EQ(Read("b.txt"), "B");
  EXPECT_FALSE(MoveFile("C:\\a.txt", "C:\\B.TXT"));  // the same name without case
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  // Only MOVEFILE_REPLACE_EXISTING lets a's content take b.txt's place.
  EXPECT_TRUE(MoveFileEx("C:\\a.txt", "C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(Exists("a.txt"));
  EXPECT_EQ(Read("b.txt"), "A");

  MakeDir("sub");
  // Moves across drives: Q is the cabinet folder below the same root.
  EXPECT_TRUE(MoveFile("C:\\b.txt", "Q:\\moved.txt"));
  EXPECT_EQ(Read("cabinet/moved.txt"), "A");
  // A change of case only renames.
  EXPECT_TRUE(MoveFile("Q:\\moved.txt", "Q:\\MOVED.TXT"));
  EXPECT_TRUE(Exists("cabinet/MOVED.TXT"));
  EXPECT_FALSE(Exists("cabinet/moved.txt"));
  // A missing source gives ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(MoveFile("C:\\none", "C:\\x"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// A file made without a name is seen by nobody until it is named, appears
// whole under its name, never takes a name that is there (in any case),
// and is gone with its handle when never named.
TEST_F(FilesTest, AnUnnamedFileAppearsWholeOnlyWhenNamed) {
  MakeDir("spool");
  // Made in an existing folder but with no entry in it yet.
  HANDLE file = Kernel_CreateUnnamedFile("C:\\spool");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "saved", 5, &written, nullptr));
  ASSERT_TRUE(FlushFileBuffers(file));
  // The data flushed so far is under no name.
  EXPECT_EQ(FindAll("C:\\spool\\*").size(), 2u);  // "." and ".." alone
  MakeFile("spool/taken.ctl", "old");
  // An existing name, matched in any case, is refused, and its content is left as it was.
  EXPECT_FALSE(Kernel_NameUnnamedFile(file, "C:\\spool\\TAKEN.CTL"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(Read("spool/taken.ctl"), "old");
  // Naming happens while the handle is still open, and the data written before appears under the
  // new name.
  ASSERT_TRUE(Kernel_NameUnnamedFile(file, "C:\\spool\\1.CTL"));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(Read("spool/1.CTL"), "saved");
  // The name lookup knows the new name at once.
  EXPECT_NE(GetFileAttributes("C:\\spool\\1.ctl"), INVALID_FILE_ATTRIBUTES);

  HANDLE dropped = Kernel_CreateUnnamedFile("C:\\spool");
  ASSERT_NE(dropped, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(dropped));
  // The dropped file left nothing behind: ".", "..", 1.CTL and taken.ctl make 4.
  EXPECT_EQ(FindAll("C:\\spool\\*").size(), 4u);
  // A missing folder gives ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(Kernel_CreateUnnamedFile("C:\\none"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// Deleting and moving act on the name itself: a link goes or moves as a
// link (a dangling one too), never what it points to; a name in another
// case is found; folders and missing names are refused with their errors.
TEST_F(FilesTest, DeleteAndMoveActOnTheNameItself) {
  MakeFile("target.txt", "T");
  MakeFile("sub/other.txt", "O");
  // Links with absolute native targets to a file, to a missing file and to a folder, made both in
  // the root and in sub.
  ASSERT_EQ(::symlink(Native("target.txt").c_str(), Native("link.txt").c_str()), 0);
  ASSERT_EQ(::symlink(Native("target.txt").c_str(), Native("sub/link2.txt").c_str()), 0);
  ASSERT_EQ(::symlink(Native("gone.txt").c_str(), Native("dangling.txt").c_str()), 0);
  ASSERT_EQ(::symlink(Native("gone.txt").c_str(), Native("sub/dangling2.txt").c_str()), 0);
  ASSERT_EQ(::symlink(Native("sub").c_str(), Native("folderlink").c_str()), 0);

  // Each delete removes the link name. A link to a folder counts as a name, not as a folder.
  EXPECT_TRUE(DeleteFile("C:\\link.txt"));
  EXPECT_TRUE(DeleteFile("C:\\DANGLING.TXT"));
  EXPECT_TRUE(DeleteFile("C:\\folderlink"));
  EXPECT_TRUE(DeleteFile("C:\\SUB\\Other.Txt"));
  EXPECT_FALSE(Exists("link.txt"));
  EXPECT_FALSE(Exists("dangling.txt"));
  EXPECT_FALSE(Exists("folderlink"));
  EXPECT_FALSE(Exists("sub/other.txt"));
  // The target outlives the link deleted to it.
  EXPECT_EQ(Read("target.txt"), "T");

  // Moves by names in another case, and the moved entries stay links, the dangling one included.
  EXPECT_TRUE(MoveFileEx("C:\\sub\\LINK2.txt", "C:\\moved.txt", 0));
  EXPECT_TRUE(MoveFileEx("C:\\Sub\\dangling2.txt", "C:\\moved2.txt", MOVEFILE_REPLACE_EXISTING));
  struct stat st {};
  ASSERT_EQ(::lstat(Native("moved.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat(Native("moved2.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_FALSE(Exists("sub/link2.txt"));
  // Reading through the moved link still reaches target.txt.
  EXPECT_EQ(Read("moved.txt"), "T");

  // A folder gives ERROR_ACCESS_DENIED, a missing name gives ERROR_FILE_NOT_FOUND, and a missing
  // folder or a file used as a folder gives ERROR_PATH_NOT_FOUND.
  const struct {
    const char* name;
    DWORD error;
  } refused[] = {
      {"C:\\sub", ERROR_ACCESS_DENIED},
      {"C:\\none.txt", ERROR_FILE_NOT_FOUND},
      {"C:\\nodir\\x.txt", ERROR_PATH_NOT_FOUND},
      {"C:\\target.txt\\x.txt", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(DeleteFile(r.name)) << r.name;
    EXPECT_EQ(GetLastError(), r.error) << r.name;
    if (r.error == ERROR_ACCESS_DENIED) continue;  // a folder moves
    EXPECT_FALSE(MoveFileEx(r.name, "C:\\x.txt", 0)) << r.name;
    EXPECT_EQ(GetLastError(), r.error) << r.name;
  }
  // The refused folder is still there.
  EXPECT_TRUE(Exists("sub"));
}

TEST_F(FilesTest, ReadOnlyFilesAreNeitherOverwrittenNorDeleted) {
  MakeFile("src.txt", "new");
  MakeFile("ro.txt", "keep");
  MakeReadOnly("ro.txt");
  EXPECT_EQ(GetFileAttributes("C:\\ro.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  // Copying over the file, deleting it, opening it for writing, CREATE_ALWAYS and a replacing move
  // are each refused with ERROR_ACCESS_DENIED.
  EXPECT_FALSE(CopyFile("C:\\src.txt", "C:\\ro.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFile("C:\\ro.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(CreateFile("C:\\ro.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(CreateFile("C:\\ro.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(MoveFileEx("C:\\src.txt", "C:\\ro.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Read("ro.txt"), "keep");
  // Opening for reading alone still works.
  HANDLE h = CreateFile("C:\\ro.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);

  // FILE_ATTRIBUTE_NORMAL clears read-only, after which the delete succeeds.
  EXPECT_TRUE(SetFileAttributes("C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributes("C:\\ro.txt"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_TRUE(DeleteFile("C:\\ro.txt"));
  EXPECT_FALSE(Exists("ro.txt"));
  // HIDDEN is not kept: only READONLY and ARCHIVE come back.
  EXPECT_TRUE(SetFileAttributes("C:\\src.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributes("C:\\src.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  MakeDir("dir");
  EXPECT_EQ(GetFileAttributes("C:\\DIR"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes("C:\\none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, CopyFileReplacesWholeOrNotAtAll) {
  MakeFile("src.txt", std::string(200000, 's'));
  MakeFile("dst.txt", "old");
  // With fail-if-exists and an existing target, the old content stays.
  EXPECT_FALSE(CopyFile("C:\\src.txt", "C:\\dst.txt", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(Read("dst.txt"), "old");
  // DST.TXT is matched to dst.txt without case, so the copy replaces it rather than making a
  // second file.
  EXPECT_TRUE(CopyFile("C:\\src.txt", "C:\\DST.TXT", FALSE));
  EXPECT_EQ(Read("dst.txt"), std::string(200000, 's'));
  // A missing source leaves the earlier copy untouched.
  EXPECT_FALSE(CopyFile("C:\\none.txt", "C:\\dst.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Read("dst.txt"), std::string(200000, 's'));
  EXPECT_FALSE(CopyFile("C:\\src.txt", "C:\\nodir\\x.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // No temporary names are left beside the target.
  EXPECT_EQ(FindAll("C:\\*"), (std::vector<std::string>{"cabinet", "dst.txt", "src.txt", "vek.conf"}));
}

// A copy that fails after part of the data is written (here the file-size
// limit stops the writes halfway) leaves the old target whole and no part
// of the new one anywhere, and says that the file grew too large.
TEST_F(FilesTest, CopyFileFailingMidwayLeavesNoTruncatedTarget) {
  MakeFile("big.bin", std::string(256 * 1024, 'b'));
  MakeFile("dst.bin", "old");
  // Lowers the soft file-size limit to 100 KiB for a 256 KiB copy, and ignores SIGXFSZ so an
  // oversized write fails with EFBIG instead of ending the process.
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  small.rlim_cur = 100 * 1024;
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  BOOL replaced = CopyFile("C:\\big.bin", "C:\\dst.bin", FALSE);
  // Each error is saved at once, before the limit and handler are restored.
  const DWORD replaced_error = GetLastError();
  BOOL created = CopyFile("C:\\big.bin", "C:\\new.bin", TRUE);
  const DWORD created_error = GetLastError();
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(replaced);
  EXPECT_FALSE(created);
  EXPECT_EQ(replaced_error, ERROR_FILE_TOO_LARGE);
  EXPECT_EQ(created_error, ERROR_FILE_TOO_LARGE);
  // dst.bin keeps its old bytes, and the listing shows no new.bin and no temporary name.
  EXPECT_EQ(Read("dst.bin"), "old");
  EXPECT_EQ(FindAll("C:\\*"), (std::vector<std::string>{"big.bin", "cabinet", "dst.bin", "vek.conf"}));
}

// A second name outlives the first; it never replaces a file, names a
// folder or a missing file.
TEST_F(FilesTest, CreateHardLinkGivesASecondName) {
  MakeFile("first.001", "document");
  MakeFile("taken.pdf", "other");
  MakeDir("Folder");
  // Both names are given in another case. The second name keeps the data after the first is
  // deleted.
  ASSERT_TRUE(CreateHardLink("C:\\second.PDF", "C:\\FIRST.001", nullptr));
  EXPECT_TRUE(DeleteFile("C:\\first.001"));
  EXPECT_EQ(Read("second.PDF"), "document");
  // An existing target, matched in another case, gives ERROR_ALREADY_EXISTS and keeps its content.
  EXPECT_FALSE(CreateHardLink("C:\\TAKEN.PDF", "C:\\second.PDF", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(Read("taken.pdf"), "other");
  // A folder cannot get a second name.
  EXPECT_FALSE(CreateHardLink("C:\\f2", "C:\\Folder", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CreateHardLink("C:\\x.pdf", "C:\\none.001", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, Folders) {
  EXPECT_TRUE(CreateDirectory("C:\\New", nullptr));
  // The same name in another case already exists.
  EXPECT_FALSE(CreateDirectory("C:\\new", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // A missing parent is not created, so the call gives ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(CreateDirectory("C:\\a\\b", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  MakeFile("New/f.txt");
  // A folder with a file in it gives ERROR_DIR_NOT_EMPTY.
  EXPECT_FALSE(RemoveDirectory("C:\\NEW"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(DeleteFile("C:\\new\\F.TXT"));
  EXPECT_TRUE(RemoveDirectory("C:\\NEW"));
  EXPECT_FALSE(Exists("New"));
}

TEST_F(FilesTest, FullPathsAndTheCurrentFolder) {
  MakeDir("work/sub");
  char buf[MAX_PATH];
  char* part = nullptr;
  // ".." is removed, and "C:\x\y.txt" is 10 characters: the count leaves out the terminator, and
  // part points at the file name.
  DWORD n = GetFullPathName("C:\\work\\..\\x\\y.txt", sizeof buf, buf, &part);
  EXPECT_EQ(std::string(buf), "C:\\x\\y.txt");
  EXPECT_EQ(n, 10u);
  ASSERT_NE(part, nullptr);
  EXPECT_STREQ(part, "y.txt");
  // When the buffer is too small, the call returns the size needed including the terminator, 11.
  EXPECT_EQ(GetFullPathName("C:\\x\\y.txt", 5, buf, nullptr), 11u);  // the size needed
  // The current folder comes back in its on-disk case, "C:\work", whatever case was asked for.
  EXPECT_TRUE(SetCurrentDirectory("c:\\WORK"));
  EXPECT_GT(GetCurrentDirectory(sizeof buf, buf), 0u);
  EXPECT_STREQ(buf, "C:\\work");
  GetFullPathName("sub\\z", sizeof buf, buf, nullptr);
  EXPECT_STREQ(buf, "C:\\work\\sub\\z");
  EXPECT_FALSE(SetCurrentDirectory("C:\\none"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  GetFullPathName("Q:\\2", sizeof buf, buf, nullptr);
  EXPECT_STREQ(buf, "Q:\\2");
  // A path into the cabinet folder through C comes back in its Q form.
  GetFullPathName("C:\\cabinet\\2", sizeof buf, buf, nullptr);
  EXPECT_STREQ(buf, "Q:\\2");

  n = GetModuleFileName(0, buf, sizeof buf);
  ASSERT_GT(n, 0u);
  EXPECT_NE(std::string(buf).find("kernel_tests"), std::string::npos);
  // The short name is the name itself, 7 characters long.
  EXPECT_EQ(GetShortPathName("C:\\work", buf, sizeof buf), 7u);
  EXPECT_STREQ(buf, "C:\\work");
  DWORD spc = 0, bps = 0, free_c = 0, total_c = 0;
  EXPECT_TRUE(GetDiskFreeSpace("C:\\", &spc, &bps, &free_c, &total_c));
  EXPECT_GT(total_c, 0u);
  ULARGE_INTEGER avail, total, total_free;
  EXPECT_TRUE(GetDiskFreeSpaceEx("C:\\work", &avail, &total, &total_free));
  EXPECT_GT(total.QuadPart, 0u);
}

TEST_F(FilesTest, FindFirstFileWildcardsOrderAndDots) {
  for (const char* n : {"b.TXT", "A.txt", "c.dat", "ab", "a1.txt"}) MakeFile(std::string("list/") + n);
  MakeFile("list/\xF0\x9F\x98\x80.txt");  // no CP932 form: not listed
  MakeFile(U8(u8"list/表.txt"));
  MakeDir("list/Sub");
  // Names come in order without case, with 表.txt after the others.
  EXPECT_EQ(FindAll("C:\\list\\*.txt"), (std::vector<std::string>{"A.txt", "a1.txt", "b.TXT", "表.txt"}));
  // "?" is one character, double-byte ones too.
  EXPECT_EQ(FindAll("c:\\LIST\\?.TXT"), (std::vector<std::string>{"A.txt", "b.TXT", "表.txt"}));
  // "*.*" also matches names with no dot, and "." and "..".
  EXPECT_EQ(FindAll("C:\\list\\*.*"), (std::vector<std::string>{".", "..", "A.txt", "a1.txt", "ab", "b.TXT",
                                                                  "c.dat", "Sub", "表.txt"}));
  EXPECT_EQ(FindAll("C:\\list\\ab.*"), (std::vector<std::string>{"ab"}));
  // A name without wildcards is found in its on-disk case.
  EXPECT_EQ(FindAll("C:\\list\\SUB"), (std::vector<std::string>{"Sub"}));
  // A drive's own folder lists no "." and "..".
  EXPECT_EQ(FindAll("Q:\\*"), std::vector<std::string>{});
  // An empty listing leaves ERROR_FILE_NOT_FOUND, not ERROR_NO_MORE_FILES.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // C's own folder lists no "." or ".." either.
  EXPECT_EQ(FindAll("C:\\*"), (std::vector<std::string>{"cabinet", "list", "vek.conf"}));

  WIN32_FIND_DATA d;
  // A missing folder in the pattern gives ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(FindFirstFile("C:\\none\\*", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  HANDLE h = FindFirstFile("C:\\list\\Sub", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  h = FindFirstFile("C:\\list\\c.dat", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(d.nFileSizeLow, 1u);
  EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_TRUE(FindClose(h));
  // A second FindClose on the same handle fails.
  EXPECT_FALSE(FindClose(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, TempNamesAndTempPath) {
  char name[MAX_PATH];
  // Only the first three prefix characters, ABC, are used, followed by four hex digits and .TMP.
  UINT n = GetTempFileName("C:\\", "ABCD", 0, name);
  ASSERT_NE(n, 0u);
  char expected[MAX_PATH];
  std::snprintf(expected, sizeof expected, "C:\\ABC%04X.TMP", n);
  EXPECT_STREQ(name, expected);
  // expected + 3 skips "C:\" to give the name below the root.
  EXPECT_TRUE(Exists(std::string(expected + 3)));
  // A nonzero number is used as given and creates no file.
  EXPECT_EQ(GetTempFileName("C:\\", "x", 0x12, name), 0x12u);
  EXPECT_STREQ(name, "C:\\x0012.TMP");
  EXPECT_FALSE(Exists("x0012.TMP"));
  EXPECT_EQ(GetTempFileName("C:\\none", "x", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  char path[MAX_PATH];
  // "C:\tmp\system\" is 14 characters. With a 3-byte buffer the call returns 15, the size
  // including the terminator.
  EXPECT_EQ(GetTempPath(sizeof path, path), 14u);
  EXPECT_STREQ(path, "C:\\tmp\\system\\");
  EXPECT_TRUE(Exists("tmp/system"));
  EXPECT_EQ(GetTempPath(3, path), 15u);
  ::unsetenv("VEK_ROOT");
  // With no root set, TMPDIR is used in its native form with a backslash appended.
  Kernel_ConfigReload();
  ::setenv("TMPDIR", root_.c_str(), 1);
  GetTempPath(sizeof path, path);
  EXPECT_EQ(std::string(path), root_ + "\\");
  ::unsetenv("TMPDIR");
  GetTempPath(sizeof path, path);
  // Without TMPDIR the folder is /tmp.
  EXPECT_STREQ(path, "/tmp\\");
}

TEST_F(FilesTest, TempNamesAreUniqueAcrossProcesses) {
  MakeDir("t");
  constexpr int kPerChild = 2000;
  pid_t children[2];
  // Two forked children each take 2000 names in one folder at the same time.
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      std::ofstream out(Native("names" + std::to_string(c)));
      char name[MAX_PATH];
      for (int i = 0; i < kPerChild; ++i) {
        // Children leave through _exit so they never return into the test framework, and status 2
        // marks a failed call.
        if (GetTempFileName("C:\\t", "VK", 0, name) == 0) ::_exit(2);
        out << name << "\n";
      }
      out.close();
      ::_exit(0);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> names;
  for (int c = 0; c < 2; ++c) {
    std::ifstream in(Native("names" + std::to_string(c)));
    for (std::string line; std::getline(in, line);) names.insert(line);
  }
  // 4000 distinct names and 4000 files show that no name was handed out twice.
  EXPECT_EQ(names.size(), 2u * kPerChild);
  std::error_code ec;
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(Native("t"), ec)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u * kPerChild);
}

}  // namespace

namespace {

// Sets the umask to 0 for its lifetime and then restores the old one, so the modes seen are the
// ones the calls chose.
class UmaskZero {
 public:
  UmaskZero() : old_(::umask(0)) {}
  ~UmaskZero() { ::umask(old_); }

 private:
  mode_t old_;
};

// Returns the permission bits, or 07777 when stat fails so that no expected mode can match.
mode_t ModeOf(const std::string& native) {
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

}  // namespace

// Whatever the umask, what any call makes in an owner-only folder of the
// root is its owner's alone; in an open folder, or outside the root, the
// umask decides.
TEST_F(FilesTest, WhatIsMadeInAnOwnerOnlyFolderIsTheOwnersAlone) {
  // With umask 0, any mode narrower than the requested one can come only from the call itself.
  UmaskZero umask_zero;
  MakeFile("source.txt", "s");
  ASSERT_EQ(::chmod(Native("source.txt").c_str(), 0644), 0);
  struct Maker {
    const char* what;
    // folder: Windows form, with a trailing "\"; the name it made, or empty
    std::function<std::string(const std::string& folder)> make;
    mode_t open_mode;
  };
  // Each maker creates one entry in the given folder and returns its name, together with the mode
  // that entry gets in an open folder.
  const std::vector<Maker> makers = {
      {"CreateFile",
       [](const std::string& f) {
         HANDLE h = CreateFile((f + "a.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
         return h != INVALID_HANDLE_VALUE && CloseHandle(h) ? "a.bin" : "";
       },
       0666},
      {"crt_fopen",
       [](const std::string& f) {
         FILE* file = crt_fopen((f + "b.bin").c_str(), "wb");
         return file && std::fclose(file) == 0 ? "b.bin" : "";
       },
       0666},
      {"CopyFile",
       [](const std::string& f) { return CopyFile("C:\\source.txt", (f + "c.txt").c_str(), TRUE) ? "c.txt" : ""; },
       0644},
      {"CreateDirectory",
       [](const std::string& f) { return CreateDirectory((f + "d").c_str(), nullptr) ? "d" : ""; }, 0777},
      {"GetTempFileName",
       [](const std::string& f) {
         char name[MAX_PATH];
         // The name after the last backslash.
         return GetTempFileName(f.c_str(), "T", 0, name) ? std::string(std::strrchr(name, '\\') + 1) : "";
       },
       0666},
      {"WritePrivateProfileString",
       [](const std::string& f) { return WritePrivateProfileString("s", "k", "v", (f + "e.ini").c_str()) ? "e.ini" : ""; },
       0666},
  };
  // spool is owner-only at 0700, and open is 0777.
  ASSERT_EQ(::mkdir(Native("spool").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(Native("open").c_str(), 0777), 0);
  for (const Maker& m : makers) {
    std::string name = m.make("C:\\spool\\");
    ASSERT_FALSE(name.empty()) << m.what;
    // In spool only the owner's bits stay, so 0666 becomes 0600 and 0777 becomes 0700.
    EXPECT_EQ(ModeOf(Native("spool/" + name)), m.open_mode & 0700) << m.what;
    name = m.make("C:\\open\\");
    ASSERT_FALSE(name.empty()) << m.what;
    // In the open folder the requested mode stays whole.
    EXPECT_EQ(ModeOf(Native("open/" + name)), m.open_mode) << m.what;
  }
  // Outside the root an owner-only folder (a home folder, say) leaves the
  // mode to the umask.
  char outside[] = "/tmp/vek-outside-XXXXXX";
  ASSERT_NE(::mkdtemp(outside), nullptr);
  HANDLE h = CreateFile((std::string(outside) + "/f").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // mkdtemp makes a 0700 folder, yet outside the root the file keeps 0666 under umask 0.
  EXPECT_EQ(ModeOf(std::string(outside) + "/f"), 0666u);
  std::filesystem::remove_all(outside);

  // A folder an older umask left open is closed to others; its owner keeps
  // what he had.
  ASSERT_EQ(::chmod(Native("open").c_str(), 0751), 0);
  // 0751 becomes 0700: group and others lose everything, and the owner keeps the bits it had.
  EXPECT_TRUE(Kernel_KeepFolderToOwner("C:\\open"));
  EXPECT_EQ(ModeOf(Native("open")), 0700u);
  // A missing name and a plain file are both refused.
  EXPECT_FALSE(Kernel_KeepFolderToOwner("C:\\none"));
  EXPECT_FALSE(Kernel_KeepFolderToOwner("C:\\source.txt"));
}

// Spans of megabytes go in parts on several threads, small ones in one
// kernel copy: either way every byte lands once, at its place, and the
// bytes around the span stay as they were.
TEST_F(FilesTest, FileRangesCopyByteForByteWhetherInPartsOrWhole) {
  struct Case {
    DWORD cpus;
    uint64_t from, to, count;
  };
  const Case cases[] = {
      {4, 54, 4096 + 7, (9ull << 20) + 123},  // parted, nothing page aligned
      {3, 0, 0, 16ull << 20},                 // parted, the last part shorter
      {1, 54, 3, (9ull << 20) + 123},         // one processor: one kernel copy
      {4, 1000, 10, 5000},                    // small: one kernel copy
  };
  std::string source(static_cast<size_t>((16ull << 20) + 8192), '\0');
  // The pattern differs byte to byte and shifts every 4096 bytes, so a misplaced part would show.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>((i * 131) ^ (i >> 12));
  MakeFile("source.bin", source);
  for (const Case& c : cases) {
    // The target is filled with one byte value and reaches 4096 bytes past the span, so bytes on
    // either side can be checked.
    const std::string before(static_cast<size_t>(c.to + c.count + 4096), '\x5A');
    MakeFile("target.bin", before);
    // Fixes the processor count the copy sees, for this case only.
    Kernel_ScopedProcessorCount cpus(c.cpus);
    HANDLE in = CreateFile("C:\\source.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
    HANDLE out = CreateFile("C:\\target.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Kernel_CopyFileRange(in, c.from, out, c.to, c.count)) << c.cpus << " " << c.count;
    CloseHandle(in);
    CloseHandle(out);
    std::string expected = before;
    // Expected result: the count bytes taken at from in the source, placed at to in the old
    // target.
    expected.replace(static_cast<size_t>(c.to), static_cast<size_t>(c.count), source, static_cast<size_t>(c.from),
                     static_cast<size_t>(c.count));
    std::ifstream got(Native("target.bin"), std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(got), {}) == expected) << c.cpus << " " << c.count;
  }
}

// A source that ends inside the span fails in parts as it does whole, and
// never as "cannot copy this way": the target has been written in part.
// Overlapping spans of one file stay with the kernel, which refuses them
// before anything moves.
TEST_F(FilesTest, FileRangeCopyFailuresSayWhatHappened) {
  // Four processors, as in the parted cases above.
  Kernel_ScopedProcessorCount cpus(4);
  MakeFile("short.bin", std::string(10u << 20, 'a'));
  MakeFile("target.bin", std::string(12u << 20, 'b'));
  HANDLE in = CreateFile("C:\\short.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  HANDLE out = CreateFile("C:\\target.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(in, INVALID_HANDLE_VALUE);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  SetLastError(0);
  // The source holds 10 MiB of a 12 MiB span.
  EXPECT_FALSE(Kernel_CopyFileRange(in, 0, out, 0, 12u << 20));
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_NE(GetLastError(), 0u);

  SetLastError(0);
  // On one handle, the spans from 0 and from 1 MiB, each 9 MiB long, overlap.
  EXPECT_FALSE(Kernel_CopyFileRange(in, 0, in, 1u << 20, 9u << 20));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  CloseHandle(in);
  CloseHandle(out);
  // The source is unchanged after the refused overlapping copy.
  std::ifstream got(Native("short.bin"), std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(got), {}) == std::string(10u << 20, 'a'));
}
