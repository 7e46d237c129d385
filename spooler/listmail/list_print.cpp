/*
 * Turns a list record into terminal lines. The first line is the head line, or only "closed MID"
 * for a closing record. Each entry is cut at its first zero byte or at its 120 bytes, then passed
 * through VekList_TerminalText. That function copies printable ASCII and tab, converts CP932
 * characters to UTF-8, and writes any other byte as \xNN.
 */
#include "spooler/listmail/list_print.h"

#include <cstdio>

#include "platform/kernel/text.h"

namespace {

void Escape(std::string& out, unsigned char c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", c);
  out += hex;
}

}  // namespace

std::string VekList_TerminalText(const std::string& cp932) {
  std::string out;
  size_t i = 0;
  while (i < cp932.size()) {
    unsigned char c = static_cast<unsigned char>(cp932[i]);
    // Tab is the only control byte that is kept; DEL (0x7F) is escaped as well.
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      Escape(out, c);
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      // A lead byte needs its trail byte. If the text ends first, or the conversion fails, only
      // the lead byte is escaped and scanning resumes at the very next byte.
      size_t length = Kernel_IsLeadByte(c) ? 2 : 1;
      auto utf8 = i + length <= cp932.size() ? Kernel_Cp932ToUtf8(std::string_view(cp932).substr(i, length))
                                             : std::nullopt;
      if (utf8) {
        out += *utf8;
        i += length;
      } else {
        Escape(out, c);
        ++i;
      }
    }
  }
  return out;
}

std::string VekList_FormatRecord(const ListMailRecord& record) {
  char line[160];
  if (record.kind == kListMailKindClosing) {
    std::snprintf(line, sizeof line, "closed %ld\n", static_cast<long>(record.machine_id));
    return line;
  }
  // count comes off the wire, so it is bounded again here; a stored 500 prints 199 entries.
  int count = record.count > kListMailMaxEntries ? kListMailMaxEntries : record.count;
  std::snprintf(line, sizeof line, "list %ld net %d state %u count %d\n", static_cast<long>(record.machine_id),
                record.net_id, static_cast<unsigned>(record.head_state), count);
  std::string out = line;
  for (int i = 0; i < count; ++i) {
    const char* entry = record.entries[i];
    size_t length = 0;
    while (length < kListMailEntrySize && entry[length]) ++length;
    out += VekList_TerminalText(std::string(entry, length)) + "\n";
  }
  return out;
}
