// Version blocks of the suite's programs, built from the generated table.
//
// Block: "VKVI", DWORD total size, the VS_FIXEDFILEINFO, the translation
// DWORD, then "key\0value\0" pairs up to the total size.
#include "platform/kernel/file_versions.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "file_versions.inc"
#include "platform/kernel/errors.h"
#include "platform/kernel/process.h"

namespace {

// The magic sits at offset 0, the total size at 4, the fixed info from 8, the translation right
// after it, and the key/value pairs from kStringsAt.
constexpr char kMagic[4] = {'V', 'K', 'V', 'I'};
constexpr size_t kFixedAt = 8;
constexpr size_t kTranslationAt = kFixedAt + sizeof(VS_FIXEDFILEINFO);
constexpr size_t kStringsAt = kTranslationAt + 4;
// Read as two WORDs this is 0x0411 then 0x04B0, the same digits as the "041104B0" path that
// VerQueryValueA accepts.
constexpr DWORD kTranslation = 0x04B00411u;

// The text after the last '/', or the whole path when there is none: "/usr/bin/foo" gives "foo".
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The version text of a program: its own entry, else the suite's.
std::string VersionOf(const std::string& program) {
  // The table holds comma-separated "name=version" entries, matched without case, and the first
  // match wins: with "a=1.0,B=2.0", program "b" gets "2.0". Entries without '=' are skipped.
  std::string table = VEK_PROGRAM_FILE_VERSIONS;
  size_t at = 0;
  while (at < table.size()) {
    size_t end = table.find(',', at);
    if (end == std::string::npos) end = table.size();
    std::string entry = table.substr(at, end - at);
    size_t eq = entry.find('=');
    if (eq != std::string::npos && strcasecmp(entry.substr(0, eq).c_str(), program.c_str()) == 0)
      return entry.substr(eq + 1);
    at = end + 1;
  }
  return VEK_SUITE_FILE_VERSION;
}

// Fields that fail to scan stay 0, and each is cut to 16 bits: "3.2" gives ms 0x00030002 and ls 0,
// and a field of 70000 becomes 4464.
void PackVersion(const std::string& text, DWORD* ms, DWORD* ls) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
  *ms = ((a & 0xFFFF) << 16) | (b & 0xFFFF);
  *ls = ((c & 0xFFFF) << 16) | (d & 0xFFFF);
}

// Host byte order; b must already hold at+4 bytes.
void Put32(std::vector<unsigned char>& b, size_t at, DWORD v) { std::memcpy(b.data() + at, &v, 4); }

// The block for a file, or empty with the last error set.
std::vector<unsigned char> BlockFor(LPCSTR file) {
  if (!file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  // The same error as an unknown key in VerQueryValueA.
  std::string native = Kernel_FindProgram(file);
  if (native.empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return {};
  }
  std::string program = BaseName(native);
  std::string version = VersionOf(program);
  std::string upper = program;
  // Only ASCII a–z is raised: "prog" gives InternalName "PROG" and OriginalFilename "PROG.EXE".
  for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  const std::pair<std::string, std::string> strings[] = {
      {"FileVersion", version},      {"ProductVersion", version},
      {"ProductName", "vek"},        {"InternalName", upper},
      {"OriginalFilename", upper + ".EXE"},
  };
  // Zero-filled up to kStringsAt so the header is written in place before the pairs are appended;
  // the size at offset 4 goes in last.
  std::vector<unsigned char> b(kStringsAt);
  std::memcpy(b.data(), kMagic, 4);
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = 0xFEEF04BDu;
  fixed.dwStrucVersion = 0x00010000u;
  PackVersion(version, &fixed.dwFileVersionMS, &fixed.dwFileVersionLS);
  fixed.dwProductVersionMS = fixed.dwFileVersionMS;
  fixed.dwProductVersionLS = fixed.dwFileVersionLS;
  fixed.dwFileFlagsMask = 0x3F;
  fixed.dwFileOS = 0x00040004u;  // VOS_NT_WINDOWS32
  fixed.dwFileType = 1;          // VFT_APP
  std::memcpy(b.data() + kFixedAt, &fixed, sizeof fixed);
  Put32(b, kTranslationAt, kTranslation);
  for (const auto& [key, value] : strings) {
    b.insert(b.end(), key.begin(), key.end());
    b.push_back(0);
    b.insert(b.end(), value.begin(), value.end());
    b.push_back(0);
  }
  // The total counts every terminating zero, and VerQueryValueA scans no further than this.
  Put32(b, 4, static_cast<DWORD>(b.size()));
  return b;
}

}  // namespace

// The whole block is built only to be measured: 0 when BlockFor fails, with its error left set.
DWORD GetFileVersionInfoSizeA(LPCSTR file, DWORD* handle) {
  if (handle) *handle = 0;
  return static_cast<DWORD>(BlockFor(file).size());
}

// The block is built again, so size must be at least what GetFileVersionInfoSizeA gave for the
// same file.
BOOL GetFileVersionInfoA(LPCSTR file, DWORD, DWORD size, void* data) {
  std::vector<unsigned char> b = BlockFor(file);
  if (b.empty()) return FALSE;
  if (!data || size < b.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, b.data(), b.size());
  return TRUE;
}

BOOL VerQueryValueA(const void* block, LPCSTR sub_block, void** buffer, UINT* length) {
  const auto* b = static_cast<const unsigned char*>(block);
  DWORD total = 0;
  // Only the magic is checked; the stored total is taken as it stands.
  if (!b || !sub_block || !buffer || std::memcmp(b, kMagic, 4) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::memcpy(&total, b + 4, 4);
  auto answer = [&](size_t at, size_t size) {
    *buffer = const_cast<unsigned char*>(b + at);
    if (length) *length = static_cast<UINT>(size);
    return TRUE;
  };
  if (std::strcmp(sub_block, "\\") == 0) return answer(kFixedAt, sizeof(VS_FIXEDFILEINFO));
  if (strcasecmp(sub_block, "\\VarFileInfo\\Translation") == 0) return answer(kTranslationAt, 4);
  const char prefix[] = "\\StringFileInfo\\041104B0\\";
  // Both the prefix and the key match without case: "\StringFileInfo\041104b0\fileversion" finds
  // FileVersion.
  if (strncasecmp(sub_block, prefix, sizeof prefix - 1) == 0) {
    const char* key = sub_block + sizeof prefix - 1;
    size_t at = kStringsAt;
    while (at < total) {
      const char* k = reinterpret_cast<const char*>(b + at);
      // strnlen stops at total, and the scan ends when a value would start at or past it.
      size_t klen = strnlen(k, total - at);
      size_t vat = at + klen + 1;
      if (vat >= total) break;
      const char* v = reinterpret_cast<const char*>(b + vat);
      size_t vlen = strnlen(v, total - vat);
      if (strcasecmp(k, key) == 0) return answer(vat, vlen + 1);
      at = vat + vlen + 1;
    }
  }
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return FALSE;
}
