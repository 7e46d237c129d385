// TEXT, ATTRIB, ATTDEF and MTEXT into drawing texts: the base line as long
// as the drawing's text-length rule makes the converted text, placed by the
// alignment against the DXF's points; lines over 80 bytes continue along it.
#include <cmath>
#include <numbers>

#include "drawlib/font_table.h"
#include "drawlib/render/text_layout.h"
#include "outside/xchgcad/dxf_collect_internal.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/text.h"

namespace {

// Byte limit for one text primitive; TextLine cuts longer strings with Chunks and lays the pieces
// one after another along the base line.
constexpr size_t kTextBytes = 80;

// Case-insensitive suffix test through Dxf_SameName, so only ASCII letters are folded; a string
// shorter than the tail never matches.
bool EndsWithNoCase(const std::string& s, const char* tail) {
  size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && Dxf_SameName(std::string_view(s).substr(s.size() - n), tail);
}

// The linear 2x2 part of a DxfMatrix: c0 and c1 are the images of the local x and y axes, and
// FrameOf ignores the translation column. A negative det means the transform mirrors, which
// TextLine and LocalLength answer by reversing the text direction.
struct Frame2 {
  DxfP2 c0, c1;
  double det() const { return c0.x * c1.y - c0.y * c1.x; }
  DxfP2 apply(DxfP2 v) const { return {c0.x * v.x + c1.x * v.y, c0.y * v.x + c1.y * v.y}; }
};
Frame2 FrameOf(const DxfMatrix& m) { return {{m.m[0][0], m.m[1][0]}, {m.m[0][1], m.m[1][1]}}; }
double VecLen(DxfP2 v) { return std::hypot(v.x, v.y); }

// Cuts a CP932 text into pieces of at most `bytes` on character boundaries.
std::vector<std::string> Chunks(const std::string& s, size_t bytes) {
  // An empty piece from Dxf_CutCp932 ends the loop, so the loop cannot stall; any bytes still left
  // are then dropped.
  std::vector<std::string> out;
  size_t at = 0;
  while (at < s.size()) {
    std::string piece = Dxf_CutCp932(std::string_view(s).substr(at), bytes);
    if (piece.empty()) break;
    out.push_back(piece);
    at += piece.size();
  }
  return out;
}

}  // namespace

// Results are cached per style pointer in style_fonts_, including a null style. TrueType is chosen
// by a .ttf/.ttc/.otf font file or by a face name the style carries; anything else uses the
// collector's shx_font_.
DxfCollector::Font DxfCollector::FontOf(const DxfStyle* style) {
  auto known = style_fonts_.find(style);
  if (known != style_fonts_.end()) return known->second;
  Font f;
  if (style && (EndsWithNoCase(style->font, ".ttf") || EndsWithNoCase(style->font, ".ttc") ||
                EndsWithNoCase(style->font, ".otf") || !style->face.empty())) {
    std::string face;
    // The font file's name without folder and extension, split once it is
    // CP932: a trail byte 0x5C of its name is no separator.
    const std::string base = Path_Split(Dxf_TextToCp932(tc_, style->font, false)).name;
    // Two known font file names with no face of their own get fixed face names; otherwise the
    // style's face wins, or the bare file name stands in for it.
    if (Dxf_SameName(base, "msgothic") && style->face.empty()) face = "ＭＳ ゴシック";
    else if (Dxf_SameName(base, "msmincho") && style->face.empty()) face = "ＭＳ 明朝";
    else face = style->face.empty() ? base : Dxf_TextToCp932(tc_, style->face, false);
    // At most 31 bytes on a character boundary, cut before the lookup so the map key and the face
    // stored in out_ are the same string.
    face = Dxf_CutCp932(face, 31);
    auto it = tt_fonts_.find(face);
    if (it == tt_fonts_.end()) {
      // Each new face gets the next number from 100 on: the first face seen is 100, the second
      // 101, and a face seen again reuses its number.
      int n = 100 + static_cast<int>(tt_fonts_.size());
      it = tt_fonts_.emplace(face, n).first;
      out_.truetype_faces[n] = face;
    }
    f.number = it->second;
    f.truetype = true;
  } else {
    f.number = shx_font_;
  }
  f.half_width = FontTbl_IsHalfWidth(f.number);
  style_fonts_.emplace(style, f);
  return f;
}

// Returns the text's length in the local units of m. The string is measured by Text_Length in
// transformed units, with height scaled by the across-scale sup and width by sd. The result is
// then divided by the along-scale sd. Example: a uniform scale of 2 gives sd = sup = 2, so the
// measured length doubles and the result is halved back. A degenerate frame yields 0.
double DxfCollector::LocalLength(const std::string& s, const DxfMatrix& m, double angle, double height, double ratio,
                                 const Font& font, bool vertical) {
  const Frame2 fr = FrameOf(m);
  // Vertical text runs down from the angle: at angle 0, d = (0, -1) and up = (1, 0).
  DxfP2 d = vertical ? DxfP2{std::sin(angle), -std::cos(angle)} : DxfP2{std::cos(angle), std::sin(angle)};
  DxfP2 up{-d.y, d.x};
  DxfP2 ad = fr.apply(d), aup = fr.apply(up);
  double sd = VecLen(ad), sup = VecLen(aup);
  // Written as !(x > 0) so NaN scales are rejected as well as zero.
  if (!(sd > 0) || !(sup > 0)) return 0;
  double h = height * sup, r = ratio * sd / sup;
  DxfP2 dir = fr.det() < 0 ? DxfP2{-ad.x, -ad.y} : ad;
  double a = std::atan2(dir.y, dir.x);
  if (a < 0) a += 2 * std::numbers::pi;
  return Text_Length(s.data(), static_cast<int>(s.size()), h * r, a, font.half_width) / sd;
}

void DxfCollector::TextLine(const std::string& s, const DxfMatrix& m, DxfP2 start, double angle, double height,
                            double ratio, double oblique, const Font& font, bool vertical, const DxfStyle2& st) {
  // A non-positive ratio is taken as 1 below; empty text, or a height that is not positive and
  // finite, draws nothing.
  if (s.empty() || !(height > 0) || !std::isfinite(height)) return;
  const Frame2 fr = FrameOf(m);
  DxfP2 d = vertical ? DxfP2{std::sin(angle), -std::cos(angle)} : DxfP2{std::cos(angle), std::sin(angle)};
  DxfP2 up{-d.y, d.x};
  DxfP2 ad = fr.apply(d), aup = fr.apply(up);
  double sd = VecLen(ad), sup = VecLen(aup);
  if (!(sd > 0) || !(sup > 0)) return;
  const double h = height * sup, r = (ratio > 0 ? ratio : 1) * sd / sup;
  const bool mirrored = fr.det() < 0;
  // The angle of the transformed direction, turned by half a turn when mirrored, then normalised
  // into [0, 2π).
  DxfP2 dir = mirrored ? DxfP2{-ad.x / sd, -ad.y / sd} : DxfP2{ad.x / sd, ad.y / sd};
  double a = std::atan2(dir.y, dir.x);
  if (a < 0) a += 2 * std::numbers::pi;
  const double obl_deg = oblique;
  double along = 0;  // local length of the pieces before
  for (const std::string& piece : Chunks(s, kTextBytes)) {
    double L = Text_Length(piece.data(), static_cast<int>(piece.size()), h * r, a, font.half_width);
    double local = L / sd;
    // Each piece starts where the previous ones ended in local units. Example: start (0,0), d =
    // (1,0), and a first piece 30 long put the second piece at (30,0).
    DxfP2 from{start.x + d.x * along, start.y + d.y * along};
    // A mirrored transform turns the base line around: the text starts at the far end.
    if (mirrored) from = {from.x + d.x * local, from.y + d.y * local};
    DxfPrim p;
    p.kind = DxfPrimKind::kText;
    p.st = st;
    p.pts = {Dxf_Project(m, {from.x, from.y, 0})};
    p.M().text = piece;
    p.M().height = h;
    p.M().ratio = r;
    p.M().angle = a;
    p.M().length = L;
    p.M().char_angle = vertical ? std::numbers::pi / 2 : 0;
    p.M().font = font.number;
    // Oblique is in degrees: 5° or more either way marks the text italic, and any oblique, a width
    // ratio other than 1 or a TrueType font marks it ext.
    p.M().italic = std::fabs(obl_deg) >= 5;
    p.M().ext = font.truetype || std::fabs(r - 1) > 1e-9 || obl_deg != 0;
    // When Push refuses a primitive, the pieces after it are not emitted.
    if (!Push(std::move(p))) return;
    along += local;
  }
}

void DxfCollector::Text(const DxfEntity& e, const DxfMatrix& ocs, const DxfMatrix& m, const DxfStyle2& st,
                        bool show_tag) {
  // An attribute holding multi-line text carries an embedded MTEXT after group 101.
  for (const DxfTag* t = doc_.Begin(e); t != doc_.End(e); ++t)
    if (t->code == 101) {
      // Index of the tag after group 101 in the shared tag vector; Mtext reads from there to the
      // end of this entity's tag range.
      uint32_t begin = static_cast<uint32_t>(t - doc_.tags.tags.data()) + 1;
      return Mtext(e, begin, e.first + e.count, m, st);
    }
  const bool attribute = e.type != "TEXT";
  // With show_tag the tag name (group 2) is drawn instead of the value (group 1).
  const std::string raw = Dxf_Str(doc_, e, show_tag ? 2 : 1);
  std::string s = Dxf_TextToCp932(tc_, raw, true);
  if (s.empty()) return;
  const DxfStyle* style = doc_.FindStyle(Dxf_Str(doc_, e, 7, "STANDARD"));
  double height = Dxf_Num(doc_, e, 40, 0);
  // Height falls back from group 40 to the style's height, then to the header's $TEXTSIZE. Ratio
  // and oblique prefer the entity's own group over the style even when that group holds 0, and a
  // non-positive ratio becomes 1.
  if (!(height > 0)) height = style && style->height > 0 ? style->height : doc_.header.textsize;
  double ratio = Dxf_Has(doc_, e, 41) ? Dxf_Num(doc_, e, 41, 1) : (style && style->width > 0 ? style->width : 1);
  if (!(ratio > 0)) ratio = 1;
  double oblique = Dxf_Has(doc_, e, 51) ? Dxf_Num(doc_, e, 51, 0) : (style ? style->oblique : 0);
  double angle = Dxf_Num(doc_, e, 50, 0) * std::numbers::pi / 180;
  const int h72 = static_cast<int>(Dxf_Int(doc_, e, 72, 0));
  // Vertical alignment is read from group 74 for ATTRIB and ATTDEF and from group 73 for TEXT.
  const int v73 = static_cast<int>(Dxf_Int(doc_, e, attribute ? 74 : 73, 0));
  const Font font = FontOf(style);
  // Style flag bit 4 marks vertical text; vertical texts skip every alignment below and start at
  // point 10.
  const bool vertical = style && (style->flags & 4);
  DxfV3 p10 = Dxf_Point(doc_, e, 10);
  const bool has11 = Dxf_Has(doc_, e, 11);
  // Without point 11, alignment uses point 10 in its place.
  DxfV3 p11 = has11 ? Dxf_Point(doc_, e, 11) : p10;
  // Texts lie in their plane at their elevation: the local frame starts there.
  const DxfMatrix plane = Dxf_Multiply(ocs, Dxf_Translation({0, 0, p10.z}));
  DxfP2 start{p10.x, p10.y};
  // For justification 3 or 5 with point 11, the base line runs from point 10 to point 11. Code 3
  // scales the height and code 5 the width so the text spans the distance. Example: distance 100
  // and measured length 80 with code 5 give ratio × 1.25.
  if (!vertical && (h72 == 3 || h72 == 5) && has11) {
    DxfP2 d{p11.x - p10.x, p11.y - p10.y};
    double dist = VecLen(d);
    if (dist > 0) {
      angle = std::atan2(d.y, d.x);
      double L = LocalLength(s, plane, angle, height, ratio, font, false);
      if (L > 0) {
        if (h72 == 3) height *= dist / L;
        else ratio *= dist / L;
      }
    }
  } else if (!vertical && (h72 != 0 || v73 != 0)) {
    DxfP2 u{std::cos(angle), std::sin(angle)}, up{-u.y, u.x};
    double L = LocalLength(s, plane, angle, height, ratio, font, false);
    double hoff = h72 == 1 || h72 == 4 ? -L / 2 : h72 == 2 ? -L : 0;
    double voff = h72 == 4 ? -height / 2 : v73 == 2 ? -height / 2 : v73 == 3 ? -height : 0;
    start = {p11.x + u.x * hoff + up.x * voff, p11.y + u.y * hoff + up.y * voff};
  }
  TextLine(s, plane, start, angle, height, ratio, oblique, font, vertical, st);
}

void DxfCollector::Mtext(const DxfEntity& e, uint32_t begin, uint32_t end, const DxfMatrix& m, const DxfStyle2& st) {
  DxfMtextSpec spec;
  std::string chunks, last;
  const std::vector<DxfTag>& tags = doc_.tags.tags;
  spec.normal = e.extrusion;
  // Reads up to the entity's end, never past the tag vector, and stops at the first extended-data
  // group. Code-3 pieces are joined in order, and the last code-1 value is appended after them.
  for (uint32_t i = begin; i < end && i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    if (t.code >= 1000) break;
    switch (t.code) {
      case 1: last = std::string(doc_.Text(t)); break;
      case 3: chunks += doc_.Text(t); break;
      case 7: spec.style = std::string(doc_.Text(t)); break;
      case 10: spec.at.x = t.number; break;
      case 20: spec.at.y = t.number; break;
      case 30: spec.at.z = t.number; break;
      case 11: spec.dir.x = t.number, spec.has_dir = true; break;
      case 21: spec.dir.y = t.number; break;
      case 31: spec.dir.z = t.number; break;
      case 40: spec.height = t.number; break;
      case 41: spec.width = t.number; break;
      case 44: spec.spacing = t.number; break;
      case 50: spec.rotation = t.number; break;
      case 71: spec.attachment = static_cast<int>(t.integer); break;
      case 72: spec.direction = static_cast<int>(t.integer); break;
      case 210: spec.normal.x = t.number; break;
      case 220: spec.normal.y = t.number; break;
      case 230: spec.normal.z = t.number; break;
      default: break;
    }
  }
  spec.content = chunks + last;
  MtextLayout(spec, m, st);
}

void DxfCollector::MtextLayout(const DxfMtextSpec& spec, const DxfMatrix& m, const DxfStyle2& st) {
  // Only the height can come from the MTEXT itself; width ratio and oblique always come from the
  // style, or 1 and 0 without one.
  const DxfStyle* style = doc_.FindStyle(spec.style.empty() ? "STANDARD" : spec.style);
  double height = spec.height > 0 ? spec.height : (style && style->height > 0 ? style->height : doc_.header.textsize);
  const double ratio = style && style->width > 0 ? style->width : 1;
  const double oblique = style ? style->oblique : 0;
  const Font font = FontOf(style);
  // Direction 3 is vertical; direction 5 follows the style's vertical flag.
  const bool vertical = spec.direction == 3 || (spec.direction == 5 && style && (style->flags & 4));
  // The text's own frame: x along its direction in the plane of its normal.
  DxfV3 n = spec.normal;
  double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // A zero normal falls back to +Z.
  n = nl > 0 ? DxfV3{n.x / nl, n.y / nl, n.z / nl} : DxfV3{0, 0, 1};
  DxfV3 x;
  // A non-zero direction vector (group 11) wins over the rotation angle. The rotation is in
  // degrees and is applied in the normal's object coordinate system. A zero result leaves no
  // frame, so nothing is drawn.
  if (spec.has_dir && (spec.dir.x != 0 || spec.dir.y != 0 || spec.dir.z != 0)) {
    x = spec.dir;
  } else {
    double r = spec.rotation * std::numbers::pi / 180;
    x = Dxf_ApplyVector(Dxf_OcsMatrix(n), {std::cos(r), std::sin(r), 0});
  }
  double xl = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
  if (!(xl > 0)) return;
  x = {x.x / xl, x.y / xl, x.z / xl};
  // y is the cross product n × x. The local matrix has columns x, y and n, with the insertion
  // point as translation, so mm takes text coordinates whose origin is the insertion point.
  DxfV3 y{n.y * x.z - n.z * x.y, n.z * x.x - n.x * x.z, n.x * x.y - n.y * x.x};
  DxfMatrix local;
  local.m[0][0] = x.x, local.m[0][1] = y.x, local.m[0][2] = n.x, local.m[0][3] = spec.at.x;
  local.m[1][0] = x.y, local.m[1][1] = y.y, local.m[1][2] = n.y, local.m[1][3] = spec.at.y;
  local.m[2][0] = x.z, local.m[2][1] = y.z, local.m[2][2] = n.z, local.m[2][3] = spec.at.z;
  const DxfMatrix mm = Dxf_Multiply(m, local);
  DxfTextContext* tc = tc_;
  std::vector<DxfMtextLine> reduced = Dxf_ReduceMtext(tc, Dxf_ToUtf8(tc, spec.content), height);
  struct Line {
    std::string text;
    double height;
  };
  std::vector<Line> lines;
  for (const DxfMtextLine& l : reduced) {
    std::string s = Dxf_Utf8ToCp932(tc, l.text);
    // Wrapping only happens for horizontal text with a reference width, measured in local units of
    // mm. Each step takes one character, two bytes when a lead byte has a trail, and stops once
    // the prefix is too wide. At least one character always fits, so a single wide character still
    // advances. A break point lies after the last blank or before a double-byte character. Without
    // one, the line is cut at the last fit.
    if (spec.width > 0 && !vertical) {
      // Wrap at the reference width: at blanks, or between double-byte characters.
      while (!s.empty()) {
        size_t i = 0, fit = 0, brk = 0;
        while (i < s.size()) {
          size_t n2 = Kernel_IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
          if (LocalLength(s.substr(0, i + n2), mm, 0, l.height, ratio, font, false) > spec.width && fit > 0) break;
          if (s[i] == ' ') brk = i + 1;
          else if (n2 == 2 && i > 0) brk = std::max(brk, i);
          i += n2;
          fit = i;
        }
        if (fit >= s.size()) {
          lines.push_back({s, l.height});
          break;
        }
        size_t cut = brk > 0 ? brk : fit;
        std::string head = s.substr(0, cut);
        while (!head.empty() && head.back() == ' ') head.pop_back();
        lines.push_back({head, l.height});
        s = s.substr(cut);
        while (!s.empty() && s[0] == ' ') s.erase(0, 1);
      }
      // An empty source line still adds one empty line, so its line spacing is kept.
      if (s.empty() && l.text.empty()) lines.push_back({"", l.height});
    } else {
      lines.push_back({s, l.height});
    }
  }
  if (lines.empty()) return;
  // Line pitch is 5/3 of each line's height, times the spacing factor. Example: three lines of
  // height 10 at spacing 1 give block = 10 + 2 × 16.67 = 43.33.
  const double factor = 5.0 / 3.0 * (spec.spacing > 0 ? spec.spacing : 1);
  double block = lines[0].height;
  for (size_t k = 1; k < lines.size(); ++k) block += factor * lines[k].height;
  // Attachment 1..9 reads row by row: row 0 top, 1 middle, 2 bottom; col 0 left, 1 centre, 2
  // right. An attachment of 0 gives row 0 and col −1, which the tests below treat as top left.
  const int row = (spec.attachment - 1) / 3, col = (spec.attachment - 1) % 3;
  // Vertical columns start at the insertion point and step left by the pitch; attachment is not
  // applied.
  if (vertical) {
    double xk = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
      if (k > 0) xk -= factor * lines[k].height;
      TextLine(lines[k].text, mm, {xk, 0}, 0, lines[k].height, ratio, oblique, font, true, st);
    }
    return;
  }
  // The top of the block sits above the insertion point by 0, half the block or all of it. Each
  // base line then steps down. Example: with block 43.33 and row 2, the base lines are 33.33,
  // 16.67 and 0.
  const double top = row == 1 ? block / 2 : row == 2 ? block : 0;
  double yk = top - lines[0].height;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) yk -= factor * lines[k].height;
    // Empty lines still advance the base line before being skipped.
    if (lines[k].text.empty()) continue;
    double L = LocalLength(lines[k].text, mm, 0, lines[k].height, ratio, font, false);
    double xk = col == 1 ? -L / 2 : col == 2 ? -L : 0;
    TextLine(lines[k].text, mm, {xk, yk}, 0, lines[k].height, ratio, oblique, font, false, st);
  }
}
