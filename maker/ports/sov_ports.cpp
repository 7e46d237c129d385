#include "maker/ports/sov_ports.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "maker/settings/settings.h"
#include "platform/kernel/config.h"
#include "platform/kernel/trace_pipe.h"

namespace {

bool ParseNumber(const std::string& text, int* out) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *out = std::atoi(text.c_str());
  return true;
}

bool ParseAddress(const std::string& text) {
  unsigned a, b, c, d;
  char tail;
  return std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 && a < 256 && b < 256 &&
         c < 256 && d < 256;
}

bool ParseLine(const std::string& key, const std::string& value, SovPortLine* line) {
  if (!ParseNumber(key, &line->mid)) return false;
  std::istringstream words(value);
  std::string kind, number, address, extra;
  words >> kind >> number >> address >> extra;
  for (auto& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!ParseNumber(number, &line->number) || line->number < 1 || !extra.empty()) return false;
  if (kind == "LAN") {
    if (!ParseAddress(address)) return false;
    line->kind = SovPortKind::Lan;
    line->address = address;
    return true;
  }
  if (!address.empty()) return false;
  if (kind == "LPT") line->kind = SovPortKind::Lpt;
  else if (kind == "COM") line->kind = SovPortKind::Com;
  else return false;
  return true;
}

}  // namespace

std::vector<SovPortLine> SovPorts_Lines() {
  std::vector<SovPortLine> lines;
  for (const auto& [key, value] : Kernel_ConfigSection("ports")) {
    SovPortLine line;
    if (ParseLine(key, value, &line)) {
      lines.push_back(line);
      continue;
    }
    // ASCII is the same in UTF-8 and CP932; anything else is cut off, as the
    // trace only needs to point the administrator at the line.
    std::string shown = key + " = " + value;
    for (auto& c : shown)
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    char text[200];
    std::snprintf(text, sizeof text, "vek.conf [ports]: line skipped, not <mid> = LPT|COM <n> or LAN <n> <address>: %.120s\n",
                  shown.c_str());
    Kernel_TraceSend(text);
  }
  return lines;
}

int16_t SovGetWhereVEKDevice(int mid, int netid) {
  USHORT own = 0;
  if (!VekIni_SovGetNetID(&own) || own == 0 || netid != own) return 0;
  for (const auto& line : SovPorts_Lines())
    if (line.mid == mid) return static_cast<int16_t>(-line.number);
  return 0;
}

int SovGetLocalIFDevice(int kind, int code, int size, void* record) {
  if (kind != 2 || code == 0 || !record || size < kSovIfValueOffset + 4) return 1;
  int32_t port = code < 0 ? -code : code;
  for (const auto& line : SovPorts_Lines()) {
    if (line.number != port) continue;
    std::memset(record, 0, static_cast<size_t>(size));
    std::memcpy(static_cast<char*>(record) + kSovIfValueOffset, &port, sizeof port);
    return 0;
  }
  return 1;
}
