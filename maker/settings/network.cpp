// This computer's network identity and the computers it knows, from
// vek.conf:
//   [network]    netid = 1
//   [computers]  1 = NAME, kind, role     (role: net or yq)
// Names in vek.conf are UTF-8; the suite gets them in CP932.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "maker/settings/settings.h"
#include "platform/kernel/config.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"

namespace {

// One [computers] entry; role is held in lower case so lookups need no case handling.
struct Computer {
  int id = 0;
  std::string name;  // CP932
  int kind = 0;
  std::string role;  // lower case
};

// Only spaces and tabs are trimmed.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// A whole number (decimal or 0x hex) that fits an int.
std::optional<long> Number(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  // Base 0 also reads a leading 0 as octal, so "010" gives 8.
  long value = std::strtol(t.c_str(), &end, 0);
  // Trailing text such as "12abc", overflow and values outside int are all refused.
  if (errno != 0 || *end != 0 || value < -0x7FFFFFFFL - 1 || value > 0x7FFFFFFFL) return std::nullopt;
  return value;
}

// Net ids are 16-bit and 0 means "this computer".
std::optional<int> NetId(const std::string& text) {
  auto value = Number(text);
  if (!value || *value < 1 || *value > 0xFFFF) return std::nullopt;
  return static_cast<int>(*value);
}

std::vector<Computer> Computers() {
  std::vector<Computer> out;
  // Keys that are not net ids, such as "0" or "abc", are skipped.
  for (auto& [key, value] : Kernel_ConfigSection("computers")) {
    auto id = NetId(key);
    if (!id) continue;
    // First entry of an id wins, as for every other key.
    if (std::any_of(out.begin(), out.end(), [&](const Computer& c) { return c.id == *id; })) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
      size_t comma = value.find(',', start);
      // "NAME, 2, Net" splits into "NAME", "2" and "Net"; a value with no comma gives only the
      // name, so kind stays 0 and role stays empty.
      fields.push_back(Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    Computer c;
    c.id = *id;
    auto name = Kernel_Utf8ToCp932(fields[0]);
    if (!name) continue;  // a name the suite cannot hold
    c.name = *name;
    if (fields.size() > 1) {
      auto kind = Number(fields[1]);
      // A kind that is not a number is stored as 0.
      c.kind = kind ? static_cast<int>(*kind) : 0;
    }
    if (fields.size() > 2) {
      c.role = fields[2];
      // Lowercased so that "Net" matches the role "net".
      for (auto& ch : c.role) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    out.push_back(std::move(c));
  }
  return out;
}

// A missing or invalid netid gives no id.
std::optional<int> OwnNetId() {
  auto value = Kernel_ConfigGet("network", "netid");
  if (!value) return std::nullopt;
  return NetId(*value);
}

const Computer* Find(const std::vector<Computer>& computers, int id) {
  for (auto& c : computers)
    if (c.id == id) return &c;
  return nullptr;
}

// A missing or non-numeric value reads as 0.
int SystemValue(const char* key) {
  auto value = Kernel_ConfigGet("system", key);
  if (!value) return 0;
  auto number = Number(*value);
  return number ? static_cast<int>(*number) : 0;
}

}  // namespace

int VekIni_SovGetNetID(USHORT* id) {
  auto own = OwnNetId();
  // The id is set to 0 when this computer has no net id, and the return value says which case it
  // was.
  if (id) *id = own ? static_cast<USHORT>(*own) : 0;
  return own ? 1 : 0;
}

int VekIni_SovGetNetName(int id, char* buffer) {
  if (!buffer) return 0;
  buffer[0] = 0;
  auto computers = Computers();
  std::string name;
  // Id 0 means this computer: its own [computers] name, or failing that the host name from
  // GetComputerName.
  if (id == 0) {
    auto own = OwnNetId();
    const Computer* c = own ? Find(computers, *own) : nullptr;
    if (c) {
      name = c->name;
    } else {
      char host[MAX_PATH] = {};
      DWORD size = sizeof host;
      if (!GetComputerName(host, &size)) return 0;
      name = host;
    }
  } else {
    const Computer* c = Find(computers, id);
    if (!c) return 0;
    name = c->name;
  }
  // The name must fit a MAX_PATH buffer with its terminator.
  if (name.empty() || name.size() >= MAX_PATH) return 0;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 1;
}

int VekIni_SovGetNetCount(int kind, USHORT* ids, int max_ids) {
  // Only kind 3 ("net") and kind 4 ("yq") are answered; any other kind counts 0.
  const char* role = kind == 3 ? "net" : kind == 4 ? "yq" : nullptr;
  if (!role) return 0;
  std::vector<int> found;
  for (auto& c : Computers())
    if (c.role == role) found.push_back(c.id);
  std::sort(found.begin(), found.end());
  // At most max_ids ids are copied, in ascending order, but the full count is returned: net ids 5
  // and 2 with max_ids 1 fill {2} and return 2.
  if (ids)
    for (int i = 0; i < max_ids && i < static_cast<int>(found.size()); ++i)
      ids[i] = static_cast<USHORT>(found[static_cast<size_t>(i)]);
  return static_cast<int>(found.size());
}

int VekIni_QuerySovNetComputerKind(int id) {
  // Id 0 is replaced by this computer's own id; an unknown id gives kind 0.
  if (id == 0) {
    auto own = OwnNetId();
    if (!own) return 0;
    id = *own;
  }
  auto computers = Computers();
  const Computer* c = Find(computers, id);
  return c ? c->kind : 0;
}

int VekIni_IsVekEnv() { return SystemValue("vekenv"); }
int VekIni_GetSystemStage() { return SystemValue("stage"); }
int VekIni_SysCab_FileCtl_exclusion() { return 1; }
