#include "spooler/vek_str.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/text.h"
#include "toolframe/strings.h"

namespace {

// Length of the character at p: 0 at the end, which a lead byte directly
// before the zero marks as well.
size_t CharBytes(const char* p) { return Kernel_CharLen(p); }

unsigned CharCode(const char* p, size_t bytes) {
  auto b0 = static_cast<unsigned char>(p[0]);
  if (bytes == 2) return (b0 << 8) | static_cast<unsigned char>(p[1]);
  return b0;
}

bool InSet(const char* set, unsigned code) {
  for (const char* s = set; size_t n = CharBytes(s); s += n) {
    if (CharCode(s, n) == code) return true;
  }
  return false;
}

int SpanWhile(const char* text, const char* set, bool in_set) {
  if (!text || !set) return 0;
  const char* p = text;
  while (size_t n = CharBytes(p)) {
    if (InSet(set, CharCode(p, n)) != in_set) break;
    p += n;
  }
  return static_cast<int>(p - text);
}

// Bytes of the text before its end (a dangling lead byte ends it too).
size_t WalkedLength(const char* text) {
  size_t length = 0;
  while (size_t n = Kernel_CharLen(text + length)) length += n;
  return length;
}

bool IsBlank(unsigned code) { return code == ' ' || code == '\t' || code == 0x8140; }

// Start of the last character of a text that has one, or null when the
// text is empty or ends in a dangling lead byte.
const char* LastChar(const char* text) {
  const char* last = nullptr;
  const char* p = text;
  while (size_t n = CharBytes(p)) {
    last = p;
    p += n;
  }
  return *p == 0 ? last : nullptr;
}

}  // namespace

int VekStr_CharKind(const char* text, int index) {
  if (!text) return -9208;
  size_t length = std::strlen(text);
  if (index < 0 || static_cast<size_t>(index) >= length) return -9209;
  size_t at = static_cast<size_t>(index);
  size_t pos = 0;
  for (;;) {
    if (Kernel_IsLeadByte(static_cast<unsigned char>(text[pos]))) {
      if (pos == at) return kVekStrLead;
      // at < length, so text[pos + 1] is not the zero here.
      if (pos + 1 == at) return kVekStrTrail;
      pos += 2;
    } else {
      if (pos == at) return kVekStrSingle;
      pos += 1;
    }
  }
}

int VekStr_Contains(const char* text, const char* part) {
  if (!text || !part || WalkedLength(text) == 0 || WalkedLength(part) == 0) return 0;
  return Str_FindMb(text, part) ? 1 : 0;
}

int VekStr_ContainsEx(const char* text, const char* part, int ignore_case) {
  if (!ignore_case) return VekStr_Contains(text, part);
  if (!text || !part || !*text || !*part) return 0;
  std::string t(text), p(part);
  VekStr_Upper(t.data());
  VekStr_Upper(p.data());
  return VekStr_Contains(t.c_str(), p.c_str());
}

char* VekStr_Chr(const char* text, unsigned character) {
  if (!text || character == 0) return nullptr;
  for (const char* p = text; size_t n = CharBytes(p); p += n) {
    if (CharCode(p, n) == character) return const_cast<char*>(p);
  }
  return nullptr;
}

void VekStr_Upper(char* text) {
  if (!text) return;
  for (char* p = text; size_t n = CharBytes(p); p += n) {
    if (n == 1 && *p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
}

int VekStr_Spn(const char* text, const char* set) { return SpanWhile(text, set, true); }
int VekStr_Cspn(const char* text, const char* set) { return SpanWhile(text, set, false); }

int VekStr_DeleteSub(char* text, const char* part) {
  if (!text || !part || WalkedLength(part) == 0) return 0;
  char* found = Str_FindMb(text, part);
  if (!found) return 0;
  // A dangling lead byte ends the part as it ends any text: it is not
  // matched, so it is not deleted either.
  return Str_Delete(text, static_cast<int>(found - text), static_cast<int>(WalkedLength(part)));
}

int VekStr_CutAtNewline(char* text) {
  if (!text) return 0;
  for (char* p = text; size_t n = CharBytes(p); p += n) {
    if (n == 1 && *p == '\n') {
      *p = 0;
      break;
    }
  }
  return 0;
}

int VekStr_AddBackslash(char* path) {
  if (!path) return -9223;
  if (!*path) return -9224;
  const char* last = LastChar(path);
  if (!last) return 0;  // a dangling lead byte ends the text: nothing to pair a "\" with
  if (last[1] == 0 && *last == '\\') return 0;
  return Str_Insert(path, static_cast<int>(std::strlen(path)), "\\");
}

int VekStr_DelBackslash(char* path) {
  if (!path) return -9225;
  if (!*path) return -9226;
  const char* last = LastChar(path);
  if (last && last[1] == 0 && *last == '\\') {
    return Str_Delete(path, static_cast<int>(last - path), 1);
  }
  return 0;
}

int VekStr_Trim(char* text) {
  if (!text) return 0;
  size_t lead_end = 0;        // end of the leading run
  size_t trail_start = 0;     // start of the trailing run
  bool seen_other = false;
  size_t pos = 0;
  while (text[pos]) {
    // A dangling lead byte ends the text; it is kept, as no blank.
    size_t n = CharBytes(text + pos);
    if (n == 0) n = 1;
    if (IsBlank(CharCode(text + pos, n))) {
      if (!seen_other) lead_end = pos + n;
    } else {
      seen_other = true;
      trail_start = pos + n;
    }
    pos += n;
  }
  if (!seen_other) {
    text[0] = 0;
    return 0;
  }
  text[trail_start] = 0;
  if (lead_end > 0) std::memmove(text, text + lead_end, trail_start - lead_end + 1);
  return 0;
}

int VekStr_GetField(const char* text, int n, char* out, unsigned separator, size_t size) {
  if (out && size > 0) out[0] = 0;
  if (!text || n < 1) return -9287;
  int field = 0;
  const char* p = text;
  while (size_t bytes = CharBytes(p)) {
    if (CharCode(p, bytes) == separator) {
      p += bytes;
      continue;
    }
    const char* start = p;
    while ((bytes = CharBytes(p)) != 0 && CharCode(p, bytes) != separator) p += bytes;
    if (++field == n) {
      if (!out) return 0;
      size_t length = static_cast<size_t>(p - start);
      if (length + 1 > size) return -9287;
      std::memcpy(out, start, length);
      out[length] = 0;
      return 0;
    }
  }
  return -9288;
}

int VekStr_FormatSize(double bytes, char* out, int mode, size_t size) {
  if (!out) return 0;
  if (size > 0) out[0] = 0;
  if (mode != 1) return -9546;
  constexpr double kKilo = 1024.0;
  constexpr double kMega = kKilo * 1024.0;
  constexpr double kGiga = kMega * 1024.0;
  constexpr double kTera = kGiga * 1024.0;
  char text[128];
  int written;
  if (bytes >= kTera) {
    written = std::snprintf(text, sizeof text, "%.2lf ﾃﾗﾊﾞｲﾄ", bytes / kTera);
  } else if (bytes >= kGiga) {
    written = std::snprintf(text, sizeof text, "%.2lf ｷﾞｶﾞﾊﾞｲﾄ", bytes / kGiga);
  } else if (bytes >= kMega) {
    written = std::snprintf(text, sizeof text, "%.2lf ﾒｶﾞﾊﾞｲﾄ", bytes / kMega);
  } else if (bytes >= kKilo) {
    written = std::snprintf(text, sizeof text, "%.2lf ｷﾛﾊﾞｲﾄ", bytes / kKilo);
  } else {
    written = std::snprintf(text, sizeof text, "%.0lf ﾊﾞｲﾄ", bytes);
  }
  if (written < 0 || static_cast<size_t>(written) >= sizeof text ||
      static_cast<size_t>(written) + 1 > size) {
    return -9546;
  }
  std::memcpy(out, text, static_cast<size_t>(written) + 1);
  return 0;
}
