/*
 * Reads Hershey .jhf glyphs and fits them into a unit cell. Hershey_Read splits the file into
 * lines and drops CRs. It joins continuation lines until a glyph has its 2×count characters, then
 * decodes the first letter pair as the margins and the remaining pairs as points, with " R"
 * starting a new stroke. Hershey_FitMap is called once over a set of glyphs to get one uniform
 * scale and origin. Apply is then called for each glyph, so all glyphs of the set share one map.
 */
#include "data/hershey.h"

#include <algorithm>
#include <cstdlib>

#include "drawlib/whole_file.h"

// On failure `out` keeps the glyphs parsed before the bad line.
bool Hershey_Read(const std::string& path, std::vector<HersheyGlyph>* out, std::string* error) {
  out->clear();
  std::vector<unsigned char> bytes;
  if (!WholeFile_Read(path, &bytes)) {
    *error = "cannot read " + path;
    return false;
  }
  // Starting with one empty line keeps a last line that has no newline; a trailing newline leaves
  // an empty line, which is then skipped as blank.
  std::vector<std::string> lines(1);
  for (unsigned char c : bytes) {
    if (c == '\n')
      lines.emplace_back();
    else if (c != '\r')
      lines.back().push_back(static_cast<char>(c));
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (line.size() < 8) {
      *error = path + ": short line " + std::to_string(i + 1);
      return false;
    }
    // Columns 5–7 hold the count, margin pair included; text that is not a number gives 0, which
    // the check below rejects.
    int count = std::atoi(line.substr(5, 3).c_str());
    std::string body = line.substr(8);
    while (static_cast<int>(body.size()) < count * 2 && i + 1 < lines.size()) body += lines[++i];
    if (count < 1 || static_cast<int>(body.size()) < count * 2) {
      *error = path + ": glyph cut short at line " + std::to_string(i + 1);
      return false;
    }
    HersheyGlyph g;
    g.left = body[0] - 'R';
    g.right = body[1] - 'R';
    StrFontStroke stroke;
    // v starts at 1 because pair 0 holds the margins.
    for (int v = 1; v < count; ++v) {
      char a = body[2 * v], b = body[2 * v + 1];
      // Repeated pen-ups never produce an empty stroke.
      if (a == ' ' && b == 'R') {
        if (!stroke.empty()) g.strokes.push_back(std::move(stroke));
        stroke.clear();
        continue;
      }
      stroke.push_back({static_cast<double>(a - 'R'), static_cast<double>(b - 'R')});
    }
    if (!stroke.empty()) g.strokes.push_back(std::move(stroke));
    out->push_back(std::move(g));
  }
  return true;
}

StrFontStrokes HersheyMap::Apply(const StrFontStrokes& strokes) const {
  StrFontStrokes out;
  for (const StrFontStroke& s : strokes) {
    StrFontStroke t;
    for (const StrFontPoint& p : s)
      t.push_back({std::clamp((p.x - x0) * scale, 0.0, 1.0), std::clamp((y0 - p.y) * scale, 0.0, 1.0)});
    out.push_back(std::move(t));
  }
  return out;
}

HersheyMap Hershey_FitMap(const std::vector<const HersheyGlyph*>& glyphs, double margin) {
  double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
  for (const HersheyGlyph* g : glyphs)
    for (const StrFontStroke& s : g->strokes)
      for (const StrFontPoint& p : s) {
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
      }
  HersheyMap map;
  // With no points at all the default map is returned.
  if (minx > maxx) return map;
  double span = std::max(maxx - minx, maxy - miny);
  // A lone point gives a span of 0.
  if (span <= 0) span = 1;
  map.scale = (1 - 2 * margin) / span;
  // Centre the box in the cell: x0 and y0 are the source values at cell 0.
  double cx = (minx + maxx) / 2, cy = (miny + maxy) / 2;
  // Places the box centre at 0.5, e.g. x from -10 to 10 with margin 0.1 gives scale 0.04 and x0
  // -12.5, so -10 maps to 0.1 and 10 to 0.9.
  map.x0 = cx - 0.5 / map.scale;
  map.y0 = cy + 0.5 / map.scale;
  return map;
}
