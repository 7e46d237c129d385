// Pipe names: which are local, how they fold, and their socket file names.
#include <unistd.h>

#include <cstring>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/pipe_internal.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"

namespace {

// Socket names longer than this are hashed, so every name fits a file name
// and the sun_path fallback stays short.
constexpr size_t kEncodedMax = 80;

// Compares only the prefix's length and folds just ASCII a-z to upper case on both sides, so every
// other byte, lead bytes included, must match exactly; "pipe\x" against "PIPE\" is true.
bool startsNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i], b = prefix[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// Index of the first single-byte backslash at or after from, or npos. A
// trail byte 0x5C belongs to its character.
size_t findBackslash(std::string_view text, size_t from) {
  // Stepping two bytes over a lead byte keeps a double-byte character whose second byte is 0x5C
  // from being taken for a separator; a lead byte at the very end steps only one.
  size_t i = from;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') return i;
    i += (Kernel_IsLeadByte(c) && i + 1 < text.size()) ? 2 : 1;
  }
  return std::string_view::npos;
}

// Rejects any zero byte, and a lead byte with no trail byte (at the end or before a zero), so
// later scans may step two bytes after each lead byte.
bool pipeNameWellFormed(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0) return false;
    if (Kernel_IsLeadByte(c)) {
      if (i + 1 >= text.size() || text[i + 1] == 0) return false;
      i += 2;
    } else {
      ++i;
    }
  }
  return true;
}

// Lower-cases only ASCII A-Z outside double-byte characters, whose two bytes are copied unchanged;
// "Ab\C" folds to "ab\c", so names that differ only in ASCII case reach the same socket file.
std::string fold(std::string_view rest) {
  std::string out;
  out.reserve(rest.size());
  size_t i = 0;
  while (i < rest.size()) {
    unsigned char c = static_cast<unsigned char>(rest[i]);
    if (Kernel_IsLeadByte(c) && i + 1 < rest.size()) {
      out.append(rest.substr(i, 2));
      i += 2;
      continue;
    }
    out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
    ++i;
  }
  return out;
}

// "." is this computer; otherwise the host is converted from code page 932 to UTF-8 (a failed
// conversion counts as remote). A non-empty NETPIPE SELF setting then decides alone; without it
// the computer name and the host name are compared, ignoring case.
bool isSelf(const std::string& host) {
  if (host == ".") return true;
  auto utf8 = Kernel_Cp932ToUtf8(host);
  if (!utf8) return false;
  if (auto self = Kernel_ConfigGet("NETPIPE", "SELF"); self && !self->empty())
    return Kernel_EqualNoCase(*self, *utf8);
  char name[64] = {};
  DWORD size = sizeof name;
  if (GetComputerName(name, &size) && Kernel_EqualNoCase(name, *utf8)) return true;
  char full[256] = {};
  if (gethostname(full, sizeof full - 1) == 0 && Kernel_EqualNoCase(full, *utf8)) return true;
  return false;
}

// Sets the last error and returns false, so each parse failure is a single return.
bool invalid(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

// Checks only the shape, prefix case ignored: a non-empty host then "PIPE\", or "\PIPE\" at the
// start; bytes after the prefix are not examined.
bool Kernel_IsPipeName(LPCSTR name) {
  if (!name) return false;
  std::string_view text(name);
  if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
    size_t end = findBackslash(text, 2);
    if (end == std::string_view::npos || end == 2) return false;
    return startsNoCase(text.substr(end + 1), "PIPE\\");
  }
  return startsNoCase(text, "\\PIPE\\");
}

// On failure out stays reset and the last error gives the cause. For "\\.\pipe\Foo": host ".",
// rest "Foo", local_form "\PIPE\Foo", folded_rest "foo".
bool Pipe_ParseName(std::string_view name, PipeName& out) {
  out = PipeName{};
  if (name.size() > kPipeNameMax) return invalid(ERROR_FILENAME_EXCED_RANGE);
  if (!pipeNameWellFormed(name)) return invalid(ERROR_INVALID_NAME);
  std::string_view rest;
  if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') {
    size_t end = findBackslash(name, 2);
    if (end == std::string_view::npos || end == 2) return invalid(ERROR_INVALID_NAME);
    std::string_view after = name.substr(end + 1);
    if (!startsNoCase(after, "PIPE\\")) return invalid(ERROR_INVALID_NAME);
    out.host.assign(name.substr(2, end - 2));
    // Skips the five characters of "PIPE\".
    rest = after.substr(5);
    out.remote = !isSelf(out.host);
  } else if (startsNoCase(name, "\\PIPE\\")) {
    rest = name.substr(6);
  } else {
    return invalid(ERROR_INVALID_NAME);
  }
  if (rest.empty()) return invalid(ERROR_INVALID_NAME);
  out.local_form.assign("\\PIPE\\");
  out.local_form.append(rest);
  // A remote name keeps folded_rest empty.
  if (!out.remote) out.folded_rest = fold(rest);
  return true;
}

std::string Pipe_Hash128(std::string_view bytes) {
  // FNV-1a, 128 bits: fixed constants, so every build names a pipe alike.
  using u128 = unsigned __int128;
  u128 hash = (static_cast<u128>(0x6c62272e07bb0142ull) << 64) | 0x62b821756295c58dull;
  const u128 prime = (static_cast<u128>(0x0000000001000000ull) << 64) | 0x000000000000013Bull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= prime;
  }
  static const char digits[] = "0123456789abcdef";
  std::string out(32, '0');
  // Fills from the last digit backwards four bits at a time, giving 32 lower-case hex digits with
  // the most significant first.
  for (int i = 31; i >= 0; --i) {
    out[static_cast<size_t>(i)] = digits[static_cast<unsigned>(hash & 0xF)];
    hash >>= 4;
  }
  return out;
}

// Keeps a-z, 0-9, '.', '_' and '-', turns a backslash into '#', and writes every other byte, and
// both bytes of a double-byte character, as '%' and two upper-case hex digits; "my\pipe" gives
// "pipe.my#pipe", "a b" gives "pipe.a%20b".
std::string Pipe_SocketFile(std::string_view folded_rest) {
  static const char digits[] = "0123456789ABCDEF";
  std::string enc;
  size_t i = 0;
  while (i < folded_rest.size()) {
    unsigned char c = static_cast<unsigned char>(folded_rest[i]);
    if (Kernel_IsLeadByte(c) && i + 1 < folded_rest.size()) {
      for (int k = 0; k < 2; ++k) {
        unsigned char b = static_cast<unsigned char>(folded_rest[i + k]);
        enc.push_back('%');
        enc.push_back(digits[b >> 4]);
        enc.push_back(digits[b & 0xF]);
      }
      i += 2;
      continue;
    }
    if (c == '\\') {
      enc.push_back('#');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-') {
      enc.push_back(static_cast<char>(c));
    } else {
      enc.push_back('%');
      enc.push_back(digits[c >> 4]);
      enc.push_back(digits[c & 0xF]);
    }
    ++i;
  }
  std::string file("pipe.");
  // An escaped form over 80 characters is replaced by "h" and the hash of the unescaped folded
  // bytes, a file name of 38 characters however long the pipe name.
  if (enc.size() > kEncodedMax) {
    file.push_back('h');
    file.append(Pipe_Hash128(folded_rest));
  } else {
    file.append(enc);
  }
  return file;
}

// Gives an empty string with the last error set for a malformed or remote name, otherwise the
// socket file name without a directory.
std::string Kernel_PipeFileName(std::string_view name) {
  PipeName parsed;
  if (!Pipe_ParseName(name, parsed)) return {};
  if (parsed.remote) {
    SetLastError(ERROR_BAD_NETPATH);
    return {};
  }
  return Pipe_SocketFile(parsed.folded_rest);
}
