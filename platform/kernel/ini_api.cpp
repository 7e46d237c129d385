// GetPrivateProfile* / WritePrivateProfileString over the line model.
#include "platform/kernel/ini.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file_rewrite.h"
#include "platform/kernel/ini_document.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

using kernel_ini::Document;

namespace {

constexpr const char* kWinIni = "win.ini";

// True when the name holds a folder part: a single-byte "\" or "/" or a
// drive colon. A trail byte 0x5C belongs to its character.
bool hasFolder(std::string_view name) {
  for (size_t i = 0; i < name.size();) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (Kernel_IsLeadByte(c) && i + 1 < name.size()) {
      i += 2;
      continue;
    }
    if (c == '\\' || c == '/' || c == ':') return true;
    ++i;
  }
  return false;
}

// The native path of an ini file. A name without a folder lies in the
// root's windows\ folder, where win.ini is.
std::optional<std::string> nativeIniPath(LPCSTR file, PathMust must) {
  std::string name = file ? file : kWinIni;
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  if (!hasFolder(name)) {
    std::string root = Kernel_RootDir();
    if (root.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return std::nullopt;
    }
    auto folder = Kernel_NativeToWindows(root + "/windows");
    if (!folder) return std::nullopt;
    name = *folder + "\\" + name;
  }
  return Kernel_MapPath(name, must);
}

// The file's bytes; empty with the last error set when it cannot be read.
bool loadIni(LPCSTR file, std::string* bytes) {
  auto native = nativeIniPath(file, PathMust::Exist);
  if (!native) return false;
  return kernel_files::ReadWholeFile(*native, bytes);
}

// Value of a key in the first section of that name; the first duplicate
// key wins.
std::optional<std::string_view> findValue(const Document& doc, std::string_view section,
                                          std::string_view key) {
  size_t header = doc.findSection(section);
  if (header == Document::npos) return std::nullopt;
  size_t end = doc.sectionEnd(header);
  std::string_view wanted = kernel_ini::Trim(key);
  std::string_view k, v;
  for (size_t i = header + 1; i < end; ++i)
    if (kernel_ini::IniEntry(doc.line(i), &k, &v) && Kernel_EqualNoCase(k, wanted)) return v;
  return std::nullopt;
}

// Copies a text cut at size - 1; returns the count without the zero.
DWORD copyText(std::string_view text, LPSTR buffer, DWORD size) {
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// Copies names as a list: each followed by a zero, one more zero at the
// end. A list that does not fit is cut at size - 2 and closed by two zeros;
// the count is then size - 2, which is how callers learn to grow.
DWORD copyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size) {
  std::string list;
  for (const std::string& item : items) {
    list += item;
    list += '\0';
  }
  if (list.empty()) {
    buffer[0] = 0;
    if (size >= 2) buffer[1] = 0;
    return 0;
  }
  list += '\0';
  if (list.size() <= size) {
    std::memcpy(buffer, list.data(), list.size());
    return static_cast<DWORD>(list.size() - 1);
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

// Adds a name unless one equal without case is already there.
void addUnique(std::vector<std::string>& names, std::unordered_set<std::string>& seen,
               std::string_view name) {
  if (seen.insert(Kernel_ToUpper(name)).second) names.emplace_back(name);
}

std::vector<std::string> sectionNames(const Document& doc) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  std::string_view name;
  for (size_t i = 0; i < doc.lineCount(); ++i)
    // An empty name ("[]") would end the list early.
    if (doc.sectionName(i, &name) && !name.empty()) addUnique(names, seen, name);
  return names;
}

// Keys of the first section of that name; with values, "key=value" lines.
std::vector<std::string> sectionEntries(const Document& doc, std::string_view section,
                                        bool with_values) {
  std::vector<std::string> entries;
  size_t header = doc.findSection(section);
  if (header == Document::npos) return entries;
  std::unordered_set<std::string> seen;
  std::string_view k, v;
  for (size_t i = header + 1, end = doc.sectionEnd(header); i < end; ++i) {
    if (!kernel_ini::IniEntry(doc.line(i), &k, &v)) continue;
    if (!seen.insert(Kernel_ToUpper(k)).second) continue;
    entries.push_back(with_values ? std::string(k) + "=" + std::string(v) : std::string(k));
  }
  return entries;
}

bool hasLineBreak(std::string_view text) {
  return text.find('\r') != std::string_view::npos || text.find('\n') != std::string_view::npos;
}

// A section name that reads back as written: no line break and no
// single-byte "]" (a trail byte 0x5D is part of its character).
bool validSectionName(std::string_view name) {
  if (kernel_ini::Trim(name).empty() || hasLineBreak(name)) return false;
  for (size_t i = 0; i < name.size();) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (Kernel_IsLeadByte(c) && i + 1 < name.size()) {
      i += 2;
      continue;
    }
    if (c == ']') return false;
    ++i;
  }
  return true;
}

bool validKeyName(std::string_view key) {
  std::string_view k = kernel_ini::Trim(key);
  return !k.empty() && k[0] != ';' && k[0] != '[' && key.find('=') == std::string_view::npos &&
         !hasLineBreak(key);
}

void deleteSection(Document& doc, std::string_view section) {
  for (size_t header; (header = doc.findSection(section)) != Document::npos;)
    doc.eraseLines(header, doc.sectionEnd(header));
}

void deleteKey(Document& doc, std::string_view section, std::string_view key) {
  size_t header = doc.findSection(section);
  if (header == Document::npos) return;
  std::string_view wanted = kernel_ini::Trim(key);
  std::string_view k;
  // Every duplicate goes, or the next one would surface as the value.
  for (size_t i = doc.sectionEnd(header); i-- > header + 1;)
    if (kernel_ini::IniEntry(doc.line(i), &k, nullptr) && Kernel_EqualNoCase(k, wanted))
      doc.eraseLines(i, i + 1);
}

void setKey(Document& doc, std::string_view section, std::string_view key, std::string_view value) {
  size_t header = doc.findSection(section);
  if (header == Document::npos) {
    std::vector<std::string> lines;
    if (doc.lineCount() > 0 && !kernel_ini::Trim(doc.line(doc.lineCount() - 1)).empty())
      lines.emplace_back();
    lines.push_back("[" + std::string(kernel_ini::Trim(section)) + "]");
    lines.push_back(std::string(kernel_ini::Trim(key)) + "=" + std::string(value));
    doc.insertLines(doc.lineCount(), lines);
    return;
  }
  std::string_view wanted = kernel_ini::Trim(key);
  std::string_view k;
  for (size_t i = header + 1, end = doc.sectionEnd(header); i < end; ++i) {
    if (kernel_ini::IniEntry(doc.line(i), &k, nullptr) && Kernel_EqualNoCase(k, wanted)) {
      // The key keeps the spelling the file gave it.
      doc.replaceLine(i, std::string(k) + "=" + std::string(value));
      return;
    }
  }
  doc.insertLines(doc.sectionInsertPoint(header),
                  {std::string(wanted) + "=" + std::string(value)});
}

}  // namespace

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                              DWORD size, LPCSTR file) {
  if (!buffer || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string bytes;
  bool loaded = loadIni(file, &bytes);
  DWORD error = loaded ? ERROR_SUCCESS : GetLastError();
  Document doc(std::move(bytes));

  if (!section) {
    DWORD n = copyList(sectionNames(doc), buffer, size);
    SetLastError(error);
    return n;
  }
  if (!key) {
    DWORD n = copyList(sectionEntries(doc, section, false), buffer, size);
    SetLastError(error);
    return n;
  }
  if (loaded) {
    if (auto value = findValue(doc, section, key)) {
      SetLastError(ERROR_SUCCESS);
      return copyText(*value, buffer, size);
    }
    error = ERROR_FILE_NOT_FOUND;
  }
  std::string_view fallback = default_value ? default_value : "";
  while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t'))
    fallback.remove_suffix(1);
  DWORD n = copyText(fallback, buffer, size);
  SetLastError(error);
  return n;
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file) {
  if (!section || !key) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<UINT>(default_value);
  }
  std::string bytes;
  if (!loadIni(file, &bytes)) return static_cast<UINT>(default_value);
  Document doc(std::move(bytes));
  auto value = findValue(doc, section, key);
  if (!value || value->empty()) {
    SetLastError(value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return static_cast<UINT>(default_value);
  }
  SetLastError(ERROR_SUCCESS);
  std::string_view text = *value;
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t result = 0;  // unsigned: an overlong number wraps instead of overflowing
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    result = result * 10u + static_cast<uint32_t>(text[i] - '0');
  return negative ? 0u - result : result;
}

DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file) {
  if (!buffer || size == 0 || !section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string bytes;
  bool loaded = loadIni(file, &bytes);
  DWORD error = loaded ? ERROR_SUCCESS : GetLastError();
  Document doc(std::move(bytes));
  DWORD n = copyList(sectionEntries(doc, section, true), buffer, size);
  SetLastError(error);
  return n;
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section) {
    // (NULL, NULL, NULL) flushes a cache on Windows; we keep none.
    if (!key && !value) {
      SetLastError(ERROR_SUCCESS);
      return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!validSectionName(section) || (key && !validKeyName(key)) || (value && hasLineBreak(value))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto native = nativeIniPath(file, PathMust::MayCreate);
  if (!native) return FALSE;
  bool ok = kernel_files::RewriteFile(*native, [&](std::string& bytes, bool) {
    Document doc(bytes);
    if (!key)
      deleteSection(doc, section);
    else if (!value)
      deleteKey(doc, section, key);
    else
      setKey(doc, section, key, value);
    bytes = doc.bytes();
    return true;
  });
  return ok ? TRUE : FALSE;
}

DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size) {
  return GetPrivateProfileString(section, key, default_value, buffer, size, kWinIni);
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, INT default_value) {
  return GetPrivateProfileInt(section, key, default_value, kWinIni);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, kWinIni);
}
