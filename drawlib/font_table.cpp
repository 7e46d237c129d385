/*
 * Reads the font table file into one process-wide table on the first lookup and answers number
 * lookups from it. Each line gives a number, a half-width flag, then a stroke font name in its
 * first 19 bytes and a face name from byte 19 on. An entry's class is worked out from its face or
 * number on first request and cached in the entry until FontTbl_Free clears the table.
 */
#include "drawlib/font_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/system.h"
#include "toolframe/sjis.h"

namespace {

constexpr size_t kLineBound = 512;

// loaded is set only after a successful read, so a missing file is tried again at the next lookup.
struct Table {
  bool loaded = false;
  std::vector<FontTblEntry> entries;
};

Table& T() {
  static Table table;
  return table;
}

// Length of `text` cut to at most `limit` bytes without splitting a
// two-byte character.
size_t CutBytes(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text.size();
  // A lead byte in the last allowed position would lose its trail byte, so the cut moves back one:
  // limit 18 with a lead byte at offset 17 keeps 17 bytes.
  if (Sjis_CharKindAt(text.c_str(), static_cast<int>(limit - 1)) == kSjisLead) return limit - 1;
  return limit;
}

void CopyTrimmed(const std::string& text, size_t limit, char* out) {
  size_t n = CutBytes(text, limit);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  Sjis_TrimRight(out);
}

// Reads one line of at most kLineBound bytes; the rest of a longer line is
// skipped. The line end (LF or CR LF) is not kept. False at the end.
bool ReadLine(FILE* file, std::string* line) {
  line->clear();
  int c;
  // any turns true once a byte is read, so an empty line still counts and only the end of the file
  // stops reading.
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line->size() < kLineBound) line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  return p;
}

bool ParseNumber(const char** p, long* out) {
  const char* start = SkipBlanks(*p);
  char* end = nullptr;
  long v = std::strtol(start, &end, 10);
  if (end == start) return false;
  *out = v;
  *p = end;
  return true;
}

bool ParseLine(const std::string& line, FontTblEntry* entry) {
  const char* p = line.c_str();
  long number = 0, half = 0;
  if (!ParseNumber(&p, &number) || !ParseNumber(&p, &half)) return false;
  std::string rest = SkipBlanks(p);
  *entry = FontTblEntry{};
  // Values beyond the fields' ranges are truncated by the casts.
  entry->number = static_cast<int16_t>(number);
  entry->half_width = static_cast<uint8_t>(half);
  entry->font_class = -1;
  // The stroke name takes at most 18 bytes of the rest and the face at most 54 bytes from offset
  // 19, each zero-terminated and right-trimmed; a rest of 19 bytes or fewer leaves the face empty.
  CopyTrimmed(rest, kFontTblStrokeBytes - 1, entry->stroke);
  if (rest.size() > 19) CopyTrimmed(rest.substr(19), kFontTblFaceBytes - 1, entry->face);
  return true;
}

const FontTblEntry* FindEntry(int number) {
  if (!FontTbl_Load()) return nullptr;
  for (FontTblEntry& e : T().entries)
    if (e.number == number) return &e;
  return nullptr;
}

}  // namespace

int FontTbl_Load() {
  Table& t = T();
  if (t.loaded) return 1;
  char folder[MAX_PATH] = "";
  VekIni_GetFontDir(folder);
  std::string path = folder;
  path.append("\\QUZFONTN.TXT");
  FILE* file = crt_fopen(path.c_str(), "rb");
  if (!file) {
    Beep(1500, 100);
    std::printf(" ﾌｫﾝﾄ･ﾌｧｲﾙが見あたりません[%s]\n", path.c_str());
    std::fflush(stdout);
    return 0;
  }
  t.entries.clear();
  std::string line;
  // At most kFontTblMaxEntries parsed lines are kept; lines that fail to parse are skipped without
  // counting.
  while (t.entries.size() < kFontTblMaxEntries && ReadLine(file, &line)) {
    FontTblEntry entry;
    if (ParseLine(line, &entry)) t.entries.push_back(entry);
  }
  std::fclose(file);
  t.loaded = true;
  return 1;
}

void FontTbl_Free() {
  T().entries.clear();
  T().entries.shrink_to_fit();
  T().loaded = false;
}

int FontTbl_Find(int number, uint8_t* half_width, char* stroke, char* face) {
  // Outputs are cleared first, so a miss leaves them empty.
  if (half_width) *half_width = 0;
  if (stroke) stroke[0] = 0;
  if (face) face[0] = 0;
  const FontTblEntry* e = FindEntry(number);
  if (!e) return -1;
  if (half_width) *half_width = e->half_width;
  if (stroke) std::memcpy(stroke, e->stroke, kFontTblStrokeBytes);
  if (face) std::memcpy(face, e->face, kFontTblFaceBytes);
  return 0;
}

int FontTbl_ClassOf(int number, const char* face) {
  if (face && face[0]) {
    static const char* const kRules[][2] = {
        {"Mincho", "11"}, {"Gothic", "12"}, {"明朝", "11"}, {"高品位", "12"}, {"ｺﾞｼｯｸ", "12"}};
    // The rules are tried in order and the first one found in the face picks the class; a face
    // matching none gives 10.
    for (const auto& rule : kRules)
      if (Sjis_StrIStr(face, rule[0])) return std::atoi(rule[1]);
    return 10;
  }
  // Without a face: 98 and numbers from 100 give 10, 99 gives 0, and any other number is its own
  // class.
  if (number >= 100 || number == 98) return 10;
  if (number == 99) return 0;
  return number;
}

int FontTbl_Class(int number) {
  FontTblEntry* e = const_cast<FontTblEntry*>(FindEntry(number));
  if (!e) return 0;
  // The class is cached in the table entry, where -1 marks it as not yet worked out.
  if (e->font_class < 0) e->font_class = static_cast<int16_t>(FontTbl_ClassOf(e->number, e->face));
  return e->font_class;
}

int FontTbl_StrFontKind(int number, int raw) {
  int font_class = FontTbl_Class(number);
  if (raw) return font_class;
  switch (font_class) {
    case 10:
      return 0;
    case 11:
      return 1;
    case 12:
      return 2;
    default:
      return font_class;
  }
}

int FontTbl_IsHalfWidth(int number) {
  const FontTblEntry* e = FindEntry(number);
  // Only a flag of exactly 1 counts as half-width.
  return e && e->half_width == 1 ? 1 : 0;
}
