/*
 * Reads and writes the .PSH pen table. Psh_Load reads the whole file, splits it into lines, checks
 * the "VEKPSH 1" header and parses MODE, PEN and LAYER lines into a PshDocument, refusing the
 * whole file at the first bad line. Psh_Save rebuilds the text from the document (mode, then pens
 * in ascending number, then layers in stored order), writes it to a temporary file and renames
 * that over the path. Each width carries the text it was read from, so a width nobody changed is
 * written back exactly as it was spelled.
 */
#include "maker/pshpen/psh_document.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <string>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"

namespace {

// Larger files are reported as malformed rather than read.
constexpr size_t kFileMax = 16 * 1024 * 1024;  // far above any real pen table

// Reads the whole file with one ReadFile call and fails when the file cannot be opened, is over
// kFileMax or is read short. missing is set only when the open failed and the path has no
// attributes at all, so a file that exists but cannot be opened counts as unusable, not absent.
bool readAll(const char* path, std::string& bytes, bool& missing) {
  missing = false;
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) {
    missing = GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES;
    return false;
  }
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && static_cast<uint64_t>(size.QuadPart) <= kFileMax;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    // An empty file succeeds with no bytes and no ReadFile call.
    ok = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                           got == bytes.size());
  }
  CloseHandle(file);
  return ok;
}

// Whole-token numbers: no trailing junk, in range.
bool toLong(const char* text, long low, long high, long* out) {
  // Without this check "" would read as 0, because strtol stops at once and *end is already the
  // terminator.
  if (!*text) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // errno catches values beyond the range of long, and *end rejects trailing text such as "12x".
  if (errno || *end || v < low || v > high) return false;
  *out = v;
  return true;
}

bool toWidth(const char* text, double* out) {
  if (!*text) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // strtod accepts "nan" and "inf"; isfinite turns both away.
  if (*end || !std::isfinite(v) || v < 0 || v > kPshWidthMax) return false;
  *out = v;
  return true;
}

// `count` tokens separated by single blanks. With `rest`, the text after
// the blank that follows the last token goes there; without, the last token
// ends the line.
bool tokens(const std::string& line, int count, std::vector<std::string>& out, std::string* rest) {
  out.clear();
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    const size_t end = line.find(' ', at);
    // The last token, when no rest is wanted, must be non-empty and hold no further blank, so "PEN
    // 1 1 2 3 0.1 x" fails.
    if (i == count - 1 && !rest) {
      if (end != std::string::npos || at >= line.size()) return false;
      out.push_back(line.substr(at));
      return true;
    }
    // A double blank or a missing blank fails. With rest, even the last token needs its following
    // blank, so "LAYER 1 2 3 0.1 " passes here with rest empty.
    if (end == std::string::npos || end == at) return false;
    out.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  *rest = line.substr(at);
  return true;
}

bool colourAndWidth(const std::vector<std::string>& t, size_t first, PshPen* pen) {
  long r, g, b;
  if (!toLong(t[first].c_str(), 0, 255, &r) || !toLong(t[first + 1].c_str(), 0, 255, &g) ||
      !toLong(t[first + 2].c_str(), 0, 255, &b) || !toWidth(t[first + 3].c_str(), &pen->width_mm))
    return false;
  // The spelling is stored only after it parsed, so width_text always reads as a valid width.
  pen->width_text = t[first + 3];
  pen->red = static_cast<uint8_t>(r);
  pen->green = static_cast<uint8_t>(g);
  pen->blue = static_cast<uint8_t>(b);
  return true;
}

bool parseLine(const std::string& line, PshDocument* doc) {
  std::vector<std::string> t;
  std::string rest;
  // Keywords match as prefixes with their blank. Repeated lines are allowed, and the later one
  // wins.
  if (line.rfind("MODE ", 0) == 0) {
    long mode;
    // Here the mode may be -1000..1000, wider than the 1 or 2 the setters store.
    if (!tokens(line, 2, t, nullptr) || !toLong(t[1].c_str(), -1000, 1000, &mode)) return false;
    doc->mode = static_cast<int>(mode);
    return true;
  }
  if (line.rfind("PEN ", 0) == 0) {
    long n;
    PshPen pen;
    if (!tokens(line, 6, t, nullptr) || !toLong(t[1].c_str(), 1, kPshPenMax, &n) || !colourAndWidth(t, 2, &pen))
      return false;
    // A repeated pen number replaces the earlier entry.
    doc->pens[static_cast<int>(n)] = pen;
    return true;
  }
  if (line.rfind("LAYER ", 0) == 0) {
    PshPen pen;
    // The name is all the text after the width's blank, blanks included: "LAYER 1 1 1 1 a b" names
    // the layer "a b".
    if (!tokens(line, 5, t, &rest) || !colourAndWidth(t, 1, &pen)) return false;
    if (rest.empty() || rest.size() > kPshLayerNameMax) return false;
    // A repeated layer overwrites the first one in place, so the order follows first appearance
    // and names stay unique.
    if (PshPen* existing = Psh_FindLayer(*doc, rest)) *existing = pen;
    else doc->layers.emplace_back(rest, pen);
    return true;
  }
  return false;
}

// The width as the file spelled it while that still reads as the value;
// else the shortest decimal that reads back as it ("0.35", never
// "0.34999999999999998").
std::string widthText(const PshPen& pen) {
  // For example, "0.250" reads as 0.25 and is kept while the width stays 0.25. After a change to
  // 0.7 it no longer matches, and 0.7 is formatted anew.
  if (!pen.width_text.empty() && std::strtod(pen.width_text.c_str(), nullptr) == pen.width_mm) return pen.width_text;
  char text[64];
  // Fixed format with no precision gives the shortest digits that read back, for example "0.7" or
  // "1000".
  const auto done = std::to_chars(text, text + sizeof text, pen.width_mm, std::chars_format::fixed);
  return done.ec == std::errc() ? std::string(text, done.ptr) : "0";
}

}  // namespace

PshPen* Psh_FindLayer(PshDocument& doc, const std::string& name) {
  for (auto& layer : doc.layers)
    if (layer.first == name) return &layer.second;
  return nullptr;
}

PshRead Psh_Load(const char* path, PshDocument* out) {
  *out = PshDocument{};
  std::string bytes;
  bool missing = false;
  // A null path leaves missing false and so reports malformed.
  if (!path || !readAll(path, bytes, missing)) return missing ? PshRead::kMissing : PshRead::kMalformed;
  // Any NUL byte marks the file as not text.
  if (bytes.find('\0') != std::string::npos) return PshRead::kMalformed;
  bool first = true;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    // One CR before each LF is dropped, so CRLF files and bare-LF files both read. Any other CR is
    // refused.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\r') != std::string::npos) return PshRead::kMalformed;
    if (first) {
      // This check runs before blank lines are skipped, so an empty first line also fails.
      if (line != "VEKPSH 1") return PshRead::kMalformed;
      first = false;
      continue;
    }
    if (line.empty()) continue;
    if (!parseLine(line, out)) return PshRead::kMalformed;
  }
  // A file with no bytes never reaches its header, so it is malformed, not an empty document.
  return first ? PshRead::kMalformed : PshRead::kOk;
}

bool Psh_Save(const char* path, const PshDocument& doc) {
  // Lines of any length: a layer name of 255 bytes or a width spelled with
  // many digits is written whole.
  const auto colour = [](const PshPen& p) {
    return std::to_string(p.red) + " " + std::to_string(p.green) + " " + std::to_string(p.blue) + " " + widthText(p);
  };
  std::string text = "VEKPSH 1\r\nMODE " + std::to_string(doc.mode) + "\r\n";
  // std::map iteration writes the pens in ascending number, whatever order they were set in.
  for (const auto& [n, p] : doc.pens) text += "PEN " + std::to_string(n) + " " + colour(p) + "\r\n";
  for (const auto& [name, p] : doc.layers) text += "LAYER " + colour(p) + " " + name + "\r\n";
  const std::string temp = std::string(path) + ".$$$";
  // CREATE_ALWAYS truncates any temporary left over from an earlier failed save.
  HANDLE file = CreateFile(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size();
  // The handle is closed even after a failed write, and a failed close also fails the save.
  ok = CloseHandle(file) && ok;
  // The old file is replaced only after the full text was written and closed. If the rename fails,
  // the temporary is deleted and the path keeps its old contents.
  if (ok && MoveFileEx(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFile(temp.c_str());
  return false;
}
