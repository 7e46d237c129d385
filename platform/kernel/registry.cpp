// The registry store: the root's registry.txt, a section per key path and a
// line per value:
//
//   [HKEY_CURRENT_USER\Software\Vek]
//   "Name"="text with \" and \\ escaped, \x0D for control bytes"
//   "Count"=dword:0000002a
//   "Blob"=hex:01,02,ff
//   "Other"=hex(2):41,00           any other type, by number
//   @="the key's default value"
//
// Text stays CP932: a double-byte character is written as it stands (its
// trail byte may be 0x5C and is not an escape). A key exists when its
// section does or a section below it does, so creating A\B\C makes A and
// A\B exist without lines of their own.
#include "platform/kernel/registry.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file_rewrite.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/ini_document.h"
#include "platform/kernel/text.h"

using kernel_ini::Document;

namespace {

// Handle-table object for an opened key; it holds only the full path, so every call through the
// handle reads the store afresh and sees changes made through other handles.
class RegistryKeyObject : public KernelObject {
 public:
  explicit RegistryKeyObject(std::string p) : path(std::move(p)) {}
  KernelObjectKind kind() const override { return KernelObjectKind::RegistryKey; }
  const std::string path;
};

// Second-byte ranges of a two-byte character: 0x40–0x7E and 0x80–0xFC, so bytes such as 0x5C ('\')
// and 0x5D (']') can be trail bytes.
bool isTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// A lead byte followed by a valid trail byte: one character of two bytes.
bool isPair(std::string_view text, size_t i) {
  // joinPath, appendEscaped, readEscaped and namesKeyOrChild test this before anything else, so a
  // trail byte is never taken for a separator, quote or escape.
  return i + 1 < text.size() && Kernel_IsLeadByte(static_cast<unsigned char>(text[i])) &&
         isTrail(static_cast<unsigned char>(text[i + 1]));
}

// The four predefined roots map to fixed names and need no handle-table entry; any other value is
// looked up as an opened key.
std::optional<std::string> rootName(HKEY key) {
  switch (key) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    default: return std::nullopt;
  }
}

// The path a key handle names, or nullopt (ERROR_INVALID_HANDLE).
std::optional<std::string> keyPath(HKEY key) {
  if (auto root = rootName(key)) return root;
  auto object = Kernel_HandleGetAs<RegistryKeyObject>(key, KernelObjectKind::RegistryKey);
  // A handle that is missing or of another object kind gives nullopt.
  if (!object) return std::nullopt;
  return object->path;
}

// Joins a sub-key to a path: empty components dropped, "\" single-byte only.
// False for text a section header cannot hold (line breaks, a single-byte "]").
bool joinPath(std::string* path, LPCSTR subkey) {
  // A null sub-key leaves the path unchanged, which callers detect by comparing it with the base
  // path.
  if (!subkey) return true;
  std::string_view text = subkey;
  std::string component;
  // Empty components are skipped, so appending "\Software\\Vek\" to "HKEY_CURRENT_USER" yields
  // "HKEY_CURRENT_USER\Software\Vek".
  auto flush = [&] {
    if (!component.empty()) *path += "\\" + component;
    component.clear();
  };
  for (size_t i = 0; i < text.size();) {
    if (isPair(text, i)) {
      component.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    char c = text[i++];
    if (c == '\r' || c == '\n' || c == ']') return false;
    if (c == '\\')
      flush();
    else
      component += c;
  }
  flush();
  return true;
}

std::string registryFile() {
  std::string root = Kernel_RootDir();
  // Empty when there is no root directory; callers turn that into ERROR_PATH_NOT_FOUND.
  return root.empty() ? std::string() : root + "/registry.txt";
}

// Loads the store; a missing file is an empty store.
bool loadStore(Document* doc) {
  std::string file = registryFile();
  if (file.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::string bytes;
  if (!kernel_files::ReadWholeFile(file, &bytes)) {
    // Any other read failure returns false with the last error as it stands, and callers report it
    // through lastErrorOr.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    bytes.clear();
  }
  *doc = Document(std::move(bytes));
  return true;
}

// True when `name` is `path` itself or a key below it.
bool namesKeyOrChild(std::string_view name, std::string_view path) {
  // A name shorter than the path can be neither the key nor below it.
  if (name.size() < path.size()) return false;
  size_t i = 0;
  while (i < path.size()) i += isPair(name, i) ? 2 : 1;
  if (i != path.size()) return false;  // path ends inside a character of name
  if (!Kernel_EqualNoCase(name.substr(0, path.size()), path)) return false;
  // The next byte must be a separator, so for path "A\B" the name "A\B\C" matches and "A\BC" does
  // not; case is ignored in the prefix.
  return name.size() == path.size() || name[path.size()] == '\\';
}

// Scans every section header, so a key exists through any descendant even without a section of its
// own, and a header differing only in case counts too.
bool keyExists(const Document& doc, std::string_view path) {
  std::string_view name;
  for (size_t i = 0; i < doc.lineCount(); ++i)
    if (doc.sectionName(i, &name) && namesKeyOrChild(name, path)) return true;
  return false;
}

// ---- value lines ---------------------------------------------------------

void appendEscaped(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    if (isPair(text, i)) {
      out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[i++]);
    // For example, the text a"b\c is written as "a\"b\\c".
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F || Kernel_IsLeadByte(c)) {
      // Control bytes and a lead byte without its trail are spelled out, so
      // the reader never pairs a lead byte with the closing quote.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

// Value of one hex digit in either case, or -1 for any other character.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at text[*pos] == '"'; leaves *pos after the closing quote.
std::optional<std::string> readEscaped(std::string_view text, size_t* pos) {
  // Starts after the opening quote; nullopt when the text ends before a closing quote or right
  // after a backslash.
  size_t i = *pos + 1;
  std::string out;
  while (i < text.size()) {
    if (isPair(text, i)) {
      out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    char c = text[i++];
    if (c == '"') {
      *pos = i;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= text.size()) return std::nullopt;
    char e = text[i++];
    // \x takes exactly two hex digits. With fewer, and for any other escape, the escaped character
    // itself is kept, so \q reads as q and \x4 as x4.
    if (e == 'x' && i + 1 < text.size() && hexDigit(text[i]) >= 0 && hexDigit(text[i + 1]) >= 0) {
      out += static_cast<char>(hexDigit(text[i]) * 16 + hexDigit(text[i + 1]));
      i += 2;
    } else {
      out += e;
    }
  }
  return std::nullopt;
}

// Value name of a line: "" for "@"; nullopt for lines that are no value.
std::optional<std::string> valueName(std::string_view line, size_t* after_equals = nullptr) {
  // Reads from the trimmed line: "@" for the default value or a quoted, escaped name, then
  // optional spaces or tabs and '='; any other line gives nullopt.
  std::string_view text = kernel_ini::Trim(line);
  size_t pos = 0;
  std::string name;
  if (text.empty()) return std::nullopt;
  if (text[0] == '@') {
    pos = 1;
  } else if (text[0] == '"') {
    auto n = readEscaped(text, &pos);
    if (!n) return std::nullopt;
    name = std::move(*n);
  } else {
    return std::nullopt;
  }
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  if (pos >= text.size() || text[pos] != '=') return std::nullopt;
  // The offset counts from the untrimmed line, so the blanks Trim dropped are added back: for "
  // @=dword:1" it is 2 + 1 + 1 = 4.
  if (after_equals) *after_equals = (text.data() - line.data()) + pos + 1;
  return name;
}

// A stored value: its type and raw bytes, with a REG_DWORD as four bytes, low byte first.
struct Value {
  DWORD type = REG_NONE;
  std::string data;  // REG_SZ without its final zero
};

// Reads the text after '=': a quoted text is REG_SZ, "dword:" takes hex digits, "hex:" is
// REG_BINARY and "hex(N):" is type N. Any other or malformed form gives nullopt.
std::optional<Value> parseData(std::string_view text) {
  text = kernel_ini::Trim(text);
  Value v;
  if (!text.empty() && text[0] == '"') {
    size_t pos = 0;
    auto s = readEscaped(text, &pos);
    if (!s) return std::nullopt;
    v.type = REG_SZ;
    v.data = std::move(*s);
    return v;
  }
  if (text.substr(0, 6) == "dword:") {
    std::string_view digits = text.substr(6);
    // At most eight digits, so n always fits in 32 bits.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    uint32_t n = 0;
    for (char c : digits) {
      int d = hexDigit(c);
      if (d < 0) return std::nullopt;
      n = n * 16 + static_cast<uint32_t>(d);
    }
    v.type = REG_DWORD;
    // Bytes go out low first: dword:0000002a becomes 2a 00 00 00.
    for (int i = 0; i < 4; ++i) v.data += static_cast<char>((n >> (8 * i)) & 0xFF);
    return v;
  }
  std::string_view bytes;
  if (text.substr(0, 4) == "hex:") {
    v.type = REG_BINARY;
    bytes = text.substr(4);
  } else if (text.substr(0, 4) == "hex(") {
    size_t close = text.find("):");
    // close == 4 is the empty "hex():". The type number is hex too, so "hex(10):" is type 16.
    if (close == std::string_view::npos || close == 4) return std::nullopt;
    uint32_t n = 0;
    for (char c : text.substr(4, close - 4)) {
      int d = hexDigit(c);
      if (d < 0) return std::nullopt;
      n = n * 16 + static_cast<uint32_t>(d);
    }
    v.type = n;
    bytes = text.substr(close + 2);
  } else {
    return std::nullopt;
  }
  for (size_t i = 0; i < bytes.size();) {
    // Commas and spaces between bytes are skipped, and the list may be empty. Each byte needs two
    // hex digits, so "01,2" fails.
    if (bytes[i] == ',' || bytes[i] == ' ') {
      ++i;
      continue;
    }
    if (i + 1 >= bytes.size() || hexDigit(bytes[i]) < 0 || hexDigit(bytes[i + 1]) < 0)
      return std::nullopt;
    v.data += static_cast<char>(hexDigit(bytes[i]) * 16 + hexDigit(bytes[i + 1]));
    i += 2;
  }
  return v;
}

// Builds the store's line for a value; an empty name is written as "@", the default value.
std::string formatLine(std::string_view name, DWORD type, const BYTE* data, DWORD size) {
  std::string line;
  if (name.empty())
    line.push_back('@');
  else
    appendEscaped(line, name);
  line += '=';
  // Null data counts as empty, whatever size says.
  std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
  if (type == REG_SZ) {
    // Only one final zero is dropped, and RegQueryValueEx adds one back, so text set with its zero
    // reads back the same.
    if (!bytes.empty() && bytes.back() == 0) bytes.remove_suffix(1);
    appendEscaped(line, bytes);
  } else if (type == REG_DWORD && bytes.size() == 4) {
    uint32_t n = 0;
    // Rebuilds the number low byte first, so the bytes 2a 00 00 00 print as dword:0000002a.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[i]);
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", n);
    line += text;
  } else {
    char head[24];
    if (type == REG_BINARY)
      std::snprintf(head, sizeof head, "hex:");
    else
      std::snprintf(head, sizeof head, "hex(%x):", type);
    line += head;
    for (size_t i = 0; i < bytes.size(); ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, i ? ",%02x" : "%02x", static_cast<unsigned char>(bytes[i]));
      line += hex;
    }
  }
  return line;
}

// Index of the first line of value `name` in the key's section, or npos.
size_t findValueLine(const Document& doc, size_t header, std::string_view name) {
  // Only lines before sectionEnd belong to the key; names match without regard to case, and the
  // first match wins.
  for (size_t i = header + 1, end = doc.sectionEnd(header); i < end; ++i) {
    auto n = valueName(doc.line(i));
    if (n && Kernel_EqualNoCase(*n, name)) return i;
  }
  return Document::npos;
}

// fallback covers a failure that left no last error.
LONG lastErrorOr(LONG fallback) {
  DWORD e = GetLastError();
  return e ? static_cast<LONG>(e) : fallback;
}

// Each open or create makes a new handle, even for the same path, and RegCloseKey removes it;
// callers report a zero handle as ERROR_NOT_ENOUGH_MEMORY.
HKEY openHandle(const std::string& path) {
  return Kernel_HandleAdd(std::make_shared<RegistryKeyObject>(path));
}

}  // namespace

// Appends the key's section when neither it nor a key below it exists, then opens a handle; class,
// options, access and security have no effect.
LONG RegCreateKeyEx(HKEY key, LPCSTR subkey, DWORD reserved, LPSTR class_name, DWORD options,
                    DWORD access, void* security, HKEY* result, DWORD* disposition) {
  (void)reserved, (void)class_name, (void)options, (void)access, (void)security;
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  auto path = keyPath(key);
  if (!path) return ERROR_INVALID_HANDLE;
  std::string base = *path;
  if (!joinPath(&*path, subkey)) return ERROR_INVALID_PARAMETER;
  DWORD how = REG_OPENED_EXISTING_KEY;
  // When the path is unchanged (a null sub-key or only separators), the base is opened as it
  // stands, the store is not touched, and the disposition says the key existed.
  if (*path != base) {
    std::string file = registryFile();
    if (file.empty()) return ERROR_PATH_NOT_FOUND;
    bool ok = kernel_files::RewriteFile(file, [&](std::string& bytes, bool) {
      Document doc(bytes);
      if (!keyExists(doc, *path)) {
        std::vector<std::string> lines;
        // A blank line goes before the new header unless the file already ends with one, which
        // keeps sections apart.
        if (doc.lineCount() > 0 && !kernel_ini::Trim(doc.line(doc.lineCount() - 1)).empty())
          lines.emplace_back();
        lines.push_back("[" + *path + "]");
        doc.insertLines(doc.lineCount(), lines);
        // how changes only when the section is actually appended here.
        how = REG_CREATED_NEW_KEY;
      }
      bytes = doc.bytes();
      return true;
    });
    if (!ok) return lastErrorOr(ERROR_ACCESS_DENIED);
  }
  HKEY handle = openHandle(*path);
  if (!handle) return ERROR_NOT_ENOUGH_MEMORY;
  *result = handle;
  if (disposition) *disposition = how;
  return ERROR_SUCCESS;
}

// Opens a handle only after checking that the key exists in the store. Here a sub-key a section
// header cannot hold is simply not found, where RegCreateKeyEx rejects it as a bad parameter.
LONG RegOpenKeyEx(HKEY key, LPCSTR subkey, DWORD options, DWORD access, HKEY* result) {
  (void)options, (void)access;
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  auto path = keyPath(key);
  if (!path) return ERROR_INVALID_HANDLE;
  std::string base = *path;
  if (!joinPath(&*path, subkey)) return ERROR_FILE_NOT_FOUND;
  // An unchanged path is opened without reading the store, so a root or an open handle reopens
  // even when the store is missing.
  if (*path != base) {
    Document doc;
    if (!loadStore(&doc)) return lastErrorOr(ERROR_FILE_NOT_FOUND);
    if (!keyExists(doc, *path)) return ERROR_FILE_NOT_FOUND;
  }
  HKEY handle = openHandle(*path);
  if (!handle) return ERROR_NOT_ENOUGH_MEMORY;
  *result = handle;
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
  (void)reserved;
  // Data needs a size to give its room; null data asks only for the type and size.
  if (data && !size) return ERROR_INVALID_PARAMETER;
  auto path = keyPath(key);
  if (!path) return ERROR_INVALID_HANDLE;
  Document doc;
  if (!loadStore(&doc)) return lastErrorOr(ERROR_FILE_NOT_FOUND);
  // The key must have a section of its own: a key that exists only through keys below it has no
  // values and reports ERROR_FILE_NOT_FOUND.
  size_t header = doc.findSection(*path);
  if (header == Document::npos) return ERROR_FILE_NOT_FOUND;
  size_t line = findValueLine(doc, header, name ? name : "");
  if (line == Document::npos) return ERROR_FILE_NOT_FOUND;
  size_t after = 0;
  // Run again only for the offset after '='; findValueLine already matched this line, so the name
  // parses.
  valueName(doc.line(line), &after);
  auto value = parseData(doc.line(line).substr(after));
  // A value line whose data cannot be parsed reads as a missing value.
  if (!value) return ERROR_FILE_NOT_FOUND;
  // Texts come back with their final zero, as they are set.
  if (value->type == REG_SZ || value->type == REG_EXPAND_SZ) value->data += '\0';
  DWORD needed = static_cast<DWORD>(value->data.size());
  if (type) *type = value->type;
  if (!data) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  // For example, "abc" needs 4 bytes with its zero: a size of 3 gets ERROR_MORE_DATA and *size =
  // 4, and nothing is copied.
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, value->data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  (void)reserved;
  if (!data && size) return ERROR_INVALID_PARAMETER;
  auto path = keyPath(key);
  if (!path) return ERROR_INVALID_HANDLE;
  std::string value_name = name ? name : "";
  // Formatted once, before the rewrite, for the two cases that add a new line.
  std::string line = formatLine(value_name, type, data, size);
  std::string file = registryFile();
  if (file.empty()) return ERROR_PATH_NOT_FOUND;
  bool ok = kernel_files::RewriteFile(file, [&](std::string& bytes, bool) {
    Document doc(bytes);
    size_t header = doc.findSection(*path);
    // Setting a value on a key without a section of its own appends the header and the value
    // together, so the key comes into being too.
    if (header == Document::npos) {
      std::vector<std::string> lines;
      if (doc.lineCount() > 0 && !kernel_ini::Trim(doc.line(doc.lineCount() - 1)).empty())
        lines.emplace_back();
      lines.push_back("[" + *path + "]");
      lines.push_back(line);
      doc.insertLines(doc.lineCount(), lines);
    } else if (size_t at = findValueLine(doc, header, value_name); at != Document::npos) {
      // The value keeps the spelling of its name that the store has.
      doc.replaceLine(at, formatLine(valueName(doc.line(at)).value_or(value_name), type, data, size));
    } else {
      // A new value goes at sectionInsertPoint of the section findSection returned.
      doc.insertLines(doc.sectionInsertPoint(header), {line});
    }
    bytes = doc.bytes();
    return true;
  });
  return ok ? static_cast<LONG>(ERROR_SUCCESS) : lastErrorOr(ERROR_ACCESS_DENIED);
}

// Removes every matching value line in the section findSection returns; a missing section or value
// gives ERROR_FILE_NOT_FOUND.
LONG RegDeleteValue(HKEY key, LPCSTR name) {
  auto path = keyPath(key);
  if (!path) return ERROR_INVALID_HANDLE;
  std::string file = registryFile();
  if (file.empty()) return ERROR_PATH_NOT_FOUND;
  std::string value_name = name ? name : "";
  bool found = false;
  bool ok = kernel_files::RewriteFile(file, [&](std::string& bytes, bool) {
    Document doc(bytes);
    size_t header = doc.findSection(*path);
    if (header == Document::npos) return true;
    // Duplicates go too, or the next one would surface.
    for (size_t at; (at = findValueLine(doc, header, value_name)) != Document::npos;) {
      found = true;
      doc.eraseLines(at, at + 1);
    }
    bytes = doc.bytes();
    return true;
  });
  if (!ok) return lastErrorOr(ERROR_ACCESS_DENIED);
  return found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegCloseKey(HKEY key) {
  // Roots are never in the handle table, so closing one succeeds and changes nothing.
  if (rootName(key)) return ERROR_SUCCESS;
  // A handle of another kind is refused rather than removed from the table.
  if (!Kernel_HandleGetAs<RegistryKeyObject>(key, KernelObjectKind::RegistryKey))
    return ERROR_INVALID_HANDLE;
  return Kernel_HandleRemove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegDeleteKey(HKEY key, LPCSTR subkey) {
  auto path = keyPath(key);
  if (!path) return ERROR_INVALID_HANDLE;
  if (!subkey || !*subkey) return ERROR_INVALID_PARAMETER;  // a key never deletes itself here
  if (!joinPath(&*path, subkey)) return ERROR_FILE_NOT_FOUND;
  // A sub-key of only separators joins to nothing, so RegDeleteKey(HKEY_CURRENT_USER, "\") would
  // name the root itself; that is refused.
  if (rootName(key) && *path == *rootName(key)) return ERROR_ACCESS_DENIED;
  std::string file = registryFile();
  if (file.empty()) return ERROR_PATH_NOT_FOUND;
  LONG result = ERROR_SUCCESS;
  bool ok = kernel_files::RewriteFile(file, [&](std::string& bytes, bool) {
    Document doc(bytes);
    // Existence counts descendants, so a key known only through keys below it reaches the subkey
    // check and is refused there.
    if (!keyExists(doc, *path)) {
      result = ERROR_FILE_NOT_FOUND;
      return true;
    }
    std::string_view name;
    for (size_t i = 0; i < doc.lineCount(); ++i) {
      // namesKeyOrChild has already matched, so a longer name is a strict descendant, such as
      // "A\B\C" when deleting "A\B".
      if (doc.sectionName(i, &name) && namesKeyOrChild(name, *path) && name.size() != path->size()) {
        result = ERROR_ACCESS_DENIED;  // subkeys first, as Windows asks
        return true;
      }
    }
    // Every section of the key goes with its values (a store edited by hand
    // may hold it twice).
    for (size_t header; (header = doc.findSection(*path)) != Document::npos;)
      doc.eraseLines(header, doc.sectionEnd(header));
    bytes = doc.bytes();
    return true;
  });
  if (!ok) return lastErrorOr(ERROR_ACCESS_DENIED);
  return result;
}
