// The case-insensitive name lookup of the path layer. Creating a file looks
// up a name that does not exist yet, so a folder scan per lookup made
// filling a folder quadratic. Listings are kept per process instead (few,
// the least recently used going first), kept exact by the kernel's change
// notification, or without it trusted only while the folder's stamps prove
// that it has not changed since; short ASCII names are answered by probing
// their case variants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The entry of a native folder equal to name_cp932 without case; when
// several are, the first in byte order of their CP932 names. Its native
// (UTF-8) name, empty when none.
std::string Kernel_FindNoCase(const std::string& folder, const std::string& name_cp932);

// The same for a caller that has just stated the folder: folder_st is that
// stat(2), stated_after the clock (Kernel_PathCacheClock) read before it.
// Spares the lookup stating the folder once more.
struct stat;
std::string Kernel_FindNoCaseStated(const std::string& folder, const struct stat& folder_st, int64_t stated_after,
                                    const std::string& name_cp932);
// The clock a listing's age is told by (nanoseconds).
int64_t Kernel_PathCacheClock();

// The entries of a native folder whose upper-cased CP932 names begin with
// upper_prefix (every name of a group equal without case), in the order of
// those forms, from a listing kept for the folder and exact at this moment.
// Nothing when none is kept: the caller reads the folder itself. Wildcard
// searches in big folders take this instead of reading them whole.
struct KernelListedName {
  std::string cp932;
  std::string native;
};
std::optional<std::vector<KernelListedName>> Kernel_ListedNames(const std::string& folder,
                                                                const std::string& upper_prefix);
// The same for a caller that has just stated the folder (folder_st): spares
// stating it once more.
std::optional<std::vector<KernelListedName>> Kernel_ListedNamesStated(const std::string& folder,
                                                                      const struct stat& folder_st,
                                                                      const std::string& upper_prefix);

// This process changed the entries of a native folder: its listing goes at
// once, whatever its time stamps say.
void Kernel_PathCacheForget(const std::string& folder);

// What a folder's entries were at a moment, told by its time stamps, for a
// caller that found a name missing there and asks again and again: while
// the mark holds the name is still missing, since making, removing or
// renaming any name in the folder, or putting another folder in its place,
// ends it. Nothing where the file system's stamps prove no such thing (the
// caller looks every time), or the folder cannot be stated.
struct KernelFolderMark {
  uint64_t dev = 0, ino = 0;
  int64_t mtime = 0, ctime = 0, size = 0;
  uint64_t nlink = 0;
  int64_t taken_at = 0;  // the clock before the stamps were read
};
std::optional<KernelFolderMark> Kernel_FolderMark(const std::string& folder);
// One stat(2): false once anything may have changed in the folder, and
// while the stamps are too close to the mark's moment to prove anything.
bool Kernel_FolderMarkHolds(const std::string& folder, const KernelFolderMark& mark);

// Counters of the lookups since the process started (or the last clear),
// for tests and benchmarks.
struct KernelPathCacheStats {
  size_t listing_hits = 0;   // answered from a trusted listing (lookups and searches)
  size_t listings_read = 0;  // folders read whole
  size_t probed = 0;         // answered by probing case variants
  size_t listings = 0;       // listings held now
  size_t watched = 0;        // of which kept exact by change notification
};
KernelPathCacheStats Kernel_PathCacheStats();
void Kernel_PathCacheClear();
// Tests: lookups as on a system without change notification (false).
void Kernel_PathCacheSetWatching(bool on);
