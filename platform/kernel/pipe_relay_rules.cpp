// Who may reach which pipe through the relay.
#include <arpa/inet.h>

#include <cstring>
#include <vector>

#include "platform/kernel/pipes.h"
#include "platform/kernel/text.h"

namespace {

// Commas, spaces and tabs all separate, and runs of them yield no empty items: "a,, b" gives "a"
// and "b".
std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> items;
  std::string item;
  for (char c : list) {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item.push_back(c);
    }
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

// Address bytes (4 or 16) of a numeric address; IPv4-mapped IPv6 becomes
// IPv4, so "::ffff:127.0.0.1" meets "127.0.0.1".
bool addressBytes(const std::string& text, std::vector<unsigned char>& out) {
  // Sixteen bytes, the larger of the two sizes inet_pton writes.
  unsigned char buf[16];
  if (inet_pton(AF_INET, text.c_str(), buf) == 1) {
    out.assign(buf, buf + 4);
    return true;
  }
  if (inet_pton(AF_INET6, text.c_str(), buf) == 1) {
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(buf, mapped, 12) == 0) out.assign(buf + 12, buf + 16);
    else out.assign(buf, buf + 16);
    return true;
  }
  return false;
}

// Sizes that differ or a count out of range never match. With 20 bits, two whole bytes compare,
// then the top four bits of the third under the mask 0xF0.
bool prefixMatches(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int bits) {
  if (a.size() != b.size() || bits < 0 || bits > static_cast<int>(a.size()) * 8) return false;
  int i = 0;
  for (; bits >= 8; bits -= 8, ++i)
    if (a[i] != b[i]) return false;
  if (bits == 0) return true;
  unsigned char mask = static_cast<unsigned char>(0xFF << (8 - bits));
  return (a[i] & mask) == (b[i] & mask);
}

}  // namespace

bool Kernel_RelayAllowed(const std::string& allow_list, const std::string& address) {
  std::vector<unsigned char> peer;
  if (!addressBytes(address, peer)) return false;
  for (const std::string& entry : splitList(allow_list)) {
    std::string base = entry;
    int bits = -1;
    if (size_t slash = entry.find('/'); slash != std::string::npos) {
      base = entry.substr(0, slash);
      std::string count = entry.substr(slash + 1);
      // One to three digits only; a count too large for the family is refused later by
      // prefixMatches.
      if (count.empty() || count.size() > 3 || count.find_first_not_of("0123456789") != std::string::npos) continue;
      bits = std::stoi(count);
    }
    std::vector<unsigned char> want;
    if (!addressBytes(base, want) || want.size() != peer.size()) continue;
    if (bits < 0) bits = static_cast<int>(want.size()) * 8;
    if (prefixMatches(peer, want, bits)) return true;
  }
  return false;
}

// An entry ending in '*' matches any name that begins with what precedes it, ignoring case, so a
// lone "*" matches every name; other entries must equal the name, ignoring case.
bool Kernel_RelayExported(const std::string& export_list, std::string_view name) {
  for (const std::string& entry : splitList(export_list)) {
    if (!entry.empty() && entry.back() == '*') {
      std::string_view prefix(entry.data(), entry.size() - 1);
      if (name.size() >= prefix.size() && Kernel_EqualNoCase(name.substr(0, prefix.size()), prefix)) return true;
    } else if (Kernel_EqualNoCase(name, entry)) {
      return true;
    }
  }
  return false;
}
