/*
 * Reads the [ports] section of the configuration into port lines and answers the port queries from
 * them. SovPorts_Lines parses each key/value pair, keeps well-formed lines in file order and
 * traces skipped ones. Every query rereads the section through it on each call, so no state is
 * kept between calls. LAN addresses are kept as dotted text and packed into 32 bits only when
 * asked for.
 */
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
  // Digits only, with no sign, and at most 9 of them, so atoi cannot overflow an int; "007" reads
  // as 7.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *out = std::atoi(text.c_str());
  return true;
}

// Four decimal parts 0..255 joined by "." and nothing else; packed into
// *packed.
bool ParseAddress(const std::string& text, uint32_t* packed) {
  uint32_t value = 0;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    // Each part after the first must follow a dot, so "1..2.3" fails on the empty part.
    if (part > 0 && (at >= text.size() || text[at++] != '.')) return false;
    size_t digits = 0;
    unsigned number = 0;
    // At most three digits per part, so "1234" leaves a digit that fails the next dot check.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
      number = number * 10 + static_cast<unsigned>(text[at++] - '0');
      ++digits;
    }
    if (digits == 0 || number > 255) return false;
    value = value << 8 | number;
  }
  // Trailing text such as ".5" after the fourth part fails.
  if (at != text.size()) return false;
  *packed = value;
  return true;
}

bool ParseLine(const std::string& key, const std::string& value, SovPortLine* line) {
  if (!ParseNumber(key, &line->mid)) return false;
  std::istringstream words(value);
  std::string kind, number, address, extra;
  // A fourth word lands in extra and refuses the line.
  words >> kind >> number >> address >> extra;
  // The kind is case-insensitive, so "com" is read as COM.
  for (auto& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!ParseNumber(number, &line->number) || line->number < 1 || !extra.empty()) return false;
  if (kind == "LAN") {
    uint32_t packed = 0;
    // The address is packed here only to check it; the line keeps the text.
    if (!ParseAddress(address, &packed)) return false;
    line->kind = SovPortKind::Lan;
    line->address = address;
    return true;
  }
  // LPT and COM lines must have no address.
  if (!address.empty()) return false;
  if (kind == "LPT") line->kind = SovPortKind::Lpt;
  else if (kind == "COM") line->kind = SovPortKind::Com;
  else return false;
  return true;
}

// Another address for a LAN port an earlier line already placed.
bool ClashesWith(const std::vector<SovPortLine>& lines, const SovPortLine& line) {
  // Only LAN lines can clash, and only on a different address. The same port with the same address
  // is allowed, so machines may share a LAN port.
  if (line.kind != SovPortKind::Lan) return false;
  for (const SovPortLine& earlier : lines)
    if (earlier.kind == SovPortKind::Lan && earlier.number == line.number && earlier.address != line.address)
      return true;
  return false;
}

}  // namespace

std::vector<SovPortLine> SovPorts_Lines() {
  std::vector<SovPortLine> lines;
  for (const auto& [key, value] : Kernel_ConfigSection("ports")) {
    SovPortLine line;
    const bool read = ParseLine(key, value, &line);
    // A clashing line is dropped and traced; the earlier line stays.
    if (read && !ClashesWith(lines, line)) {
      lines.push_back(line);
      continue;
    }
    // ASCII is the same in UTF-8 and CP932; anything else is cut off, as the
    // trace only needs to point the administrator at the line.
    std::string shown = key + " = " + value;
    for (auto& c : shown)
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    char text[200];
    // %.120s caps the shown text so the message fits 200 bytes.
    std::snprintf(text, sizeof text,
                  read ? "vek.conf [ports]: line skipped, its LAN port has another address above: %.120s\n"
                       : "vek.conf [ports]: line skipped, not <mid> = LPT|COM <n> or LAN <n> <address>: %.120s\n",
                  shown.c_str());
    Kernel_TraceSend(text);
  }
  return lines;
}

int16_t SovGetWhereVEKDevice(int mid, int netid) {
  USHORT own = 0;
  // Only this computer's own, nonzero net id matches. The first line with the mid wins, whatever
  // its kind: COM 1 gives -1 and LAN 2 gives -2.
  if (!VekIni_SovGetNetID(&own) || own == 0 || netid != own) return 0;
  for (const auto& line : SovPorts_Lines())
    if (line.mid == mid) return static_cast<int16_t>(-line.number);
  return 0;
}

int SovGetLocalIFDevice(int kind, int code, int size, void* record) {
  // The record must reach offset 22 plus 4 bytes, so at least 26. The sign of code is ignored, so
  // -2 and 2 both mean port 2.
  if (kind != 2 || code == 0 || !record || size < kSovIfValueOffset + 4) return 1;
  int32_t port = code < 0 ? -code : code;
  for (const auto& line : SovPorts_Lines()) {
    // Any kind of line with that port number matches, not only LAN lines.
    if (line.number != port) continue;
    // The whole record is zeroed before the port number is written at offset 22.
    std::memset(record, 0, static_cast<size_t>(size));
    std::memcpy(static_cast<char*>(record) + kSovIfValueOffset, &port, sizeof port);
    return 0;
  }
  return 1;
}

int32_t SovPort_PortNo_LPT2LAN(int port, uint32_t* address) {
  // The address is cleared first, so a miss leaves it 0.
  if (address) *address = 0;
  if (port < 1) return 0;
  for (const auto& line : SovPorts_Lines()) {
    if (line.kind != SovPortKind::Lan || line.number != port) continue;
    if (address) ParseAddress(line.address, address);
    return port;
  }
  return 0;
}

uint32_t SovPort_LanPorts_GetIPadrs(int32_t lan_port) {
  uint32_t address = 0;
  // A port below 1 is turned away by the port < 1 check and gives 0.
  SovPort_PortNo_LPT2LAN(lan_port, &address);
  return address;
}

int SovPort_LanPorts_AnalyzeIPadrs(uint32_t address, int* a, int* b, int* c, int* d) {
  // Every output is required; when any is null, nothing is written.
  if (!a || !b || !c || !d) return -1;
  *a = static_cast<int>(address >> 24 & 0xFF);
  *b = static_cast<int>(address >> 16 & 0xFF);
  *c = static_cast<int>(address >> 8 & 0xFF);
  *d = static_cast<int>(address & 0xFF);
  return 0;
}
