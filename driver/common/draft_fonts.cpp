/*
 * Reads the data files behind the driver's text output and decodes them. These are the face names
 * of fontdib.tbl, chosen by line, the 15-entry pen colour pallet, and the user font's key and
 * record files, whose 128-byte records DraftRast_UserGlyph turns into strokes. Every file is
 * opened through crt_fopen and held in a File, which closes it on each return path.
 */
#include "driver/common/draft_fonts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"
#include "platform/kernel/text.h"

namespace {

// unique_ptr calls the deleter only for a non-null pointer, so fclose never sees null.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// One line without its CR LF or LF; false at the end. Lines of any length.
bool ReadLine(FILE* f, std::string* line) {
  line->clear();
  int c;
  while ((c = std::fgetc(f)) != EOF && c != '\n') line->push_back(static_cast<char>(c));
  if (c == EOF && line->empty()) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// Bytes are appended to out; a read error only ends the loop, and true means only that the file
// opened.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* out) {
  File f(crt_fopen(path.c_str(), "rb"));
  if (!f) return false;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) out->insert(out->end(), buffer, buffer + n);
  return true;
}

}  // namespace

int DraftRast_WinFontName(int font, char face[32]) {
  face[0] = '\0';
  const int line_no = -static_cast<int16_t>(font);
  if (line_no < 1) return 0;
  char folder[MAX_PATH] = "";
  if (!VekIni_GetSheetDir(folder)) return 0;
  File f(crt_fopen((std::string(folder) + "\\fontdib.tbl").c_str(), "rb"));
  if (!f) return 0;
  std::string line;
  for (int n = 1; ReadLine(f.get(), &line); ++n) {
    if (n != line_no) continue;
    size_t start = line.find_first_not_of(" \t");
    // A line of blanks gives 0 with the face left empty.
    if (start == std::string::npos) return 0;
    // Cut on a character boundary: a lone lead byte would swallow the NUL.
    size_t end = start, length = line.size();
    while (end < length) {
      // A lead byte counts 2 bytes only when a trail byte follows it. With 30 bytes taken, a
      // 2-byte character would make 32, so the cut stays at 30.
      size_t width = Kernel_IsLeadByte(static_cast<unsigned char>(line[end])) && end + 1 < length ? 2 : 1;
      if (end - start + width > 31) break;
      end += width;
    }
    std::memcpy(face, line.data() + start, end - start);
    face[end - start] = '\0';
    return 1;
  }
  return 0;
}

int DraftRast_SetColorPallet(const char* path, DraftRgb pallet[15]) {
  // Cleared first, so entries not filled stay black.
  std::fill(pallet, pallet + 15, DraftRgb{0, 0, 0});
  File f(path ? crt_fopen(path, "rb") : nullptr);
  if (!f) return 0;
  std::string line;
  for (int i = 0; i < 15 && ReadLine(f.get(), &line);) {
    // The four numbers are read past line ends: a blank line holds no
    // entry, and the pens after it keep their colours.
    if (line.find_first_not_of(" \t\r\f\v") == std::string::npos) continue;
    short number, r, g, b;
    // A line without four numbers ends the reading; the pallet is still reported as read.
    if (std::sscanf(line.c_str(), " %hd %hd %hd %hd", &number, &r, &g, &b) != 4) break;
    // -5 becomes 0 and 300 becomes 255.
    auto byte = [](short v) { return static_cast<uint8_t>(std::clamp<int>(v, 0, 255)); };
    pallet[i++] = DraftRgb{byte(r), byte(g), byte(b)};
  }
  return 1;
}

int DraftRast_UserFontOpen(const char* font_folder, UserFont* font) {
  *font = UserFont{};
  if (!font_folder) return 0;
  const std::string base = std::string(font_folder) + "\\USERFILE.";
  std::vector<uint8_t> keys;
  if (!ReadWhole(base + "KEY", &keys)) return 0;
  // A key file shorter than 256 bytes leaves the remaining characters at record 0, which means no
  // glyph.
  std::copy_n(keys.begin(), std::min<size_t>(keys.size(), 256), font->keys);
  ReadWhole(base + "DAT", &font->records);
  font->loaded = 1;
  return 1;
}

int DraftRast_UserHasGlyph(const UserFont* font, int code) {
  if (!font || code < 0 || code > 255) return 0;
  const size_t record = font->keys[code];
  // Record n lies at (n - 1) x 128: 0 and numbers past the file name nothing.
  return record >= 1 && record <= font->records.size() / kUserFontRecord;
}

void DraftRast_ReadUserKeys(const UserFont* font, uint8_t table[256]) {
  for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(DraftRast_UserHasGlyph(font, c));
}

int DraftRast_UserGlyph(const UserFont* font, int code, std::vector<UserStroke>* strokes) {
  strokes->clear();
  if (!DraftRast_UserHasGlyph(font, code)) return 0;
  const auto* r = font->records.data() + (static_cast<size_t>(font->keys[code]) - 1) * kUserFontRecord;
  // A record holds 32 entries of 4 signed bytes: type, x, y and z, each coordinate scaled by 0.02
  // (50 gives 1.0).
  for (int i = 0; i < kUserFontRecord / 4; ++i) {
    const auto* e = reinterpret_cast<const int8_t*>(r + 4 * i);
    const int type = e[0];
    if (type < 0 || type > 3) break;
    const double z = e[3] * 0.02;
    // Types 2 and 3 both become arc strokes; type 3 negates z.
    strokes->push_back(UserStroke{type >= 2 ? 3 : type, e[1] * 0.02, e[2] * 0.02, type == 3 ? -z : z});
  }
  return 1;
}
