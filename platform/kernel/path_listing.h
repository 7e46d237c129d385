// A folder's names as the case-insensitive lookup needs them, and the two
// ways of answering it without one: names equal without case go together,
// the first in byte order of their CP932 forms answering for all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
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

 private:
  struct Name {
    std::string cp932;
    std::string native;
  };
  std::unordered_map<std::string, std::vector<Name>> by_upper_;  // kept in CP932 byte order
  size_t count_ = 0;
};

// The same answer by a scan of the folder, nothing kept.
std::string Kernel_ScanNoCase(const std::string& folder, const std::string& name_cp932);

// The same answer by asking for every case variant of an ASCII name, when
// there are at most max_probes of them. Nothing when it cannot be done so.
std::optional<std::string> Kernel_ProbeNoCase(const std::string& folder, const std::string& name_cp932,
                                              size_t max_probes);
