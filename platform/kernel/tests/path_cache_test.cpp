// The name lookup keeps folder listings between calls: whatever changes a
// folder, by this process or another, a later lookup must see it.
#include "platform/kernel/path_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/tests/files_fixture.h"

namespace {

// Names with few letters are answered by probing their case variants, names
// with many from a listing of the folder: every case runs both ways.
struct NameKind {
  const char* what;
  const char* lower;  // on disk
  const char* upper;  // asked for
};
const NameKind kKinds[] = {
    {"probed", "a1.b", "A1.B"},
    {"listed", "report-listing.txt", "REPORT-LISTING.TXT"},
};

// Every case with the kernel's change notification and as on a system
// without it.
class PathCacheTest : public FilesRoot, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    FilesRoot::SetUp();
    Kernel_PathCacheClear();
    Kernel_PathCacheSetWatching(GetParam());
  }
  void TearDown() override {
    Kernel_PathCacheSetWatching(true);
    FilesRoot::TearDown();
  }
  static std::optional<std::string> Find(const std::string& windows) {
    return Kernel_MapPath(windows, PathMust::Exist);
  }
  // Lets a folder's time stamps grow older than the margin under which a
  // listing is not trusted, so that the listing read next is kept.
  static void Settle() { ::usleep(80 * 1000); }
  // Another process makes a file.
  void ForeignCreate(const std::string& rel) const {
    const std::string path = Native(rel);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
      ::_exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path;
  }
};

TEST_P(PathCacheTest, AFileMadeByAnotherProcessAfterALookupIsFound) {
  for (const auto& kind : kKinds) {
    for (bool settled : {true, false}) {
      SCOPED_TRACE(std::string(kind.what) + (settled ? " settled" : " busy"));
      const std::string dir = std::string(kind.what) + (settled ? "S" : "B");
      for (int i = 0; i < 40; ++i) MakeFile(dir + "/other" + std::to_string(i) + ".dat");
      if (settled) Settle();
      const std::string asked = "C:\\" + dir + "\\" + kind.upper;
      EXPECT_EQ(Find(asked), std::nullopt);
      EXPECT_EQ(Find(asked), std::nullopt);  // a kept listing answers the same
      ForeignCreate(dir + "/" + kind.lower);
      EXPECT_EQ(Find(asked), Native(dir + "/" + kind.lower));
    }
  }
  // The folder read whole answered its second lookup by itself.
  EXPECT_GE(Kernel_PathCacheStats().listing_hits, 1u);
}

TEST_P(PathCacheTest, AChildLookingUpNamesLeavesTheParentsListingsWhole) {
  MakeFile("Shared/report-one.txt");
  Settle();
  ASSERT_EQ(Find("C:\\SHARED\\REPORT-ONE.TXT"), Native("Shared/report-one.txt"));
  // The child looks up names in the same folder after changing it; the
  // parent then still sees the change.
  const std::string made = Native("Shared/report-two.txt");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = ::open(made.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
    bool ok = fd >= 0 && Find("C:\\SHARED\\REPORT-TWO.TXT") == made &&
              Find("C:\\SHARED\\REPORT-ONE.TXT") == Native("Shared/report-one.txt");
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Find("C:\\SHARED\\REPORT-TWO.TXT"), made);
}

TEST_P(PathCacheTest, TwoNamesExchangedAreBothStillThere) {
  MakeFile("Swap/report-left.txt", "left");
  MakeFile("Swap/report-right.txt", "right");
  Settle();
  ASSERT_EQ(Find("C:\\SWAP\\REPORT-LEFT.TXT"), Native("Swap/report-left.txt"));
  ASSERT_EQ(::renameat2(AT_FDCWD, Native("Swap/report-left.txt").c_str(), AT_FDCWD,
                        Native("Swap/report-right.txt").c_str(), RENAME_EXCHANGE), 0);
  EXPECT_EQ(Find("C:\\SWAP\\REPORT-LEFT.TXT"), Native("Swap/report-left.txt"));
  EXPECT_EQ(Find("C:\\SWAP\\REPORT-RIGHT.TXT"), Native("Swap/report-right.txt"));
  EXPECT_EQ(Read("Swap/report-left.txt"), "right");
}

TEST_P(PathCacheTest, DeletedAndRenamedFilesAreGoneUnderTheirOldNames) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.what);
    const std::string dir = kind.what;
    const std::string asked = "C:\\" + dir + "\\" + kind.upper;
    const std::string moved = "C:\\" + dir + "\\MOVED-" + kind.upper;
    // Deleted by another process, then through the kernel.
    MakeFile(dir + "/" + kind.lower);
    Settle();
    ASSERT_EQ(Find(asked), Native(dir + "/" + kind.lower));
    ASSERT_EQ(::unlink(Native(dir + "/" + kind.lower).c_str()), 0);
    EXPECT_EQ(Find(asked), std::nullopt);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    MakeFile(dir + "/" + kind.lower);
    Settle();
    ASSERT_EQ(Find(asked), Native(dir + "/" + kind.lower));
    ASSERT_TRUE(DeleteFile(asked.c_str()));
    EXPECT_EQ(Find(asked), std::nullopt);
    // Renamed natively, then through the kernel.
    MakeFile(dir + "/" + kind.lower);
    Settle();
    ASSERT_EQ(Find(asked), Native(dir + "/" + kind.lower));
    ASSERT_EQ(::rename(Native(dir + "/" + kind.lower).c_str(), Native(dir + "/moved-" + kind.lower).c_str()), 0);
    EXPECT_EQ(Find(asked), std::nullopt);
    EXPECT_EQ(Find(moved), Native(dir + "/moved-" + kind.lower));
    Settle();
    ASSERT_EQ(Find(moved), Native(dir + "/moved-" + kind.lower));
    ASSERT_TRUE(MoveFile(moved.c_str(), asked.c_str()));
    EXPECT_EQ(Find(moved), std::nullopt);
    EXPECT_EQ(Find(asked), Native(dir + "/" + kind.upper));  // the name as the move gave it
  }
}

// Several changes of the same names between two lookups reach the listing
// together: each name ends as the folder holds it, whatever came before.
TEST_P(PathCacheTest, ChangesOfOneNameBetweenLookupsEndAsTheFolderHoldsIt) {
  struct Case {
    const char* what;
    std::function<void(const std::string& a, const std::string& b)> change;
    bool a_there, b_there;
  };
  const Case cases[] = {
      {"deleted and made again", [](auto& a, auto&) { ::unlink(a.c_str()); ::close(::creat(a.c_str(), 0644)); },
       true, false},
      {"made and deleted", [](auto&, auto& b) { ::close(::creat(b.c_str(), 0644)); ::unlink(b.c_str()); }, true,
       false},
      {"renamed away and back", [](auto& a, auto& b) { ::rename(a.c_str(), b.c_str()); ::rename(b.c_str(), a.c_str()); },
       true, false},
      {"made, then renamed over the other",
       [](auto& a, auto& b) { ::close(::creat(b.c_str(), 0644)); ::rename(b.c_str(), a.c_str()); }, true, false},
      {"renamed over a name made meanwhile",
       [](auto& a, auto& b) { ::close(::creat(b.c_str(), 0644)); ::rename(a.c_str(), b.c_str()); }, false, true},
  };
  for (const auto& kind : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.what) + ": " + c.what);
      const std::string dir = std::string("Batch-") + kind.what;
      std::filesystem::remove_all(Native(dir));
      MakeFile(dir + "/" + kind.lower);
      Settle();
      const std::string a = "C:\\" + dir + "\\" + kind.upper, b = "C:\\" + dir + "\\OTHER-" + kind.upper;
      ASSERT_EQ(Find(a), Native(dir + "/" + kind.lower));
      ASSERT_EQ(Find(b), std::nullopt);
      c.change(Native(dir + "/" + kind.lower), Native(dir + "/other-" + kind.lower));
      EXPECT_EQ(Find(a), c.a_there ? std::optional(Native(dir + "/" + kind.lower)) : std::nullopt);
      EXPECT_EQ(Find(b), c.b_there ? std::optional(Native(dir + "/other-" + kind.lower)) : std::nullopt);
    }
  }
}

TEST_P(PathCacheTest, TheExactNameWinsThenTheFirstInByteOrder) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.what);
    const std::string dir = kind.what;
    std::string mixed = kind.lower;
    mixed[0] = static_cast<char>(mixed[0] & ~0x20);  // "A1.b"-like: between upper and lower
    MakeFile(dir + "/" + kind.lower);
    Settle();
    const std::string asked = "C:\\" + dir + "\\" + kind.upper;
    EXPECT_EQ(Find(asked), Native(dir + "/" + kind.lower));
    MakeFile(dir + "/" + mixed);  // sorts before the lower-case name
    EXPECT_EQ(Find(asked), Native(dir + "/" + mixed));
    Settle();
    EXPECT_EQ(Find(asked), Native(dir + "/" + mixed));
    MakeFile(dir + "/" + kind.upper);
    EXPECT_EQ(Find(asked), Native(dir + "/" + kind.upper));
    EXPECT_EQ(Find("C:\\" + dir + "\\" + kind.lower), Native(dir + "/" + kind.lower));
  }
}

TEST_P(PathCacheTest, AFolderReplacedUnderItsNameIsReadAnew) {
  MakeFile("Sub/report-first.txt");
  MakeFile("Prepared/report-second.txt");  // made before the lookup, so older
  Settle();
  EXPECT_EQ(Find("C:\\SUB\\REPORT-FIRST.TXT"), Native("Sub/report-first.txt"));
  EXPECT_EQ(Find("C:\\SUB\\REPORT-SECOND.TXT"), std::nullopt);
  // Another folder with older stamps renamed into its place.
  std::filesystem::remove_all(Native("Sub"));
  ASSERT_EQ(::rename(Native("Prepared").c_str(), Native("Sub").c_str()), 0);
  EXPECT_EQ(Find("C:\\SUB\\REPORT-FIRST.TXT"), std::nullopt);
  EXPECT_EQ(Find("C:\\SUB\\REPORT-SECOND.TXT"), Native("Sub/report-second.txt"));
  // A new folder of the same name (perhaps with the same inode number), and a
  // folder whose modification time was put back after a change: its change
  // time still tells.
  Settle();
  EXPECT_EQ(Find("C:\\SUB\\REPORT-SECOND.TXT"), Native("Sub/report-second.txt"));
  std::filesystem::remove_all(Native("Sub"));
  MakeFile("Sub/report-third.txt");
  EXPECT_EQ(Find("C:\\SUB\\REPORT-SECOND.TXT"), std::nullopt);
  EXPECT_EQ(Find("C:\\SUB\\REPORT-THIRD.TXT"), Native("Sub/report-third.txt"));
  Settle();
  struct stat before {};
  ASSERT_EQ(::stat(Native("Sub").c_str(), &before), 0);
  EXPECT_EQ(Find("C:\\SUB\\REPORT-FOURTH.TXT"), std::nullopt);
  MakeFile("Sub/report-fourth.txt");
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, Native("Sub").c_str(), times, 0), 0);
  EXPECT_EQ(Find("C:\\SUB\\REPORT-FOURTH.TXT"), Native("Sub/report-fourth.txt"));
}

TEST_P(PathCacheTest, ChangesThroughTheKernelDropTheFoldersListing) {
  // A watched listing follows the change itself and stays.
  const size_t dropped = GetParam() ? 0 : 1;
  MakeFile("Keep/report-one.txt");
  Settle();
  ASSERT_EQ(Find("C:\\KEEP\\REPORT-ONE.TXT"), Native("Keep/report-one.txt"));
  size_t before = Kernel_PathCacheStats().listings;
  HANDLE h = CreateFile("C:\\Keep\\report-two.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_EQ(Kernel_PathCacheStats().listings, before - dropped);
  Settle();
  ASSERT_EQ(Find("C:\\KEEP\\REPORT-TWO.TXT"), Native("Keep/report-two.txt"));
  before = Kernel_PathCacheStats().listings;
  ASSERT_TRUE(CreateDirectory("C:\\Keep\\Inner", nullptr));
  EXPECT_EQ(Kernel_PathCacheStats().listings, before - dropped);
  EXPECT_EQ(Find("C:\\KEEP\\INNER"), Native("Keep/Inner"));
  ASSERT_TRUE(RemoveDirectory("C:\\KEEP\\INNER"));
  EXPECT_EQ(Find("C:\\KEEP\\INNER"), std::nullopt);
}

TEST_P(PathCacheTest, ManyThreadsCreateAndFindEachOthersFiles) {
  MakeDir("many");
  constexpr int kThreads = 8, kFiles = 60;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  auto lowerName = [](int t, int n, bool listed) {
    char name[64];
    std::snprintf(name, sizeof name, listed ? "thread%d-report%03d.data" : "t%d_%03d.d", t, n);
    return std::string(name);
  };
  auto upperName = [&](int t, int n, bool listed) {
    std::string name = lowerName(t, n, listed);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < kFiles; ++n) {
        const bool listed = n % 2 == 0;
        const std::string made = "C:\\many\\" + lowerName(t, n, listed);
        HANDLE h = CreateFile(made.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
        if (h == INVALID_HANDLE_VALUE) {
          ++failures[t];
          continue;
        }
        CloseHandle(h);
        if (Find("C:\\MANY\\" + upperName(t, n, listed)) != Native("many/" + lowerName(t, n, listed))) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  Settle();
  for (int t = 0; t < kThreads; ++t)
    for (int n = 0; n < kFiles; ++n)
      EXPECT_EQ(Find("C:\\MANY\\" + upperName(t, n, n % 2 == 0)), Native("many/" + lowerName(t, n, n % 2 == 0)));
}

std::vector<std::string> FindAll(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATA d;
  HANDLE h = FindFirstFile(pattern.c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.push_back(d.cFileName + std::string(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? "/" : "") + " " +
                     std::to_string(d.nFileSizeLow));
  while (FindNextFile(h, &d));
  FindClose(h);
  return names;
}

// A wildcard search answered from a kept listing finds what a search reading
// the folder finds, before and after other processes change the folder.
TEST_P(PathCacheTest, WildcardSearchesFromAListingFindWhatTheFolderHolds) {
  for (const char* n : {"b.TXT", "A.txt", "c.dat", "ab", "a1.txt", "abc.txt", "b"}) MakeFile(std::string("list/") + n, n);
  MakeFile(U8(u8"list/表.txt"));
  MakeFile(U8(u8"list/ａｂ.txt"));
  MakeFile("list/\xF0\x9F\x98\x80.txt");  // no CP932 form: never listed
  MakeDir("list/Sub");
  const char* patterns[] = {"*.txt", "?.TXT", "*", "*.*", "ab.*", "AB", "a*", "A?.TXT", "*B*", "b.", "B.*",
                            "Ａ*.TXT", "ＡＢ.txt", "s?b", "*.", "zz*", "ab?.*"};
  auto searchAll = [&] {
    std::vector<std::vector<std::string>> all;
    for (const char* p : patterns) all.push_back(FindAll(std::string("C:\\list\\") + p));
    return all;
  };
  auto byReading = [&] {
    Kernel_PathCacheClear();
    return searchAll();
  };
  auto fromListing = [&] {
    Settle();
    EXPECT_EQ(Find("C:\\LIST\\NO-SUCH-REPORT-HERE.TXT"), std::nullopt);  // reads and keeps the listing
    const size_t hits = Kernel_PathCacheStats().listing_hits;
    auto all = searchAll();
    EXPECT_EQ(Kernel_PathCacheStats().listing_hits, hits + std::size(patterns));
    return all;
  };
  const auto read = byReading();
  EXPECT_EQ(read[0], (std::vector<std::string>{"A.txt 5", "a1.txt 6", "abc.txt 7", "b.TXT 5", "ａｂ.txt 1", "表.txt 1"}));
  EXPECT_EQ(read[4], (std::vector<std::string>{"ab 2"}));
  EXPECT_EQ(read[11], (std::vector<std::string>{"ａｂ.txt 1"}));  // names are CP932 here
  EXPECT_EQ(fromListing(), read);

  // Another process adds, removes and replaces entries; the kept listing
  // follows (or, unwatched, is no longer trusted).
  const size_t listings = Kernel_PathCacheStats().listings;
  ASSERT_GE(listings, 1u);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = ::unlink(Native("list/c.dat").c_str()) == 0 &&
              ::rename(Native("list/a1.txt").c_str(), Native("list/AB.TXT").c_str()) == 0 &&
              ::mkdir(Native("list/ab.d").c_str(), 0755) == 0;
    int fd = ::open(Native("list/Bb.txt").c_str(), O_CREAT | O_WRONLY, 0644);
    ::_exit(ok && fd >= 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto changed = searchAll();
  EXPECT_EQ(changed[4], (std::vector<std::string>{"ab 2", "ab.d/ 0", "AB.TXT 6"}));
  EXPECT_EQ(changed, byReading());
  EXPECT_EQ(fromListing(), changed);
}

// A mark of a folder holds until any name is made, removed or renamed in
// it or another folder takes its name; stamps as young as the mark prove
// nothing. The same with and without change notification: a mark never
// asks for it.
TEST_P(PathCacheTest, AFolderMarkEndsWithAnyChangeOfTheFolder) {
  EXPECT_EQ(Kernel_FolderMark(Native("absent")), std::nullopt);
  MakeFile("Marked/kept.txt");
  MakeFile("Marked/data.bin");
  MakeFile("Other/kept.txt");
  const std::string folder = Native("Marked");
  auto young = Kernel_FolderMark(folder);
  ASSERT_TRUE(young.has_value());
  EXPECT_FALSE(Kernel_FolderMarkHolds(folder, *young));
  Settle();
  const std::vector<std::function<void()>> changes = {
      [&] { MakeFile("Marked/new.txt"); },
      [&] { ASSERT_EQ(::unlink(Native("Marked/new.txt").c_str()), 0); },
      [&] { ASSERT_EQ(::rename(Native("Marked/kept.txt").c_str(), Native("Marked/KEPT.TXT").c_str()), 0); },
      [&] { ForeignCreate("Marked/foreign.txt"); },
      [&] {
        std::filesystem::remove_all(folder);
        ASSERT_EQ(::rename(Native("Other").c_str(), folder.c_str()), 0);
      },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    auto mark = Kernel_FolderMark(folder);
    ASSERT_TRUE(mark.has_value()) << i;
    EXPECT_TRUE(Kernel_FolderMarkHolds(folder, *mark)) << i;
    // Nothing but its entries counts: a file in it written to.
    std::ofstream(Native("Marked/data.bin"), std::ios::app) << "more";
    EXPECT_TRUE(Kernel_FolderMarkHolds(folder, *mark)) << i;
    changes[i]();
    EXPECT_FALSE(Kernel_FolderMarkHolds(folder, *mark)) << i;
    Settle();
  }
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(Kernel_FolderMarkHolds(folder, KernelFolderMark{}));
}

INSTANTIATE_TEST_SUITE_P(Watching, PathCacheTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Watched" : "Unwatched"; });

}  // namespace
