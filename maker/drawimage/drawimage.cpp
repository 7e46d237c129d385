/*
 * Answers drawing-kind questions from the kind table, which it reads afresh through
 * GetPrivateProfileString on every call. TablePath locates the table in the vek folder, Value
 * fetches one key of a section named by id, and each exported function shapes that text into the
 * caller's fixed-size buffer. Names are cut with Kernel_CutLength so that no double-byte character
 * is split. Pen queries read the PENS count first, then PEN1 upward.
 */
#include "maker/drawimage/drawimage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "maker/settings/settings.h"
#include "platform/kernel/ini.h"
#include "platform/kernel/text_cut.h"

namespace {

std::string TablePath() {
  char dir[MAX_PATH] = {};
  if (!VekIni_GetVekDir(dir)) return {};
  return std::string(dir) + "\\" + kDrawKindTable;
}

std::string Value(const char* section, const char* key) {
  const std::string path = TablePath();
  if (path.empty()) return {};
  char buffer[1024] = {};
  // A missing file, section or key all leave the empty default, and a longer value comes back
  // truncated to 1023 bytes.
  GetPrivateProfileString(section, key, "", buffer, sizeof buffer, path.c_str());
  return buffer;
}
// Key of section `id`; empty when the table or the key is missing.
std::string Value(int id, const char* key) {
  char section[16];
  std::snprintf(section, sizeof section, "%d", id);
  return Value(section, key);
}

// The text cut to `size` bytes without splitting a double-byte character.
std::string Cut(const std::string& text, size_t size) { return text.substr(0, Kernel_CutLength(text, size)); }

std::string Trimmed(const char* text, size_t size) {
  // strnlen stops at size, so a 16-byte header field with no terminator is read no further; for
  // example, "SURVEY          " trims to "SURVEY".
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int PenCount(int id) {
  const std::string v = Value(id, "PENS");
  const long n = std::strtol(v.c_str(), nullptr, 10);
  // A non-numeric, zero, negative or over-9999 count reads as 0, so the kind looks penless.
  return n > 0 && n <= 9999 ? static_cast<int>(n) : 0;
}

// "number,name" of pen entry `index`.
bool PenEntry(int id, int index, int32_t* pen, std::string* name) {
  char key[16];
  std::snprintf(key, sizeof key, "PEN%d", index);
  const std::string v = Value(id, key);
  const size_t comma = v.find(',');
  // An entry without a comma counts as absent; strtol reads the number before the comma, so
  // "7,ABC" gives pen 7.
  if (v.empty() || comma == std::string::npos) return false;
  *pen = static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10));
  *name = Cut(v.substr(comma + 1), 16);
  return true;
}

}  // namespace

int VekIMG_ZmnID_GetZmnName(int id, int, char* out, int) {
  if (!out) return 0;
  out[0] = 0;
  const std::string name = Cut(Value(id, "NAME"), 8);
  if (name.empty()) return 0;
  // %-8s pads a shorter name with blanks, so a 6-byte name gets two blanks before the terminator.
  std::snprintf(out, 9, "%-8s", name.c_str());
  return 1;
}

int VekIMG_ZFile_GetDrawID(const char* name, int32_t* id, int) {
  if (id) *id = 0;
  if (!name) return 0;
  const std::string wanted = Trimmed(name, 16);
  if (wanted.empty()) return 0;
  const std::string ids = Value("DRAWKIND", "IDS");
  for (const char* s = ids.c_str(); *s;) {
    char* end = nullptr;
    const long candidate = std::strtol(s, &end, 10);
    if (end == s) break;
    // Parsing stops at the first text that is not a number, and ids outside 1..32767 are skipped.
    s = *end == ',' ? end + 1 : end;
    if (candidate <= 0 || candidate > 32767) continue;
    const std::string kind = Cut(Value(static_cast<int>(candidate), "KIND"), 16);
    if (Trimmed(kind.c_str(), kind.size()) == wanted) {
      if (id) *id = static_cast<int32_t>(candidate);
      return 1;
    }
  }
  return 0;
}

int VekIMG_ZmnID_GetDrawMaxCount(int id) { return PenCount(id); }

int VekIMG_ZmnID_GetDrawPenNoName(int id, int index, int32_t* pen, char* name) {
  if (name) name[0] = 0;
  if (index < 1 || index > PenCount(id)) return 0;
  int32_t number = 0;
  std::string text;
  if (!PenEntry(id, index, &number, &text)) return 0;
  if (pen) *pen = number;
  if (name) std::snprintf(name, 17, "%s", text.c_str());
  return 1;
}

int VekIMG_ZmnID_GetDrawPenName(int id, int pen, char* name) {
  if (name) name[0] = 0;
  const int count = PenCount(id);
  // The first entry with the number wins, so a duplicated pen number answers with its earlier
  // name.
  for (int i = 1; i <= count; ++i) {
    int32_t number = 0;
    std::string text;
    if (PenEntry(id, i, &number, &text) && number == pen) {
      if (name) std::snprintf(name, 17, "%s", text.c_str());
      return 1;
    }
  }
  return 0;
}
