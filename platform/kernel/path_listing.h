// A folder's names as the case-insensitive lookup needs them, and the two
// ways of answering it without one: names equal without case go together,
// the first in byte order of their CP932 forms answering for all.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

class KernelFolderNames {
 public:
  // Reads a folder whole through a descriptor of it (consumed). Names
  // without a CP932 form are not visible to the suite and left out.
  static std::optional<KernelFolderNames> read(int dir_fd);

  // The native name answering for name_cp932, empty when none.
  std::string find(const std::string& name_cp932) const;
  // A native name is now there, or gone.
  void add(const std::string& native);
  void remove(const std::string& native);
  size_t size() const { return count_; }
  // Calls each(cp932, native) for every name whose upper-cased CP932 form
  // begins with upper_prefix, in the order of those forms.
  template <class Each>
  void eachFrom(const std::string& upper_prefix, Each each) const {
    for (auto it = by_upper_.lower_bound(upper_prefix);
         it != by_upper_.end() && it->first.compare(0, upper_prefix.size(), upper_prefix) == 0; ++it)
      for (const Name& n : it->second) each(n.cp932, n.native);
  }

 private:
  struct Name {
    std::string cp932;
    std::string native;
  };
  // Ordered, so that a wildcard search walks only the names that begin as
  // its pattern does.
  std::map<std::string, std::vector<Name>> by_upper_;  // each kept in CP932 byte order
  size_t count_ = 0;
};

// The same answer by a scan of the folder, nothing kept.
std::string Kernel_ScanNoCase(const std::string& folder, const std::string& name_cp932);

// The same answer by asking for every case variant of an ASCII name, when
// there are at most max_probes of them. Nothing when it cannot be done so.
std::optional<std::string> Kernel_ProbeNoCase(const std::string& folder, const std::string& name_cp932,
                                              size_t max_probes);
