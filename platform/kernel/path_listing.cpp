/*
 * Builds a folder's names in the form the case-insensitive lookup needs, and offers two ways to
 * answer without keeping them. Names are grouped under their upper-cased CP932 form. Each group is
 * sorted by CP932 bytes, so its first entry answers for the whole group. Kernel_ScanNoCase reads
 * the folder whole, answers once and keeps nothing. Kernel_ProbeNoCase answers for an ASCII name
 * by calling lstat on every case variant.
 */
#include "platform/kernel/path_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/kernel/path_internal.h"
#include "platform/kernel/text.h"

namespace {

bool isAsciiName(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// The descriptor is consumed either way: it is closed here if fdopendir fails, and closedir closes
// it otherwise.
std::optional<KernelFolderNames> KernelFolderNames::read(int dir_fd) {
  DIR* dir = ::fdopendir(dir_fd);
  if (!dir) {
    ::close(dir_fd);
    return std::nullopt;
  }
  KernelFolderNames names;
  while (struct dirent* e = ::readdir(dir)) names.add(e->d_name);
  ::closedir(dir);
  return names;
}

std::string KernelFolderNames::find(const std::string& name_cp932) const {
  auto it = by_upper_.find(Kernel_ToUpper(name_cp932));
  // front() is the least CP932 name of the group, because add keeps each group sorted.
  return it == by_upper_.end() ? std::string() : it->second.front().native;
}

void KernelFolderNames::add(const std::string& native) {
  // Dot entries and names with no CP932 form never enter the map.
  if (native == "." || native == "..") return;
  std::string cp932;
  if (!Kernel_NameToCp932(native, cp932)) return;
  auto& same = by_upper_[Kernel_ToUpper(cp932)];
  auto at = std::lower_bound(same.begin(), same.end(), cp932, [](const Name& n, const std::string& c) { return n.cp932 < c; });
  // A name already present is ignored, so count_ counts distinct names.
  if (at != same.end() && at->cp932 == cp932) return;
  same.insert(at, Name{std::move(cp932), native});
  ++count_;
}

void KernelFolderNames::remove(const std::string& native) {
  std::string cp932;
  if (!Kernel_NameToCp932(native, cp932)) return;
  auto it = by_upper_.find(Kernel_ToUpper(cp932));
  if (it == by_upper_.end()) return;
  auto& same = it->second;
  // This matches the native name exactly; only the group is found through the upper-cased form.
  auto at = std::find_if(same.begin(), same.end(), [&](const Name& n) { return n.native == native; });
  if (at == same.end()) return;
  same.erase(at);
  --count_;
  // An emptied group is dropped, so eachFrom never visits a key with no names.
  if (same.empty()) by_upper_.erase(it);
}

std::string Kernel_ScanNoCase(const std::string& folder, const std::string& name_cp932) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  auto names = KernelFolderNames::read(fd);
  return names ? names->find(name_cp932) : std::string();
}

// An ASCII name folds to ASCII names only, each letter either way: with few
// letters, asking for every variant by name is exact, and far cheaper than
// reading a big folder.
std::optional<std::string> Kernel_ProbeNoCase(const std::string& folder, const std::string& name,
                                              size_t max_probes) {
  if (!isAsciiName(name)) return std::nullopt;
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i)
    if (isAsciiLetter(name[i])) letters.push_back(i);
  // At most 62 letters keeps the shift in range. For example, "ab1.txt" has 5 letters, which means
  // 32 probes.
  if (letters.size() >= 63 || (size_t{1} << letters.size()) > max_probes) return std::nullopt;
  std::string variant = name, best;
  const std::string prefix = folder.empty() || folder.back() != '/' ? folder + "/" : folder;
  std::string path;
  struct stat st {};
  for (uint64_t mask = 0; mask < (uint64_t{1} << letters.size()); ++mask) {
    for (size_t k = 0; k < letters.size(); ++k) {
      char c = name[letters[k]];
      // A set mask bit makes the letter upper case (clears 0x20), otherwise lower. For "aB", mask
      // 1 gives "Ab" and mask 2 gives "aB".
      variant[letters[k]] = (mask >> k) & 1 ? static_cast<char>(c & ~0x20) : static_cast<char>(c | 0x20);
    }
    path.assign(prefix).append(variant);
    // lstat: a link that leads nowhere is an entry of the folder as well.
    if (::lstat(path.c_str(), &st) == 0) {
      // The least existing variant in byte order is kept, which is the same choice as a group's
      // first in KernelFolderNames. It stays empty when no variant exists.
      if (best.empty() || variant < best) best = variant;
    } else if (errno != ENOENT) {
      return std::nullopt;  // the folder itself is in question: read it
    }
  }
  return best;
}
