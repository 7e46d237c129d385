// The user lettering font (USERFILE.KEY and USERFILE.DAT of the font folder)
// from the Hershey script simplex: ASCII letters and digits, each glyph
// thinned until it fits a 128-byte record of 32 four-byte entries; and
// fontdib.tbl, the Windows faces of the bit-15 text modes.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/datagen.h"
#include "data/hershey.h"
#include "drawlib/whole_file.h"

namespace {

constexpr int kRecordBytes = 128;
constexpr int kMaxEntries = kRecordBytes / 4 - 1;  // one left for the end mark
constexpr double kCellUnits = 50;                  // entries are 0.02 of the cell

double Distance(const StrFontPoint& p, const StrFontPoint& a, const StrFontPoint& b) {
  double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
  double t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0) : 0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Douglas-Peucker: the points of s that stay apart from the chord by more than tol.
void Thin(const StrFontStroke& s, size_t from, size_t to, double tol, std::vector<bool>* keep) {
  double worst = 0;
  size_t at = from;
  for (size_t i = from + 1; i < to; ++i) {
    double d = Distance(s[i], s[from], s[to]);
    if (d > worst) worst = d, at = i;
  }
  if (worst <= tol) return;
  (*keep)[at] = true;
  Thin(s, from, at, tol, keep);
  Thin(s, at, to, tol, keep);
}

StrFontStrokes ThinAll(const StrFontStrokes& strokes, double tol) {
  StrFontStrokes out;
  for (const StrFontStroke& s : strokes) {
    if (s.empty()) continue;
    std::vector<bool> keep(s.size(), false);
    keep.front() = keep.back() = true;
    if (s.size() > 2) Thin(s, 0, s.size() - 1, tol, &keep);
    StrFontStroke t;
    for (size_t i = 0; i < s.size(); ++i)
      if (keep[i]) t.push_back(s[i]);
    out.push_back(t);
  }
  return out;
}

size_t EntryCount(const StrFontStrokes& strokes) {
  size_t n = 0;
  for (const StrFontStroke& s : strokes) n += s.size();
  return n;
}

int8_t Unit(double v) { return static_cast<int8_t>(std::clamp(std::lround(v * kCellUnits), -128L, 127L)); }

// One record: a move to each stroke's start, draws along it, the end mark.
std::vector<unsigned char> Record(const StrFontStrokes& strokes) {
  std::vector<unsigned char> r(kRecordBytes, 0);
  size_t e = 0;
  for (const StrFontStroke& s : strokes)
    for (size_t i = 0; i < s.size(); ++i, ++e) {
      r[4 * e] = i == 0 ? 0 : 1;
      r[4 * e + 1] = static_cast<unsigned char>(Unit(s[i].x));
      r[4 * e + 2] = static_cast<unsigned char>(Unit(s[i].y));
    }
  if (e < kRecordBytes / 4) r[4 * e] = 9;
  return r;
}

}  // namespace

bool DataGen_UserFont(const std::string& hershey_dir, const std::string& fonts_dir, const std::string& sheets_dir,
                      std::string* error) {
  std::vector<HersheyGlyph> script;
  if (!Hershey_Read(hershey_dir + "/scripts.jhf", &script, error)) return false;
  if (script.size() < 95) {
    *error = "unexpected Hershey script glyph count " + std::to_string(script.size());
    return false;
  }
  std::vector<const HersheyGlyph*> ascii;
  for (int i = 0; i < 95; ++i) ascii.push_back(&script[i]);
  const HersheyMap map = Hershey_FitMap(ascii, 0.05);
  std::vector<unsigned char> keys(256, 0), records;
  int number = 0;
  for (int c = 33; c <= 126; ++c) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) continue;
    StrFontStrokes strokes = map.Apply(script[c - 32].strokes);
    for (double tol = 0.005; EntryCount(strokes) > kMaxEntries; tol *= 1.5) strokes = ThinAll(strokes, tol);
    std::vector<unsigned char> r = Record(strokes);
    records.insert(records.end(), r.begin(), r.end());
    keys[c] = static_cast<unsigned char>(++number);
  }
  if (!WholeFile_Write(fonts_dir + "/USERFILE.KEY", keys) || !WholeFile_Write(fonts_dir + "/USERFILE.DAT", records)) {
    *error = "cannot write the user lettering font into " + fonts_dir;
    return false;
  }
  // Line n names the face of text mode -n.
  if (!WholeFile_Write(sheets_dir + "/fontdib.tbl", std::string("ＭＳ ゴシック\r\nＭＳ 明朝\r\n"))) {
    *error = "cannot write fontdib.tbl";
    return false;
  }
  return true;
}
